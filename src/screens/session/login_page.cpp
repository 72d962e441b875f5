/*
 * Signs an agent in and gives access to the workstation's settings: server address, town hall id
 * and creation of the administrator account. One form is built at the start and moved between a
 * wide and a narrow layout, each built when first needed; a third page shows progress while the
 * sign-in runs. _connexion() takes the sign-in from the typed fields through the server's verdict,
 * the session synchronisation and the local database to the main menu. Each wait goes through
 * alive(), because the page can disappear meanwhile. refreshConfigStatus() keeps the warning above
 * the fields in line with the stored configuration.
 */
#include "screens/session/login_page.h"

#include "machinery/navigator.h"
#include "machinery/screen.h"
#include "machinery/screen_factory.h"
#include "screens/session/server_address_dialog.h"
#include "services/app_config.h"
#include "services/database_helper.h"
#include "services/session_sync.h"
#include "widgets/card_page.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"
#include "widgets/notices.h"
#include "widgets/theme.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace {

// A PNG read as such, without asking every image plugin whether it knows the format.
QImage readPng(const QString& path) {
    // A missing or undecodable file gives a null image, which emblemAt() tests for.
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// The emblem at a height the layouts show, decoded once: it is shipped at those heights (the full-size one smoothed
// down), so that no start-up decodes the full emblem to shrink it. Another height is smoothed from the full one.
const QImage& emblemAt(int height) {
    // Lives as long as the program, so later login pages reuse the decoded images. The returned
    // reference points into this hash, and a later insertion may move its entries: use it at once,
    // as emblem() does, and do not keep it.
    static QHash<int, QImage> scaled;
    auto it = scaled.find(height);
    if (it == scaled.end()) {
        // For 180 this tries armoiries-180.png first; if that cannot be read, the full emblem is
        // loaded and scaled to 180 below.
        QImage image = readPng(QStringLiteral(":/armoiries-%1.png").arg(height));
        if (image.isNull()) image = readPng(QStringLiteral(":/armoiries.png"));
        if (!image.isNull() && image.height() != height) image = image.scaledToHeight(height, Qt::SmoothTransformation);
        // A null image is stored too, so a failed load is not tried again; emblem() then draws a
        // building icon instead.
        it = scaled.insert(height, image);
    }
    return *it;
}

QLabel* emblem(int height, int fallbackHeight, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("armoiries"));
    label->setAlignment(Qt::AlignCenter);
    const QImage& image = emblemAt(height);
    label->setPixmap(image.isNull() ? drawnPixmap(DrawnIcon::PublicBuilding, Qt::white, fallbackHeight)
                                    : QPixmap::fromImage(image));
    return label;
}

QLabel* countryName(int pixelSize, double spacing, QWidget* parent) {
    auto* label = new QLabel(QStringLiteral("BURKINA FASO"), parent);
    label->setObjectName(QStringLiteral("countryName"));
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    // The spacing is set on the font, while size and weight come from the style sheet below, which
    // says nothing of spacing.
    f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    label->setFont(f);
    label->setStyleSheet(
        QStringLiteral("color:white;background:transparent;font-weight:bold;font-size:%1px;").arg(pixelSize));
    return label;
}

QWidget* greenPanel(const QString& name, QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    panel->setAttribute(Qt::WA_StyledBackground, true);
    // The selector names this one widget, so the emblem and the text inside do not each get the
    // green background as well.
    panel->setStyleSheet(QStringLiteral("#%1{background:%2;}").arg(name, Theme::primary.name()));
    return panel;
}

