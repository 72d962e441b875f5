/*
 * Lays out a centred title above a button that opens the server address dialog, and registers the
 * page under its name for the screen factory.
 */
#include "screens/login_page.h"

#include "widgets/screen_factory.h"
#include "widgets/server_address_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

LoginPage::LoginPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LoginPage"));
    auto* col = new QVBoxLayout(this);
    // This stretch and the closing one share the spare height equally, which holds the content at
    // mid-height.
    col->addStretch();
    auto* title = new QLabel(QStringLiteral("VELTARO"), this);
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    auto* settings = new QPushButton(QStringLiteral("Adresse du serveur…"), this);
    settings->setObjectName(QStringLiteral("settingsButton"));
    connect(settings, &QPushButton::clicked, this, [this] { _showIPDialog(this); });
    col->addWidget(settings, 0, Qt::AlignCenter);
    col->addStretch();
}

VELTARO_REGISTER_SCREEN(QStringLiteral("LoginPage"), [](const ScreenArgs&) { return new LoginPage; });
