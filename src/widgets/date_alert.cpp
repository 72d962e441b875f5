/*
 * Shows a modal alert with a single button and reports whether that button closed it. Given a
 * parent, the dialog covers the parent's whole window, paints a dark veil and centres a white card
 * on it, and an event filter on that window keeps the veil in place. A press on the veil rejects
 * and the button accepts; show() turns the two into false and true. Without a parent the same card
 * fills an ordinary dialog.
 */
#include "widgets/date_alert.h"

#include "widgets/dialogs.h"
#include "widgets/theme.h"

#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace DateAlert {

namespace {

// The alert stands on a veil over the whole window it opens on, so that a click beside it reaches the alert
// (a modal window's neighbours get no clicks) and closes it, the day left as typed.
class AlertDialog : public QDialog {
public:
    // The parent may be a widget deep inside a screen; the veil needs its top-level window.
    explicit AlertDialog(QWidget* parent) : QDialog(parent), m_host(parent ? parent->window() : nullptr) {
        m_card = new QFrame(this);
        m_card->setObjectName(QStringLiteral("alerteCard"));
        // With no window to cover there is no veil, no filter and no styling of the card. The
        // methods below test m_host for this case.
        if (!m_host) {
            auto* plain = new QVBoxLayout(this);
            plain->setContentsMargins(0, 0, 0, 0);
            plain->addWidget(m_card);
            return;
        }
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        // Without this attribute the half-transparent veil would be painted on an opaque
        // background and hide the window.
        setAttribute(Qt::WA_TranslucentBackground);
        m_card->setAttribute(Qt::WA_StyledBackground, true);
        m_card->setStyleSheet(QStringLiteral("#alerteCard{background:white;border-radius:8px;}"));
        m_card->setMinimumWidth(280);
        m_card->setMaximumWidth(420);
        auto* veil = new QVBoxLayout(this);
        veil->addStretch(1);
        auto* middle = new QHBoxLayout;
        middle->addStretch(1);
        // Stretches of 1, 2 and 1 offer the card about half the width, within its limits: some 400
        // pixels in a window of 800, but 420 in one of 1200.
        middle->addWidget(m_card, 2);
        middle->addStretch(1);
        veil->addLayout(middle);
        veil->addStretch(1);
        m_host->installEventFilter(this);
        // The filter sees only later moves and resizes, so the first placing is done here.
        cover();
    }
    QFrame* card() const { return m_card; }

protected:
    // The host's events are watched and not consumed, so the window still handles its own move or
    // resize.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == m_host && (e->type() == QEvent::Move || e->type() == QEvent::Resize)) cover();
        return QDialog::eventFilter(watched, e);
    }
    void mousePressEvent(QMouseEvent* e) override {
        // Presses that the card's labels ignore also arrive here, hence the test on the position.
        // Both the card's geometry and the position are in the dialog's coordinates.
        if (m_host && !m_card->geometry().contains(e->position().toPoint())) {
            e->accept();
            reject();
            return;
        }
        QDialog::mousePressEvent(e);
    }
    void paintEvent(QPaintEvent* e) override {
        if (!m_host) return QDialog::paintEvent(e);
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 110));
    }

private:
    void cover() {
        // Uses the window's inner area, so a title bar stays uncovered.
        if (m_host) setGeometry(QRect(m_host->mapToGlobal(QPoint(0, 0)), m_host->size()));
    }
    // Becomes null by itself if the window is destroyed first.
    QPointer<QWidget> m_host;
    QFrame* m_card = nullptr;
};

} // namespace

bool show(QWidget* parent, const QString& message, const QString& title, const QString& button, Style style) {
    const QString weight = style == Style::Bold ? QStringLiteral("bold") : QStringLiteral("normal");
    // The parent can be destroyed while the alert is open and takes its child dialog along. Hence
    // a heap object behind a QPointer: the delete at the end then meets null and does nothing.
    QPointer<AlertDialog> dialog = new AlertDialog(parent);
    dialog->setObjectName(QStringLiteral("alerteDate"));
    dialog->setWindowTitle(title);
    QFrame* card = dialog->card();
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(20, 18, 20, 10);
    auto* heading = new QLabel(title, card);
    heading->setTextFormat(Qt::PlainText);
    heading->setStyleSheet(QStringLiteral("color:%1;font-weight:%2;font-size:15px;").arg(Theme::error.name(), weight));
    col->addWidget(heading);
    auto* text = new QLabel(message, card);
    text->setObjectName(QStringLiteral("alerteMessage"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("font-weight:%1;").arg(weight));
    col->addWidget(text);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* corriger = new QPushButton(button, card);
    corriger->setObjectName(QStringLiteral("corrigerButton"));
    corriger->setFlat(true);
    corriger->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:%1;font-weight:%2;}")
                                .arg(Theme::primary.name(), weight));
    QObject::connect(corriger, &QPushButton::clicked, dialog.data(), &QDialog::accept);
    row->addWidget(corriger);
    col->addLayout(row);
    // The answer is kept before the dialog is deleted. Escape counts as a rejection, like a press
    // on the veil.
    const bool corrected = Dialogs::exec(dialog) == QDialog::Accepted;
    delete dialog.data();
    return corrected;
}

} // namespace DateAlert