// Stores a whole number above 0 as the workstation's town hall, keeping the stored name.
QCoro::Task<void> saveMairieId(QPointer<QDialog> dialog, QPointer<QLabel> error, QPointer<QWidget> opener,
                               QString typed) {
    // toInt() alone would accept a sign, so "+5" is refused here. The digits may still be too
    // many: "99999999999" matches, but toInt() then clears ok and the id is refused. "007" is
    // stored as 7.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    bool ok = false;
    const int id = digits.match(typed).hasMatch() ? typed.toInt(&ok) : 0;
    if (!ok || id <= 0) {
        if (error) {
            error->setText(QStringLiteral("Saisissez un nombre entier supérieur à 0."));
            error->show();
        }
        if (dialog) dialog->adjustSize(); // the message must not push the buttons out of sight
        co_return;
    }
    co_await AppConfig::saveConfig(id, AppConfig::nomMairie());
    // The dialog may have been closed while the configuration was being written; the guarded
    // pointer is then null and there is nobody left to tell.
    if (!dialog) co_return;
    // Reading the id back is how a failed write is noticed: if the configuration does not hold the
    // new id, the dialog stays open with a message.
    if (AppConfig::mairieId() != id) {
        if (error) {
            error->setText(QStringLiteral("L'identifiant n'a pas pu être enregistré."));
            error->show();
        }
        dialog->adjustSize();
        co_return;
    }
    // Ends the dialog's loop in openMairieIdDialog(), which then refreshes the warning on the
    // page.
    dialog->accept();
    if (opener) Notices::show(opener, QStringLiteral("Mairie configurée : ID %1").arg(id), Theme::info);
}

} // namespace

LoginPage::LoginPage(QWidget* parent) : ScreenBase(parent) {
    setObjectName(QStringLiteral("LoginPage"));
    // A QWidget subclass does not paint its style sheet's background unless this attribute is set.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("LoginPage{background:white;}"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    root->addWidget(m_pages);

    // The layouts are built when a width first asks for one: the page's own width is not known before it is
    // laid out in the window, and the other layout may never be shown.
    m_form = _buildFormContent();
    m_form->hide();
    m_loadingPage = buildCentredProgress(m_pages);
    m_pages->addWidget(m_loadingPage);
    refreshConfigStatus();
}

QWidget* LoginPage::_buildDesktopLayout() {
    auto* page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("desktopLayout"));
    // Only shown from 850 up: its minimum width must not keep the window from getting narrower.
    page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    QWidget* brand = greenPanel(QStringLiteral("brandPanel"), page);
    auto* brandCol = new QVBoxLayout(brand);
    brandCol->addStretch();
    brandCol->addWidget(emblem(180, 100, brand));
    brandCol->addSpacing(25);
    brandCol->addWidget(countryName(26, 6, brand));
    brandCol->addStretch();
    // The panel and the form side share the width 2 to 3: at 1000, the panel gets 400 and the form
    // side 600.
    row->addWidget(brand, 2);

    auto* right = new QWidget(page);
    auto* rightCol = new QVBoxLayout(right);
    rightCol->setContentsMargins(50, 20, 50, 20);
    rightCol->addStretch();
    // At most 450 wide, centred: the stretches take what the form does not.
    auto* centred = new QHBoxLayout;
    auto* slotHolder = new QWidget(right);
    slotHolder->setMaximumWidth(450);
    slotHolder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Stays empty until applyWidth() moves the form into it.
    m_desktopFormSlot = new QVBoxLayout(slotHolder);
    m_desktopFormSlot->setContentsMargins(0, 0, 0, 0);
    centred->addStretch(1);
    // With 100 against 1 and 1, the form gets nearly all the width until it reaches its maximum.
    // In a page 850 wide, the form side has 510, or 410 inside the margins, and the form takes
    // about 402 of it.
    centred->addWidget(slotHolder, 100);
    centred->addStretch(1);
    rightCol->addLayout(centred);
    rightCol->addStretch();
    row->addWidget(right, 3);
    return page;
}

