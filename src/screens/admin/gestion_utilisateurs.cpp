#include "screens/admin/gestion_utilisateurs.h"

#include "services/app_config.h"
#include "services/json_read.h"
#include "widgets/screen_factory.h"
#include "widgets/theme.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

using FormKit::FieldSpec;
using FormKit::Kind;

GestionUtilisateursPage::GestionUtilisateursPage(QWidget* parent)
    : AdminListPage(QStringLiteral("GestionUtilisateursPage"), QStringLiteral("GESTION DES AGENTS"),
                    QStringLiteral("Aucun agent trouvé pour cette mairie."), parent) {
    start();
}

QCoro::Task<void> GestionUtilisateursPage::_fetchUsersFromServer() {
    return fetchList();
}

QCoro::Task<HttpResult> GestionUtilisateursPage::requestList(AbortHandle abort) {
    return Api::postForm(Api::url(QStringLiteral("get_users.php")),
                         {{QStringLiteral("mairie_id"), QString::number(AppConfig::mairieId())}}, 10000, abort);
}

AdminRules::ListAnswer GestionUtilisateursPage::readList(const HttpResult& r) {
    return AdminRules::readUsersList(r);
}

QWidget* GestionUtilisateursPage::buildRow(const QJsonObject& row) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("userCard"));
    card->setAttribute(Qt::WA_StyledBackground, true);
    card->setStyleSheet(QStringLiteral("#userCard{background:white;border-radius:8px;border:1px solid #E0E0E0;}"));
    auto* h = new QHBoxLayout(card);
    auto* icon = new QLabel(card);
    icon->setPixmap(FormKit::glyphIcon(QStringLiteral("👤"), Theme::primary, 22).pixmap(28, 28));
    h->addWidget(icon);
    auto* texts = new QVBoxLayout;
    auto* name = AdminKit::plainLabel(Json::textOr(row.value(u"nom")), card);
    name->setObjectName(QStringLiteral("userName"));
    name->setStyleSheet(QStringLiteral("QLabel{font-weight:bold;}"));
    auto* detail = AdminKit::plainLabel(
        Json::textOr(row.value(u"role")) + QStringLiteral(" - ID: ") + Json::textOr(row.value(u"identifiant")), card);
    detail->setObjectName(QStringLiteral("userDetail"));
    texts->addWidget(name);
    texts->addWidget(detail);
    h->addLayout(texts, 1);
    h->addWidget(AdminKit::rowButtons(
        card, [this, row] { _showUserForm(row); }, [this, row] { _confirmDelete(row); }));
    return card;
}

void GestionUtilisateursPage::_showUserForm(const std::optional<QJsonObject>& row) {
    const bool isEdit = row.has_value();
    const auto from = [&row](const char* key) {
        return row ? Json::textOr(row->value(QLatin1String(key))) : QString();
    };
    QString role = from("role");
    if (role.isEmpty()) role = QStringLiteral("Utilisateur");
    const auto required = FormKit::required(QStringLiteral("Obligatoire"));
    const QList<FieldSpec> fields{
        {QStringLiteral("nom"),
         QStringLiteral("Nom et Prénom(s)"),
         Kind::Text,
         QStringLiteral("👤"),
         {},
         {},
         from("nom"),
         false,
         false,
         required},
        {QStringLiteral("identifiant"),
         QStringLiteral("Identifiant (Login)"),
         Kind::Text,
         QStringLiteral("@"),
         {},
         {},
         from("identifiant"),
         false,
         false,
         required},
        {QStringLiteral("code_user"),
         QStringLiteral("Code Agent"),
         Kind::Text,
         QStringLiteral("#"),
         {},
         {},
         from("code_user"),
         false,
         false,
         required},
        {QStringLiteral("password"), QStringLiteral("Mot de passe"), Kind::Text, QStringLiteral("🔒"), {}, {}, {}},
        {QStringLiteral("confirm_password"),
         QStringLiteral("Confirmer mot de passe"),
         Kind::Text,
         QStringLiteral("🔒"),
         {},
         {},
         {}},
        {QStringLiteral("role"),
         QStringLiteral("Niveau d'accès"),
         Kind::Choice,
         QStringLiteral("🛡"),
         {},
         AdminRules::roles(),
         role,
         false,
         false,
         AdminKit::listedChoice(AdminRules::roles(), QStringLiteral("Obligatoire"))},
    };
    // The password checks read the texts as typed: two passwords that differ by a blank differ.
    const auto passwordChecks = [isEdit](const FormKit::Form& form) {
        QHash<QString, QString> errors;
        const QString password = form.text(QStringLiteral("password"))->text();
        const QString confirm = form.text(QStringLiteral("confirm_password"))->text();
        const bool blank = password.trimmed().isEmpty();
        if (blank && (!isEdit || !password.isEmpty()))
            errors.insert(QStringLiteral("password"), QStringLiteral("Obligatoire"));
        if (!password.isEmpty()) {
            if (confirm.trimmed().isEmpty())
                errors.insert(QStringLiteral("confirm_password"), QStringLiteral("Obligatoire"));
            else if (confirm != password)
                errors.insert(QStringLiteral("confirm_password"),
                              QStringLiteral("Les mots de passe ne correspondent pas"));
        }
        return errors;
    };
    const auto hidePasswords = [](FormKit::Form& form) {
        form.text(QStringLiteral("password"))->setEchoMode(QLineEdit::Password);
        form.text(QStringLiteral("confirm_password"))->setEchoMode(QLineEdit::Password);
    };
    const auto values =
        AdminKit::runFormDialog(this, isEdit ? QStringLiteral("Modifier Agent") : QStringLiteral("Nouvel Agent"),
                                fields, passwordChecks, hidePasswords);
    if (!values) return;
    const AdminRules::UserForm form{values->value(QStringLiteral("nom")), values->value(QStringLiteral("identifiant")),
                                    values->value(QStringLiteral("code_user")), values->value(QStringLiteral("role")),
                                    values->value(QStringLiteral("password"))};
    _saveUserOnline(AdminRules::userFields(AppConfig::mairieId(), form,
                                           isEdit ? std::optional<QString>(AdminRules::idText(*row)) : std::nullopt),
                    isEdit);
}

QCoro::Task<void> GestionUtilisateursPage::_saveUserOnline(Fields values, bool isEdit) {
    return sendChange(isEdit ? QStringLiteral("update_user.php") : QStringLiteral("create_user.php"), values,
                      AdminRules::userSaveRule());
}

void GestionUtilisateursPage::_confirmDelete(const QJsonObject& row) {
    const QString text = QStringLiteral("Voulez-vous vraiment supprimer l'agent ") + Json::textOr(row.value(u"nom")) +
                         QStringLiteral(" ?");
    if (AdminKit::confirmDanger(this, text, QStringLiteral("OUI, SUPPRIMER"), QStringLiteral("NON")))
        _deleteUserOnline(AdminRules::idText(row));
}

QCoro::Task<void> GestionUtilisateursPage::_deleteUserOnline(QString userId) {
    return sendChange(QStringLiteral("delete_user.php"), {{QStringLiteral("user_id"), userId}},
                      AdminRules::userDeleteRule());
}

VELTARO_REGISTER_SCREEN(QStringLiteral("GestionUtilisateursPage"),
                        [](const ScreenArgs&) { return new GestionUtilisateursPage; });
