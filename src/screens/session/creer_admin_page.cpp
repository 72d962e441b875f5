#include "screens/session/creer_admin_page.h"

#include "services/api.h"
#include "services/database_helper.h"
#include "services/json_read.h"
#include "services/text_utils.h"
#include "widgets/form_kit.h"
#include "widgets/navigator.h"
#include "widgets/notices.h"
#include "widgets/pending.h"
#include "widgets/screen_factory.h"
#include "widgets/theme.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTimer>

#include <chrono>

namespace {
const QString kRequired = QStringLiteral("Champ obligatoire");
}

CreerAdminPage::CreerAdminPage(int mairieId, QWidget* parent)
    : CardPage(QStringLiteral("CRÉATION ADMIN (ID MAIRIE: %1)").arg(mairieId), parent), m_mairieId(mairieId) {
    setObjectName(QStringLiteral("CreerAdminPage"));
    if (auto* title = appBar().bar->findChild<QLabel*>(QStringLiteral("appBarTitle")))
        title->setAlignment(Qt::AlignCenter);
    card()->setMaximumWidth(500);
    card()->setMinimumWidth(360);
    QVBoxLayout* col = cardColumn();
    auto* icon = new QLabel(card());
    icon->setPixmap(drawnIcon(DrawnIcon::Shield, Theme::primary, 32).pixmap(64, 64));
    icon->setAlignment(Qt::AlignCenter);
    col->addWidget(icon);
    auto* heading = new QLabel(QStringLiteral("COMPTE MAÎTRE"), card());
    heading->setObjectName(QStringLiteral("heading"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(QStringLiteral("font-weight:bold;font-size:18px;color:%1;").arg(Theme::primary.name()));
    col->addWidget(heading);
    col->addSpacing(20);

    m_form = new FormKit::Form(card(), Theme::primary);
    _buildField(QStringLiteral("nom"), QStringLiteral("Nom et Prénom(s)"),
                drawnIcon(DrawnIcon::Person, Theme::primary));
    _buildField(QStringLiteral("identifiant"), QStringLiteral("Identifiant (Login)"),
                drawnIcon(DrawnIcon::Person, Theme::primary));
    const QIcon lock = drawnIcon(DrawnIcon::Lock, Theme::primary);
    _buildField(QStringLiteral("password"), QStringLiteral("Mot de passe"), lock, true);
    _buildField(QStringLiteral("confirm"), QStringLiteral("Confirmer"), lock, true);
    for (const char* key : {"nom", "identifiant", "password", "confirm"}) {
        col->addWidget(m_form->widget(QString::fromLatin1(key)));
        // Enter in a field does what the button does, as in a dialog.
        connect(m_form->text(QString::fromLatin1(key)), &QLineEdit::returnPressed, this,
                [this] { _enregistrerAdmin(); });
    }

    auto* create = new QPushButton(QStringLiteral("CRÉER LE COMPTE"), card());
    create->setObjectName(QStringLiteral("createButton"));
    create->setFixedHeight(55);
    create->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;font-weight:bold;font-size:14px;"
                                         "border-radius:8px;}")
                              .arg(Theme::primary.name()));
    connect(create, &QPushButton::clicked, this, [this] { _enregistrerAdmin(); });
    col->addWidget(create);
    watchTyping(card());
}

void CreerAdminPage::_buildField(const QString& key, const QString& label, const QIcon& icon, bool isPass) {
    FormKit::FieldSpec spec;
    spec.key = key;
    spec.label = label;
    // Judged on the trimmed text: blanks alone would make an account nobody can sign in to.
    spec.validator = FormKit::required(kRequired);
    m_form->add({spec});
    m_form->text(key)->setMinimumHeight(38);
    m_form->text(key)->addAction(icon, QLineEdit::LeadingPosition);
    if (isPass) m_form->text(key)->setEchoMode(QLineEdit::Password);
}

void CreerAdminPage::_showError(const QString& message) {
    Notices::show(this, message, Theme::error, 10000);
}

QCoro::Task<void> CreerAdminPage::_enregistrerAdmin() {
    QPointer<CreerAdminPage> self(this);
    if (isLoading() || m_created) co_return;
    if (!m_form->validate()) co_return;
    const QString nom = m_form->value(QStringLiteral("nom")).trimmed();
    const QString identifiant = m_form->value(QStringLiteral("identifiant")).trimmed();
    const QString password = m_form->value(QStringLiteral("password")).trimmed();
    // What is sent is the trimmed text, so that is what must agree.
    if (password != m_form->value(QStringLiteral("confirm")).trimmed()) {
        _showError(QStringLiteral("Les mots de passe ne correspondent pas."));
        co_return;
    }
    setLoading(true);
    // Leaving while the account is on its way asks first; its notice still comes once the screen is left.
    Pending::Token token(this, Pending::Kind::Outcome);

    const QString url = Api::url(QStringLiteral("create_admin.php"));
    qDebug().noquote() << "Tentative d'enregistrement sur : " + url;
    const Fields fields{{QStringLiteral("mairie_id"), QString::number(m_mairieId)},
                        {QStringLiteral("nom"), nom},
                        {QStringLiteral("identifiant"), identifiant},
                        {QStringLiteral("password"), password},
                        {QStringLiteral("role"), QStringLiteral("Administrateur")}};
    const HttpResult r = co_await Api::postForm(url, fields, timeoutMs);
    if (!self) co_return;

    QString failure;
    if (const auto o = r.jsonObject(); !o) {
        failure = r.describe();
    } else if (r.status == 200 && Json::isSuccess(*o)) {
        try {
            Database* db = co_await DatabaseHelper::instance().database();
            if (!self) co_return;
            db->insertOrReplace(QStringLiteral("utilisateurs"),
                                {{QStringLiteral("mairie_id"), m_mairieId},
                                 {QStringLiteral("nom"), nom},
                                 {QStringLiteral("identifiant"), identifiant},
                                 // The login sends exactly the digest: kept here, reading the file would
                                 // be enough to sign in. Nothing reads the column.
                                 {QStringLiteral("password"), QString()},
                                 {QStringLiteral("role"), QStringLiteral("Administrateur")},
                                 {QStringLiteral("is_active"), 1}});
        } catch (const DatabaseError& e) {
            qDebug().noquote() << "SQLite Info : " + e.message();
        }
        m_created = true;
        setModified(false);
        Notices::success(this, Json::message(*o, QStringLiteral("Compte administrateur créé.")));
        token.end();
        setLoading(false);
        // Shown but inert until the return: a second click would post the account again.
        card()->setEnabled(false);
        co_await QCoro::sleepFor(std::chrono::milliseconds(returnDelayMs));
        if (!self) co_return;
        Navigator* nav = Navigator::instance();
        if (nav && nav->current() == this) {
            if (QWidget* login = ScreenFactory::create(QStringLiteral("LoginPage"))) nav->replaceAll(login);
        }
        co_return;
    } else {
        failure = Json::message(*o, QStringLiteral("Erreur lors de la création."));
    }
    qDebug().noquote() << "Erreur capturée : " + failure;
    _showError(QStringLiteral("Erreur : ") + failure);
    setLoading(false);
}

VELTARO_REGISTER_SCREEN(QStringLiteral("CreerAdminPage"), [](const ScreenArgs& a) {
    return new CreerAdminPage(a.value(QStringLiteral("mairieId")).toInt());
});
