#include "widgets/date_alert.h"

#include "widgets/dialogs.h"
#include "widgets/theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace DateAlert {

bool show(QWidget* parent, const QString& message, const QString& title, const QString& button) {
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("alerteDate"));
    dialog->setWindowTitle(title);
    auto* col = new QVBoxLayout(dialog);
    auto* heading = new QLabel(title, dialog);
    heading->setTextFormat(Qt::PlainText);
    heading->setStyleSheet(QStringLiteral("color:%1;font-weight:bold;font-size:15px;").arg(Theme::error.name()));
    col->addWidget(heading);
    auto* text = new QLabel(message, dialog);
    text->setObjectName(QStringLiteral("alerteMessage"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("font-weight:bold;"));
    col->addWidget(text);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* corriger = new QPushButton(button, dialog);
    corriger->setObjectName(QStringLiteral("corrigerButton"));
    corriger->setFlat(true);
    corriger->setStyleSheet(
        QStringLiteral("QPushButton{background:transparent;color:%1;font-weight:bold;}").arg(Theme::primary.name()));
    QObject::connect(corriger, &QPushButton::clicked, dialog.data(), &QDialog::accept);
    row->addWidget(corriger);
    col->addLayout(row);
    const bool corrected = Dialogs::exec(dialog) == QDialog::Accepted;
    delete dialog.data();
    return corrected;
}

} // namespace DateAlert
