/*
 * Lets the agent type the server address and saves it through AppConfig. The constructor fills the
 * field with the current address, _enregistrer() stores a new one and closes the dialog, and
 * reject() handles leaving without saving. m_typed records that the agent edited the field, so
 * that reject() knows whether there may be something to lose.
 */
#include "screens/session/server_address_dialog.h"

#include "machinery/navigator.h"
#include "machinery/screen.h"
#include "services/app_config.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"
#include "widgets/notices.h"
#include "widgets/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ServerAddressDialog::ServerAddressDialog(QWidget* parent) : Dialogs::VeiledDialog(parent), m_opener(parent) {
    setObjectName(QStringLiteral("serverAddressDialog"));
    setWindowTitle(QStringLiteral("Configuration Serveur"));
    setModal(true);
    QFrame* card = this->card();
    card->setMaximumWidth(520);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(20, 18, 20, 12);
    auto* title = new QLabel(QStringLiteral("Configuration Serveur"), this);
    title->setStyleSheet(QStringLiteral("font-weight:bold;font-size:16px;color:%1;").arg(Theme::primary.name()));
    col->addWidget(title);
    col->addWidget(new QLabel(QStringLiteral("Saisissez l'adresse du serveur pour la connexion."), this));
    col->addSpacing(15);
    m_field = new QLineEdit(AppConfig::addressShown(), this);
    m_field->setObjectName(QStringLiteral("serverAddressField"));
    m_field->setPlaceholderText(QStringLiteral("ex. 192.168.1.10 ou mairie.example.bf"));
    m_field->addAction(FormKit::glyphIcon(QStringLiteral("🖥"), Theme::primary), QLineEdit::LeadingPosition);
    m_field->setMinimumWidth(340);
    col->addWidget(m_field);
    const Dialogs::FormButtons formButtons =
        Dialogs::addFormButtons(this, col, this, QStringLiteral("Annuler"), QStringLiteral("Enregistrer"));
    QPushButton* cancel = formButtons.cancel;
    QPushButton* save = formButtons.save;
    cancel->setFlat(true);
    cancel->setStyleSheet(QStringLiteral("color:grey;background:transparent;"));
    // textEdited fires on the agent's own edits and not on setText(), so text put there by code
    // does not count as typed.
    connect(m_field, &QLineEdit::textEdited, this, [this] { m_typed = true; });
    connect(save, &QPushButton::clicked, this, [this] { _enregistrer(); });
}

QCoro::Task<void> ServerAddressDialog::_enregistrer() {
    const QString typed = m_field->text().trimmed();
    if (typed.isEmpty()) co_return;
    // An empty optional ends here without a word. A stored false reports the failure and leaves
    // the dialog open with the text still in the field.
    const std::optional<bool> stored = co_await Send::awaitFor(this, AppConfig::saveIP(typed));
    if (!stored) co_return;
    if (!*stored) {
        Notices::error(this, QStringLiteral("l'adresse n'a pas pu être enregistrée."));
        co_return;
    }
    // The notice goes on the screen underneath, because the dialog it would otherwise sit on has
    // just been closed by accept().
    QWidget* opener = m_opener;
    accept();
    Notices::show(opener ? opener : this, QStringLiteral("IP configurée : ") + typed, Theme::info);
}

void ServerAddressDialog::reject() {
    // Both conditions count: an address edited and then put back to its first value, or changed by
    // outer spaces alone, is no loss. When the question is answered with no, the dialog stays
    // open.
    if (!Navigator::mayDropTyped(this, m_typed && m_field->text().trimmed() != AppConfig::addressShown().trimmed()))
        return;
    Dialogs::VeiledDialog::reject();
}

void _showIPDialog(QWidget* from) {
    ServerAddressDialog dialog(from);
    Dialogs::exec(&dialog);
}
