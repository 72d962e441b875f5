#include "screens/registres/date_alert.h"

#include "widgets/dialogs.h"
#include "widgets/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace DateAlert {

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
    row->addWidget(corriger);
    col->addLayout(row);
    const bool corrected = Dialogs::exec(dialog) == QDialog::Accepted;
    delete dialog.data();
    return corrected;
}

} // namespace DateAlert
