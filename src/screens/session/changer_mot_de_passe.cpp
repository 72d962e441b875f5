#include "screens/session/changer_mot_de_passe.h"

#include "services/api.h"
#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/json_read.h"
#include "services/text_utils.h"
#include "widgets/form_kit.h"
#include "widgets/navigator.h"
#include "widgets/notices.h"
#include "widgets/screen_factory.h"
#include "widgets/theme.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {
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
    fresh.validator = [](const QString& trimmed) {
        if (trimmed.isEmpty()) return kRequired;
        if (trimmed.size() < minimumLength) return QStringLiteral("Minimum 4 caractères");
        return QString();
    };
    FormKit::FieldSpec confirm;
    confirm.key = kConfirm;
    confirm.label = QStringLiteral("Confirmer nouveau mot de passe");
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
}

void ChangerMotDePassePage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const int w = e->size().width();
    card()->setFixedWidth(w > 600 ? 400 : int(w * 0.88));
}

QString ChangerMotDePassePage::_hash(const QString& text) {
    return TextUtils::sha256Hex(text);
}

QCoro::Task<void> ChangerMotDePassePage::_changerMotDePasse() {
    QPointer<ChangerMotDePassePage> self(this);
    if (isLoading()) co_return;
    if (!m_form->validate()) co_return;
    setLoading(true);
    const Fields fields{{QStringLiteral("user_id"), QString::number(Params::userId)},
                        {QStringLiteral("mairie_id"), QString::number(AppConfig::mairieId())},
                        {QStringLiteral("old_password"), _hash(m_form->value(kOld).trimmed())},
                        {QStringLiteral("new_password"), _hash(m_form->value(kNew).trimmed())}};
    const HttpResult r = co_await Api::postForm(Api::url(QStringLiteral("change_password.php")), fields, timeoutMs);
    if (!self) co_return;

    // The HTTP status is not looked at: the server says no with a JSON body and any status.
    const auto o = r.jsonObject();
    const QJsonValue message = o ? o->value(u"message") : QJsonValue();
    if (o && Json::isSuccess(*o)) {
        Notices::show(this, QStringLiteral("Mot de passe modifié avec succès"), Theme::success);
        if (Navigator* nav = Navigator::instance()) nav->pop(this);
    } else if (!o || message.isObject() || message.isArray()) {
        Notices::show(this, QStringLiteral("Erreur de connexion"), Theme::error);
    } else {
        Notices::show(this, Json::message(*o, QStringLiteral("Erreur serveur")), Theme::warning);
    }
    setLoading(false);
}

VELTARO_REGISTER_SCREEN(QStringLiteral("ChangerMotDePassePage"),
                        [](const ScreenArgs&) { return new ChangerMotDePassePage; });