QWidget* LoginPage::_buildMobileLayout() {
    auto* scroll = new QScrollArea(m_pages);
    scroll->setObjectName(QStringLiteral("mobileLayout"));
    // Makes the column follow the width of the view; without it the content would keep its own
    // size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("mobileColumn"));
    inner->setStyleSheet(QStringLiteral("#mobileColumn{background:white;}"));
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    QWidget* band = greenPanel(QStringLiteral("brandBand"), inner);
    auto* bandCol = new QVBoxLayout(band);
    bandCol->setContentsMargins(0, 20, 0, 20);
    bandCol->addWidget(emblem(120, 80, band));
    bandCol->addSpacing(15);
    bandCol->addWidget(countryName(18, 4, band));
    col->addWidget(band);

    auto* slotHolder = new QWidget(inner);
    m_mobileFormSlot = new QVBoxLayout(slotHolder);
    m_mobileFormSlot->setContentsMargins(30, 30, 30, 30);
    col->addWidget(slotHolder);
    // Takes the spare height, so the band and the form stay at the top of a tall window.
    col->addStretch();
    // The scroll area takes ownership of the column here; until this call it has no parent.
    scroll->setWidget(inner);
    return scroll;
}

void LoginPage::_buildLabel(QLabel* label) {
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft);
    label->setStyleSheet(
        QStringLiteral("QLabel{font-weight:bold;font-size:11px;color:%1;}").arg(Theme::primary.name()));
}

FormKit::FieldBox* LoginPage::_buildTextField(FormKit::FieldEdit* edit, const QString& label, const QString& hint,
                                              DrawnIcon icon) {
    FormKit::FieldBox* box = FormKit::buildTextField(edit, label, QString(), Theme::primary, hint);
    edit->addAction(drawnIcon(icon, Theme::primary), QLineEdit::LeadingPosition);
    _buildLabel(box->label());
    edit->setMinimumHeight(40);
    return box;
}

QPushButton* LoginPage::_buildSubmitButton() {
    // Created without a parent: it gets one when _buildFormContent() adds it to the form's layout.
    auto* button = new QPushButton(QStringLiteral("SE CONNECTER"));
    button->setObjectName(QStringLiteral("loginButton"));
    button->setFixedHeight(50);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;font-weight:bold;font-size:14px;"
                                         "border-radius:8px;}")
                              .arg(Theme::primary.name()));
    connect(button, &QPushButton::clicked, this, [this] { _connexion(); });
    return button;
}

QWidget* LoginPage::_buildSettingsButton() {
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("settingsButton"));
    button->setText(QStringLiteral("⚙"));
    button->setToolTip(QStringLiteral("Paramètres du poste"));
    // A click opens the menu straight away, since the button has no action of its own; the style
    // sheet hides the arrow that would go with it.
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet(QStringLiteral("QToolButton{font-size:20px;border:none;color:%1;}"
                                         "QToolButton::menu-indicator{image:none;}")
                              .arg(Theme::primary.name()));
    // The button is made the menu's parent because setMenu() does not take ownership.
    auto* menu = new QMenu(button);
    QAction* address = menu->addAction(QStringLiteral("Adresse du serveur…"));
    address->setObjectName(QStringLiteral("serverAddressAction"));
    connect(address, &QAction::triggered, this, [this] {
        _showIPDialog(this);
        // The address may have changed in the dialog, so the warning is worked out again.
        refreshConfigStatus();
    });
    QAction* mairie = menu->addAction(QStringLiteral("Identifiant de la mairie…"));
    mairie->setObjectName(QStringLiteral("mairieIdAction"));
    connect(mairie, &QAction::triggered, this, &LoginPage::openMairieIdDialog);
    QAction* admin = menu->addAction(QStringLiteral("Créer le compte administrateur…"));
    admin->setObjectName(QStringLiteral("createAdminAction"));
    connect(admin, &QAction::triggered, this, &LoginPage::openCreerAdmin);
    button->setMenu(menu);
    return button;
}

