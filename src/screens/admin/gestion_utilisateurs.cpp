/*
 * Lists the agents of the configured town hall as cards and lets the user create, edit or delete
 * them, each change going to a server script. The base class fetches the list through
 * listRequest() and turns rows into widgets through buildRow(); a card's two buttons lead back
 * here. Creating and editing share one path: askUser() shows the dialog, requestFields() turns its
 * values into request fields, and _saveUserOnline() sends them, with the dialog refilled from what
 * was typed after a refusal. The presence of a row is what tells an edit from a creation all along
 * that path. Deletion asks for a confirmation first, then sends the row's id.
 */
#include "screens/admin/gestion_utilisateurs.h"

#include "machinery/screen_factory.h"
#include "services/app_config.h"
#include "services/json_read.h"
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
    // Called from this constructor's body because virtual calls made while the base is still being
    // constructed would not reach the overrides of listRequest() and buildRow() below.
    start();
}

// Not a coroutine itself: it hands back the task of fetchList(), so awaiting this is awaiting the
// base class's fetch.
QCoro::Task<void> GestionUtilisateursPage::_fetchUsersFromServer() {
    return fetchList();
}

// Describes the request without sending it. The town hall id is read on each call, so a request
// built after a configuration change carries the new id.
Send::Request<AdminRules::ListAnswer> GestionUtilisateursPage::listRequest() const {
    Send::Request<AdminRules::ListAnswer> r;
    r.script = QStringLiteral("get_users.php");
    r.method = Send::Method::Form;
    r.body = {{QStringLiteral("mairie_id"), QString::number(AppConfig::mairieId())}};
    r.read = &AdminRules::readUsersList;
    return r;
}

QWidget* GestionUtilisateursPage::buildRow(const QJsonObject& row) {
    auto* card = new QFrame;
    // The style sheet below selects on this name, which keeps the border and the rounded corners
    // off the labels inside the card; rename both together.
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
    // Gives, for a role "Utilisateur" and a login "awa", the text "Utilisateur - ID: awa". The ID
    // shown is the login, not the id that updates and deletions use.
    auto* detail = AdminKit::plainLabel(
        Json::textOr(row.value(u"role")) + QStringLiteral(" - ID: ") + Json::textOr(row.value(u"identifiant")), card);
    detail->setObjectName(QStringLiteral("userDetail"));
    texts->addWidget(name);
    texts->addWidget(detail);
    h->addLayout(texts, 1);
    // Both lambdas hold their own copy of the row, since the buttons are clicked long after the
    // reference passed to buildRow() has ended.
    h->addWidget(AdminKit::rowButtons(
        card, [this, row] { _showUserForm(row); }, [this, row] { _confirmDelete(row); }));
    return card;
}

// An empty row opens the creation form, a filled one the edit form. Both lambdas copy the row: a
// card's button passes a plain object, so the optional received here is a temporary that ends with
// the call.
void GestionUtilisateursPage::_showUserForm(const std::optional<QJsonObject>& row) {
    // The form and the request are built outside any coroutine: g++ 12 mishandles the temporaries of braced
    // lists inside one.
    const AskForm ask = [this, row](const FormKit::Values& typed, const AdminRules::Outcome& refusal) {
        return askUser(row, typed, refusal);
    };
    // The row serves twice here: its id goes into the fields and its presence picks the script, so
    // an update cannot leave with the creation's script.
    const SaveForm save = [this, row](const FormKit::Values& values) {
        return _saveUserOnline(requestFields(row, values), row.has_value());
    };
    formUntilSaved(ask, save);
}

