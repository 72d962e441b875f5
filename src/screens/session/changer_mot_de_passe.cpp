/*
 * Lets the signed-in user replace their password from a card with three masked fields. The
 * constructor shows who is signed in and gives each field a validator; the button starts
 * _changerMotDePasse(), which validates, sends digests of the old and new passwords and closes the
 * screen on success. The validators and the digests both work on trimmed text, and the two must
 * stay in step. Who is changing the password comes from Params and AppConfig, not from the
 * screen's arguments.
 */
#include "screens/session/changer_mot_de_passe.h"

#include "machinery/screen.h"
#include "machinery/screen_factory.h"
#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/text_utils.h"
#include "widgets/field_table.h"
#include "widgets/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {
// The fields are found again by these keys in the confirmation validator, in the set-up loop and
// when the request is built.
const QString kOld = QStringLiteral("oldPassword");
const QString kNew = QStringLiteral("newPassword");
const QString kConfirm = QStringLiteral("confirmPassword");
const QString kRequired = QStringLiteral("Obligatoire");
} // namespace

ChangerMotDePassePage::ChangerMotDePassePage(QWidget* parent)
    : CardPage(QStringLiteral("CHANGER MOT DE PASSE"), parent) {
    setObjectName(QStringLiteral("ChangerMotDePassePage"));
    card()->setFixedWidth(400);
    QVBoxLayout* col = cardColumn();
    auto* icon = new QLabel(card());
    icon->setPixmap(drawnIcon(DrawnIcon::Person, Theme::success, 28).pixmap(56, 56));
    icon->setAlignment(Qt::AlignCenter);
    col->addWidget(icon);
    auto* name = new QLabel(Params::userName.toUpper(), card());
    name->setObjectName(QStringLiteral("userNameLabel"));
    // Plain text, so a name containing "<" or "&" is shown as it stands instead of being parsed as
    // markup. The role below is treated the same way.
    name->setTextFormat(Qt::PlainText);
    name->setAlignment(Qt::AlignCenter);
    name->setStyleSheet(QStringLiteral("font-weight:bold;font-size:15px;color:%1;").arg(Theme::primary.name()));
    fitInk(name);
    col->addWidget(name);
    auto* role = new QLabel(Params::userRole, card());
    role->setObjectName(QStringLiteral("userRoleLabel"));
    role->setTextFormat(Qt::PlainText);
    role->setAlignment(Qt::AlignCenter);
    role->setStyleSheet(QStringLiteral("font-size:11px;color:grey;"));
    col->addWidget(role);
    col->addSpacing(8);
    col->addWidget(FormKit::buildDivider());
    col->addSpacing(12);

    // The validators judge the trimmed text, which is what the digest is made of: blanks alone, or
    // a length reached only with blanks, would set a password nobody can type back.
    m_form = new FormKit::Form(card(), Theme::primary);
    FormKit::FieldSpec old;
    old.key = kOld;
    old.label = QStringLiteral("Mot de passe actuel");
    old.validator = FormKit::required(kRequired);
    FormKit::FieldSpec fresh;
    fresh.key = kNew;
    fresh.label = QStringLiteral("Nouveau mot de passe");
    // The length is counted after trimming: "  abc " counts as 3 and is refused, "abcd" counts as
    // 4 and passes.
    fresh.validator = [](const QString& trimmed) {
        if (trimmed.isEmpty()) return kRequired;
        if (trimmed.size() < minimumLength) return QStringLiteral("Minimum 4 caractères");
        return QString();
    };
    FormKit::FieldSpec confirm;
    confirm.key = kConfirm;
    confirm.label = QStringLiteral("Confirmer nouveau mot de passe");
    // Reads the new password when validation runs, not when the validator is built, so it compares
    // with what is typed at that moment. The form hands over this field already trimmed, but
    // value() has to be trimmed here: "abcd " and "abcd" agree.
    confirm.validator = [this](const QString& trimmed) {
        if (trimmed.isEmpty()) return kRequired;
        if (trimmed != m_form->value(kNew).trimmed()) return QStringLiteral("Les mots de passe ne correspondent pas");
        return QString();
    };
    m_form->add({old, fresh, confirm});
    const QIcon lock = drawnIcon(DrawnIcon::Lock, Theme::primary, 14);
    for (const QString& key : {kOld, kNew, kConfirm}) {
        m_form->text(key)->setEchoMode(QLineEdit::Password);
        m_form->text(key)->addAction(lock, QLineEdit::LeadingPosition);
        col->addWidget(m_form->widget(key));
    }

    auto* save = new QPushButton(drawnIcon(DrawnIcon::Save, Qt::white), QStringLiteral("ENREGISTRER"), card());
    save->setObjectName(QStringLiteral("saveButton"));
    save->setFixedHeight(46);
    connect(save, &QPushButton::clicked, this, [this] { _changerMotDePasse(); });
    col->addWidget(save);
    watchTyping(card());
}

void ChangerMotDePassePage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const int w = e->size().width();
    // Above 600 the card keeps its 400; otherwise it takes 88 % of the width, cut to a whole
    // number: 500 gives 440, 360 gives 316.
    card()->setFixedWidth(w > 600 ? 400 : int(w * 0.88));
}

QString ChangerMotDePassePage::_hash(const QString& text) {
    return TextUtils::sha256Hex(text);
}

QCoro::Task<void> ChangerMotDePassePage::_changerMotDePasse() {
    // A second click while a request is under way stops here, before the validators run.
    if (isBusy() || !m_form->validate()) co_return;
    // The HTTP status is not looked at: the server says no with a JSON body and any status.
    Answer::Rule rule;
    rule.successText = QStringLiteral("Mot de passe modifié avec succès");
    rule.refusalText = QStringLiteral("Erreur serveur");
    rule.failureText = QStringLiteral("Erreur de connexion");
    rule.blankMessageIsNone = false;
    const Send::Request<Answer::Outcome> request =
        Send::change(QStringLiteral("change_password.php"),
                     {{QStringLiteral("user_id"), QString::number(Params::userId)},
                      {QStringLiteral("mairie_id"), QString::number(AppConfig::mairieId())},
                      {QStringLiteral("old_password"), _hash(m_form->value(kOld).trimmed())},
                      {QStringLiteral("new_password"), _hash(m_form->value(kNew).trimmed())}},
                     timeoutMs, rule);
    const std::optional<Answer::Outcome> outcome = co_await send(request);
    // A refusal leaves the screen open with the fields as typed, ready for another try. Without a
    // value nothing more is done to the page.
    if (outcome && outcome->ok()) finish();
}

// Makes the page available by name; the arguments are ignored because the page takes none.
VELTARO_REGISTER_SCREEN(QStringLiteral("ChangerMotDePassePage"),
                        [](const ScreenArgs&) { return new ChangerMotDePassePage; });