QWidget* LoginPage::_buildFormContent() {
    auto* form = new QWidget(this);
    form->setObjectName(QStringLiteral("loginForm"));
    auto* col = new QVBoxLayout(form);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(_buildSettingsButton());
    col->addLayout(top);

    auto* title = new QLabel(QStringLiteral("VELTARO"), form);
    title->setObjectName(QStringLiteral("titleLabel"));
    title->setAlignment(Qt::AlignCenter);
    // Sizes go in style sheets: the application's font-size rule wins over setFont.
    title->setStyleSheet(QStringLiteral("color:%1;font-size:44px;font-weight:900;").arg(Theme::primary.name()));
    col->addWidget(title);

    auto* tagline = new QLabel(QStringLiteral("L'état civil de la mairie, acte après acte"), form);
    tagline->setObjectName(QStringLiteral("tagline"));
    tagline->setAlignment(Qt::AlignCenter);
    tagline->setStyleSheet(QStringLiteral("color:grey;font-size:13px;"));
    col->addWidget(tagline);
    col->addSpacing(30);

    // Only created here; its text and visibility are set by refreshConfigStatus().
    m_configStatus = new QLabel(form);
    m_configStatus->setObjectName(QStringLiteral("configStatus"));
    m_configStatus->setTextFormat(Qt::PlainText);
    m_configStatus->setWordWrap(true);
    m_configStatus->setStyleSheet(QStringLiteral("QLabel{color:%1;font-weight:bold;background:#FFF3E0;"
                                                 "border-radius:6px;padding:8px;}")
                                      .arg(Theme::warning.name()));
    col->addWidget(m_configStatus);
    col->addSpacing(10);

    m_identifiant = new FormKit::FieldEdit(form);
    m_identifiant->setObjectName(QStringLiteral("identifiantField"));
    col->addWidget(_buildTextField(m_identifiant, QStringLiteral("IDENTIFIANT AGENT"), QStringLiteral("Login"),
                                   DrawnIcon::Person));
    m_password = new FormKit::FieldEdit(form);
    m_password->setObjectName(QStringLiteral("passwordField"));
    m_password->setEchoMode(QLineEdit::Password);
    col->addWidget(
        _buildTextField(m_password, QStringLiteral("MOT DE PASSE"), QStringLiteral("••••••••"), DrawnIcon::Lock));
    // setStyleSheet() replaces the whole sheet, so the rule is added to what the field already
    // has. 8226 is the code of the bullet, the character also used in the hint.
    m_password->setStyleSheet(m_password->styleSheet() +
                              QStringLiteral("QLineEdit{lineedit-password-character:8226;}"));
    col->addSpacing(10);
    col->addWidget(_buildSubmitButton());
    col->addSpacing(12);

    auto* quit = new QPushButton(QStringLiteral("FERMER L'APPLICATION"), form);
    quit->setObjectName(QStringLiteral("closeAppButton"));
    quit->setFlat(true);
    quit->setCursor(Qt::PointingHandCursor);
    quit->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:grey;font-size:11px;"
                                       "text-decoration:underline;font-weight:normal;}"));
    // exit() leaves the event loop directly, without asking the windows whether they may close.
    connect(quit, &QPushButton::clicked, this, [] { QCoreApplication::exit(0); });
    col->addWidget(quit, 0, Qt::AlignHCenter);
    return form;
}

void LoginPage::_showError(const QString& message) {
    Notices::show(this, message, Theme::darkRed);
}

void LoginPage::showBusy(bool busy) {
    if (busy)
        m_pages->setCurrentWidget(m_loadingPage);
    else
        applyWidth(width());
}

void LoginPage::applyWidth(int width) {
    const bool desktop = width >= breakWidth;
    // A reference to the member pointer, so the page built below is stored in the right member and
    // found again next time.
    QWidget*& page = desktop ? m_desktopPage : m_mobilePage;
    if (!page) {
        page = desktop ? _buildDesktopLayout() : _buildMobileLayout();
        m_pages->addWidget(page);
    }
    // m_formPlaced forces the first placement: m_desktop may already match the width asked for
    // although the form is in neither layout yet. After that, the form moves only when the width
    // crosses the break.
    if (desktop != m_desktop || !m_formPlaced) {
        // One form moves between the layouts, so what is typed survives a resize.
        m_desktop = desktop;
        m_formPlaced = true;
        (desktop ? m_desktopFormSlot : m_mobileFormSlot)->addWidget(m_form);
        // Needed after the move: the constructor hid the form, and a change of parent hides a
        // widget too.
        m_form->show();
    }
    // During a sign-in the progress page stays in front; the layout is made ready behind it and
    // appears once the page is no longer busy.
    if (!isBusy()) m_pages->setCurrentWidget(page);
}

void LoginPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    applyWidth(e->size().width());
}

void LoginPage::showEvent(QShowEvent* e) {
    // The first show comes with its size; a page shown without one still gets its layout.
    if (!m_formPlaced) applyWidth(width());
    QWidget::showEvent(e);
    // Checked at each show, since the configuration may have changed while another screen was in
    // front.
    refreshConfigStatus();
    showSetAsideNotice();
}

void LoginPage::showSetAsideNotice() {
    // Asked at each show and again in _connexion() once the database has been obtained, so a
    // notice that appears only then is not left until the next show.
    const QString notice = DatabaseHelper::instance().takeSetAsideNotice();
    if (!notice.isEmpty()) Notices::show(this, notice, Theme::warning, 10000);
}

void LoginPage::refreshConfigStatus() {
    QStringList missing;
    if (AppConfig::serverIp().isEmpty())
        missing << QStringLiteral("Aucune adresse de serveur n'est configurée : ⚙ → « Adresse du serveur… ».");
    if (AppConfig::mairieId() <= 0)
        missing << QStringLiteral("Aucune mairie n'est configurée sur ce poste : ⚙ → « Identifiant de la mairie… ».");
    // With both settings missing the label shows two lines; with neither it is hidden, so no empty
    // coloured box remains.
    m_configStatus->setText(missing.join(u'\n'));
    m_configStatus->setVisible(!missing.isEmpty());
}

void LoginPage::openMairieIdDialog() {
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("mairieIdDialog"));
    dialog.setWindowTitle(QStringLiteral("Identifiant de la mairie"));
    auto* col = new QVBoxLayout(&dialog);
    auto* title = new QLabel(QStringLiteral("Identifiant de la mairie"), &dialog);
    title->setStyleSheet(QStringLiteral("font-weight:bold;font-size:16px;color:%1;").arg(Theme::primary.name()));
    col->addWidget(title);
    auto* text = new QLabel(
        QStringLiteral("Saisissez le numéro de la mairie que ce poste sert (nombre entier supérieur à 0)."), &dialog);
    text->setWordWrap(true);
    col->addWidget(text);
    col->addSpacing(15);
    auto* field = new QLineEdit(&dialog);
    field->setObjectName(QStringLiteral("mairieIdField"));
    // The field is filled in only with a usable id; otherwise the placeholder's example shows.
    if (AppConfig::mairieId() > 0) field->setText(QString::number(AppConfig::mairieId()));
    field->setPlaceholderText(QStringLiteral("ex. 1"));
    field->setMinimumWidth(320);
    col->addWidget(field);
    auto* error = new QLabel(&dialog);
    error->setObjectName(QStringLiteral("mairieIdError"));
    error->setTextFormat(Qt::PlainText);
    error->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::error.name()));
    error->hide();
    col->addWidget(error);
    const Dialogs::FormButtons formButtons =
        Dialogs::addFormButtons(&dialog, col, &dialog, QStringLiteral("Annuler"), QStringLiteral("Enregistrer"));
    QPushButton* cancel = formButtons.cancel;
    QPushButton* save = formButtons.save;
    cancel->setFlat(true);
    cancel->setStyleSheet(QStringLiteral("color:grey;background:transparent;"));
    // saveMairieId() can still be waiting for the write when this function has returned and its
    // dialog is destroyed, so it gets guarded pointers that turn null instead of plain ones.
    QPointer<QDialog> d(&dialog);
    QPointer<QLabel> err(error);
    QPointer<QWidget> opener(this);
    connect(save, &QPushButton::clicked, &dialog,
            [d, err, opener, field] { saveMairieId(d, err, opener, field->text().trimmed()); });
    Dialogs::exec(&dialog);
    // Runs after a cancellation too; the configuration is simply read again.
    refreshConfigStatus();
}

