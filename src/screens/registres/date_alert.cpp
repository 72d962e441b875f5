#include "screens/registres/date_alert.h"

#include "widgets/dialogs.h"
#include "widgets/field_table.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <optional>

namespace DateAlert {

namespace {
// The keys typed while the alert is open belong to the form: they go on to the field the agent was in behind it
// (a Tab there moves on to the next field), Enter answers "CORRIGER" and Escape closes. The veil keeps the
// window's focus on its card, so the field behind is followed here, not through the window's focus.
class KeysToForm : public QObject {
public:
    KeysToForm(QDialog* alert, QWidget* window)
        : QObject(alert), m_alert(alert), m_target(window ? window->focusWidget() : nullptr) {}
    QWidget* target() const { return behind(m_target) ? m_target.data() : nullptr; }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease && e->type() != QEvent::ShortcutOverride)
            return false;
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Escape) return false;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (e->type() == QEvent::KeyPress) m_alert->accept();
            return true;
        }
        QWidget* field = target();
        if (!field) return true;
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            const bool next = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
            if (e->type() == QEvent::KeyPress) moveOn(next);
            return true;
        }
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
        QApplication::sendEvent(field, &copy);
        return true;
    }

private:
    bool behind(const QWidget* w) const { return w && w != m_alert && !m_alert->isAncestorOf(w); }
    void moveOn(bool next) {
        for (QWidget* w = next ? m_target->nextInFocusChain() : m_target->previousInFocusChain(); w && w != m_target;
             w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
            if (behind(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
                m_target = w;
                return;
            }
        }
    }
    QDialog* m_alert;
    QPointer<QWidget> m_target;
};
} // namespace

bool show(QWidget* parent, const QString& message, const QString& title, const QString& button, Style style) {
    const QString weight = style == Style::Bold ? QStringLiteral("bold") : QStringLiteral("normal");
    // On the veil, a click beside the alert closes it with the day left as typed.
    QPointer<Dialogs::VeiledDialog> dialog = new Dialogs::VeiledDialog(parent, QStringLiteral("alerteCard"));
    dialog->setObjectName(QStringLiteral("alerteDate"));
    dialog->setWindowTitle(title);
    QFrame* card = dialog->card();
    card->setMinimumWidth(280);
    card->setMaximumWidth(420);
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
    // A Space typed for the form must not press it.
    corriger->setFocusPolicy(Qt::NoFocus);
    row->addWidget(corriger);
    col->addLayout(row);
    auto* keys = new KeysToForm(dialog, parent ? parent->window() : nullptr);
    dialog->installEventFilter(keys);
    for (QWidget* w : dialog->findChildren<QWidget*>())
        w->installEventFilter(keys);
    const bool corrected = Dialogs::exec(dialog) == QDialog::Accepted;
    // Where the agent's keys went while it showed is where the agent is.
    QPointer<QWidget> field = dialog ? keys->target() : nullptr;
    delete dialog.data();
    if (field && !corrected) field->setFocus(Qt::OtherFocusReason);
    return corrected;
}

void onCommitted(FormKit::Form& form, const QString& key, std::function<void()> fn) {
    // The field left just after Enter settled the same text settles nothing new: no second alert.
    auto entered = std::make_shared<std::optional<QString>>();
    FormKit::FieldEdit* edit = form.text(key);
    form.onBlur(key, [edit, entered, fn] {
        const bool same = *entered == edit->text();
        entered->reset();
        if (!same) fn();
    });
    QObject::connect(edit, &QLineEdit::returnPressed, &form, [edit, entered, fn] {
        *entered = edit->text();
        fn();
    });
    QObject::connect(edit, &QLineEdit::textEdited, &form, [entered] { entered->reset(); });
}

void onSettled(FormKit::Form& form, const QString& key, std::function<void()> fn) {
    QObject::connect(form.choice(key), &FormKit::ChoiceBox::settled, &form, [fn] { fn(); });
}

void clearDay(FormKit::Form& form, const QString& dayKey) {
    form.setValue(dayKey, QString());
    form.text(dayKey)->setFocus(Qt::OtherFocusReason);
}

} // namespace DateAlert