std::optional<FormKit::Values> GestionUtilisateursPage::askUser(const std::optional<QJsonObject>& row,
                                                                const FormKit::Values& typed,
                                                                const AdminRules::Outcome& refusal) {
    const bool isEdit = row.has_value();
    // What the agent typed before a refusal comes back as typed, passwords included; otherwise the row's values.
    const auto from = [&row, &typed](const char* key) {
        const QString k = QLatin1String(key);
        // Tests for the key, not for a non-empty text: if the agent cleared "nom" before the
        // refusal, the field comes back empty instead of showing the row's old name again.
        if (typed.contains(k)) return typed.value(k);
        return row ? Json::textOr(row->value(k)) : QString();
    };
    QString role = from("role");
    // Applies to a new agent and also to an existing row whose role is missing or empty, so the
    // choice starts on a value.
    if (role.isEmpty()) role = QStringLiteral("Utilisateur");
    const auto required = FormKit::required(QStringLiteral("Obligatoire"));
    // The two password fields are filled from the typed values and never from the row, so an edit
    // first opens with both empty. They carry no validator of their own because whether they are
    // required depends on the mode and on each other; passwordChecks decides that.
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
        {QStringLiteral("password"),
         QStringLiteral("Mot de passe"),
         Kind::Text,
         QStringLiteral("🔒"),
         {},
         {},
         typed.value(QStringLiteral("password"))},
        {QStringLiteral("confirm_password"),
         QStringLiteral("Confirmer mot de passe"),
         Kind::Text,
         QStringLiteral("🔒"),
         {},
         {},
         typed.value(QStringLiteral("confirm_password"))},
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
        // An empty password is an error for a new agent but accepted in an edit. One made of
        // blanks is refused in both: in an edit, "" passes while "   " gives "Obligatoire".
        if (blank && (!isEdit || !password.isEmpty()))
            errors.insert(QStringLiteral("password"), QStringLiteral("Obligatoire"));
        // The confirmation is looked at once a password has been typed, so an empty creation form
        // shows one password error and not two. The comparison is exact: "abc" confirmed by "abc "
        // is a mismatch.
        if (!password.isEmpty()) {
            if (confirm.trimmed().isEmpty())
                errors.insert(QStringLiteral("confirm_password"), QStringLiteral("Obligatoire"));
            else if (confirm != password)
                errors.insert(QStringLiteral("confirm_password"),
                              QStringLiteral("Les mots de passe ne correspondent pas"));
        }
        return errors;
    };
    // The fields are declared as plain text, so the masking has to be set on the line edits
    // themselves, once the form exists.
    const auto hidePasswords = [](FormKit::Form& form) {
        form.text(QStringLiteral("password"))->setEchoMode(QLineEdit::Password);
        form.text(QStringLiteral("confirm_password"))->setEchoMode(QLineEdit::Password);
    };
    return AdminKit::runFormDialog(this, isEdit ? QStringLiteral("Modifier Agent") : QStringLiteral("Nouvel Agent"),
                                   fields, passwordChecks, hidePasswords, refusal);
}

// The confirmation stays in the dialog and is not sent. The id is passed for an existing row
// alone; a creation passes nullopt.
Fields GestionUtilisateursPage::requestFields(const std::optional<QJsonObject>& row, const FormKit::Values& values) {
    const AdminRules::UserForm form{values.value(QStringLiteral("nom")), values.value(QStringLiteral("identifiant")),
                                    values.value(QStringLiteral("code_user")), values.value(QStringLiteral("role")),
                                    values.value(QStringLiteral("password"))};
    return AdminRules::userFields(AppConfig::mairieId(), form,
                                  row ? std::optional<QString>(AdminRules::idText(*row)) : std::nullopt);
}

// The two scripts share the same rule for reading the answer, so a creation and an update report
// their outcome alike.
QCoro::Task<std::optional<AdminRules::Outcome>> GestionUtilisateursPage::_saveUserOnline(Fields values, bool isEdit) {
    return sendChange(isEdit ? QStringLiteral("update_user.php") : QStringLiteral("create_user.php"), values,
                      AdminRules::userSaveRule());
}

void GestionUtilisateursPage::_confirmDelete(const QJsonObject& row) {
    const QString text = QStringLiteral("Voulez-vous vraiment supprimer l'agent ") + Json::textOr(row.value(u"nom")) +
                         QStringLiteral(" ?");
    // Answering no leaves without a request. The returned task is not awaited: a QCoro task starts
    // at once and goes on after this method has returned.
    if (AdminKit::confirmDanger(this, text, QStringLiteral("OUI, SUPPRIMER"), QStringLiteral("NON")))
        _deleteUserOnline(AdminRules::idText(row));
}

// The id is taken by value so that the coroutine owns it: the caller's temporary is gone while the
// request is still running.
QCoro::Task<void> GestionUtilisateursPage::_deleteUserOnline(QString userId) {
    const Fields fields{{QStringLiteral("user_id"), userId}};
    co_await sendChange(QStringLiteral("delete_user.php"), fields, AdminRules::userDeleteRule());
}

VELTARO_REGISTER_SCREEN(QStringLiteral("GestionUtilisateursPage"),
                        [](const ScreenArgs&) { return new GestionUtilisateursPage; });