void LoginPage::openCreerAdmin() {
    const int id = AppConfig::mairieId();
    // The account is created for one town hall, so the id must be set first; the notice says
    // where.
    if (id <= 0) {
        Notices::show(
            this, QStringLiteral("Saisissez d'abord l'identifiant de la mairie (⚙ → « Identifiant de la mairie… »)."),
            Theme::warning);
        return;
    }
    Navigator* nav = Navigator::instance();
    QWidget* page = ScreenFactory::create(QStringLiteral("CreerAdminPage"), {{QStringLiteral("mairieId"), id}});
    if (!nav || !page) {
        // Without a navigator nobody takes the new page over, so it is deleted here. If it was the
        // page that could not be created, deleting a null pointer does nothing.
        delete page;
        return;
    }
    nav->open(page);
}

QCoro::Task<void> LoginPage::_connexion() {
    // The screens that set a password trim it as well, so blanks around it make no difference when
    // signing in.
    const QString identifiant = m_identifiant->text().trimmed();
    const QString password = m_password->text().trimmed();
    if (identifiant.isEmpty() || password.isEmpty()) {
        _showError(QStringLiteral("Veuillez remplir tous les champs"));
        co_return;
    }
    // Nothing is awaited between this test and the change to Loading, so a second click cannot
    // slip in between them.
    if (isBusy()) co_return;
    setState(State::Loading);

    // Read once and used for the request, the verdict, the synchronisation and the recorded
    // session, so all four concern the same town hall even if the setting changes meanwhile.
    const int mairieId = AppConfig::mairieId();
    const std::optional<HttpResult> sent = co_await alive(Session::postLogin(identifiant, password, mairieId));
    // Without a value the page is gone: no member may be touched, not even to set the state back.
    if (!sent) co_return;
    const HttpResult& answer = *sent;
    const Session::LoginVerdict verdict = Session::readLoginAnswer(answer, mairieId);
    switch (verdict.kind) {
    case Session::LoginVerdict::Kind::Unreadable:
        // A refused certificate or redirect is not an unreachable server: the agent has something to check.
        _showError(answer.certificateError.isEmpty() && !answer.redirected()
                       ? QStringLiteral("Impossible de joindre le serveur.")
                       : QStringLiteral("❌ Erreur : ") + answer.describe());
        break;
    case Session::LoginVerdict::Kind::Refused:
        _showError(verdict.message);
        break;
    case Session::LoginVerdict::Kind::WrongMairie:
        _showError(QStringLiteral("ACCÈS REFUSÉ : Mairie non autorisée."));
        break;
    case Session::LoginVerdict::Kind::Accepted: {
        // Comes after the server's acceptance and before the session is recorded. The test below
        // only asks whether the page is still there.
        const auto synced = co_await alive(Session::_synchronisationSession(mairieId));
        if (!synced) co_return;
        std::optional<QString> localError;
        // Covers both obtaining the database and recording the session; a failure of either ends
        // up in localError and keeps the agent on this page.
        try {
            const std::optional<Database*> db = co_await alive(DatabaseHelper::instance().database());
            if (!db) co_return;
            showSetAsideNotice();
            Session::recordSession(**db, verdict.user, mairieId);
        } catch (const DatabaseError& e) {
            localError = e.localDescription();
        }
        if (localError) {
            // The server said yes: this is the workstation's own database, not the network.
            _showError(QStringLiteral("❌ Erreur : ") + *localError);
            break;
        }
        Navigator* nav = Navigator::instance();
        // If another screen has come to the front meanwhile, it is not replaced; this page just
        // becomes ready again.
        if (nav && nav->current() == this) {
            if (QWidget* menu = ScreenFactory::create(QStringLiteral("MenuPrincipal"))) {
                nav->replaceAll(menu);
                // Leaves without going back to Ready, because this page has just been replaced and
                // must not be used any more.
                co_return;
            }
            _showError(QStringLiteral("❌ Erreur : le menu principal est indisponible."));
        }
        break;
    }
    }
    // Reached after each refusal or local failure, so the form comes back with what was typed and
    // can be sent again.
    setState(State::Ready);
}

// The administrator page asks for this name when it returns to a new login page after creating an
// account.
VELTARO_REGISTER_SCREEN(QStringLiteral("LoginPage"), [](const ScreenArgs&) { return new LoginPage; });
