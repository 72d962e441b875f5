/*
 * Creates a town hall's administrator account from a four-field form, then replaces the whole
 * screen stack with a new login page. The button and Enter in a field both lead to
 * _enregistrerAdmin(), which validates, compares the two passwords, sends the request and waits a
 * moment so that the success can be read. isBusy() bars a second submission during the request,
 * and m_created bars it from then on. The town hall's id is fixed when the page is built and goes
 * into both the title and the request.
 */
#include "screens/session/creer_admin_page.h"

#include "machinery/navigator.h"
#include "machinery/screen.h"
#include "machinery/screen_factory.h"
#include "services/session_sync.h"
#include "services/text_utils.h"
#include "widgets/field_table.h"
#include "widgets/notices.h"
#include "widgets/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTimer>

#include <chrono>

namespace {
const QString kFieldRequired = QStringLiteral("Champ obligatoire");
}

CreerAdminPage::CreerAdminPage(int mairieId, QWidget* parent)
    : CardPage(QStringLiteral("CRÉATION ADMIN (ID MAIRIE: %1)").arg(mairieId), parent), m_mairieId(mairieId) {
    setObjectName(QStringLiteral("CreerAdminPage"));
    // The title label is looked up by its object name; if there is none, the alignment is simply
    // left alone.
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
    // The fields must have been added by _buildField() before this loop, which looks them up by
    // the same keys to place them and connect Enter.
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
    spec.validator = FormKit::required(kFieldRequired);
    // The field has to be in the form before text(key) can find its editor, so add() comes before
    // the settings below.
    m_form->add({spec});
    m_form->text(key)->setMinimumHeight(38);
    m_form->text(key)->addAction(icon, QLineEdit::LeadingPosition);
    if (isPass) m_form->text(key)->setEchoMode(QLineEdit::Password);
}

void CreerAdminPage::_showError(const QString& message) {
    Notices::show(this, message, Theme::error, errorDurationMs);
}

QCoro::Task<void> CreerAdminPage::_enregistrerAdmin() {
    // m_created covers the delay after a success, when the request is over but the page is still
    // on screen.
    if (isBusy() || m_created) co_return;
    if (!m_form->validate()) co_return;
    // The values are copied before the request goes out, so later changes to the fields cannot
    // alter what is sent.
    const QString nom = m_form->value(QStringLiteral("nom")).trimmed();
    const QString identifiant = m_form->value(QStringLiteral("identifiant")).trimmed();
    const QString password = m_form->value(QStringLiteral("password")).trimmed();
    // What is sent is the trimmed text, so that is what must agree.
    if (password != m_form->value(QStringLiteral("confirm")).trimmed()) {
        _showError(QStringLiteral("Les mots de passe ne correspondent pas."));
        co_return;
    }
    // Leaving while the account is on its way asks first; its notice still comes once the screen is left.
    Send::Request<Session::AdminCreation> request;
    request.kind = Pending::Kind::Outcome;
    // Everything is captured by value, the id included, so the call does not read the page's
    // members when it runs.
    request.run = [mairieId = m_mairieId, nom, identifiant, password] {
        return Session::createAdmin(mairieId, nom, identifiant, password, timeoutMs);
    };
    request.notice = [](const Session::AdminCreation& c) -> std::optional<Notice> {
        if (c.ok) return Notice{QStringLiteral("✅ ") + c.text, Theme::success};
        // A failure stays up for 10 seconds, while the success above gives no duration of its own.
        return Notice{QStringLiteral("Erreur : ") + c.text, Theme::error, errorDurationMs};
    };
    const std::optional<Session::AdminCreation> created = co_await send(request);
    // After a refusal m_created stays false and the card stays enabled, so the form can be
    // corrected and sent again.
    if (!created || !created->ok) co_return;
    m_created = true;
    setModified(false);
    // Shown but inert until the return: a second click would post the account again.
    card()->setEnabled(false);
    // The page may be closed during these 2 seconds; alive() then gives no value, and nothing
    // below may touch it.
    const auto waited = co_await alive(QCoro::sleepFor(std::chrono::milliseconds(returnDelayMs)));
    if (!waited) co_return;
    Navigator* nav = Navigator::instance();
    // Replaces the stack only if this page is still the current one, so a screen opened meanwhile
    // is not swept away. If no login page can be created, the stack stays as it is.
    if (nav && nav->current() == this) {
        if (QWidget* login = ScreenFactory::create(QStringLiteral("LoginPage"))) nav->replaceAll(login);
    }
}

VELTARO_REGISTER_SCREEN(QStringLiteral("CreerAdminPage"), [](const ScreenArgs& a) {
    // toInt() turns an absent or non-numeric id into 0. The login page opens this screen only with
    // an id above 0.
    return new CreerAdminPage(a.value(QStringLiteral("mairieId")).toInt());
});
