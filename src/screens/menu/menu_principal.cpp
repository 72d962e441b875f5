/*
 * Builds the main menu and keeps it up to date. Static tables describe the cards, drawer entries
 * and sheet entries, and builders turn them into buttons whose clicks end in openScreen(). The
 * loads run as coroutines that store their results in members or in Params, then call updateView()
 * to rewrite the labels when the page is concerned. Sizes go another way: builders leave them on
 * the widgets as properties, and applyWidth() reads them when the layout switches between narrow
 * and wide. After a wait, an empty or false result from alive() ends the coroutine before it
 * touches a member.
 */
#include "screens/menu/menu_principal.h"

#include "machinery/navigator.h"
#include "screens/menu/menu_overlay.h"
#include "services/api.h"
#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/session_sync.h"
#include "services/text_utils.h"
#include "widgets/app_bar.h"
#include "widgets/glyph_icons.h"
#include "widgets/notices.h"
#include "widgets/theme.h"
#include "widgets/url_opener.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <vector>

// ---- what the menu offers: every card, drawer entry and sheet entry, and the screen it opens

namespace MenuEntries {

// Who may use a section's entries. The value serves twice: it leaves a section out of the drawer,
// and openScreen() tests it again on the click.
enum class Audience { All, AdminOrSuper, Admin };

// A screen to open and the arguments to create it with. refreshOnReturn tells openScreen() whether
// to sync again when the agent comes back; the password entry turns it off.
struct Link {
    QString screen;
    ScreenArgs args;
    bool refreshOnReturn = true;
};

// A leaf uses its link. An item with children becomes a group whose own link isn't read, so the
// groups leave it empty. Only one level is drawn: children of a child would be ignored.
struct Item {
    QString id; // object name of its widget, after a prefix
    QString label;
    QString icon;
    Link link;
    QColor color = Theme::primary;
    std::vector<Item> children; // an expandable group when not empty
};

// The audience applies to all the items of the section. An empty caption draws no title, as in the
// last section, where the password entry stands alone under its separator.
struct Section {
    QString id; // object name of the caption; empty when the section has none
    QString caption;
    bool separator = false;
    Audience audience = Audience::All;
    std::vector<Item> items;
};

struct QuickCard {
    QString id;
    QString label;
    QString icon;
    QColor color;
    std::optional<Link> link; // none: the document sheet
};

namespace {
const QColor kGreen = Theme::success;
const QColor kRed{0xC6, 0x28, 0x28};
const QColor kBlueGrey = Theme::blueGrey;
const QColor kOrange = Theme::warning;

Link screen(const QString& name) {
    return Link{name, {}, true};
}
// The flag travels in the screen's arguments, so one screen name serves both the new act and the
// archive entry.
Link archive(const QString& name, bool isArchive) {
    return Link{name, {{QStringLiteral("isArchive"), isArchive}}, true};
}
} // namespace

// The drawer's group "Documents administratifs" and the document sheet offer the same screens.
const std::vector<Item>& documents() {
    // Built on first use and kept until the program ends, so references to the items stay valid.
    // The drawer and the sheet put different prefixes before the id: "Residence" becomes
    // drawerResidence in one and sheetResidence in the other, which keeps the object names apart.
    static const std::vector<Item> items = {
        {"Residence", "Certificat de résidence", "🏠", screen("CertificatResidencePage"), kGreen, {}},
        {"VieIndividuel",
         "Certificat de vie individuel",
         "🧍",
         screen("CertificatVieIndividuelPage"),
         Theme::info,
         {}},
        {"VieCollectif", "Certificat de vie collectif", "👪", screen("CertificatVieCollectifPage"), kBlueGrey, {}},
        {"Celibat", "Certificat de célibat", "💼", screen("CertificatCelibatPage"), kOrange, {}},
        {"NonRemariage", "Certificat de non-remariage", "🚫", screen("CertificatNonRemariagePage"), kRed, {}},
        {"NonDivorce", "Certificat de non-divorce", "💞", screen("CertificatNonDivorcePage"), Theme::primary, {}},
        {"NonInscription",
         "Certificat de non-inscription",
         "🔎",
         screen("CertificatNonInscriptionPage"),
         Theme::darkRed,
         {}},
        {"LivretFamille", "Extrait du livret de famille", "📘", screen("ExtraitLivretFamillePage"), Theme::info, {}},
    };
    return items;
}

const std::vector<Section>& drawerSections() {
    // The table is the same for every user, because it is filled only once; rights are applied
    // each time the drawer is built. The group of administrative documents holds a copy of
    // documents().
    static const std::vector<Section> sections = {
        {"captionRegistres",
         "REGISTRES PRINCIPAUX",
         false,
         Audience::All,
         {
             {"Naissance",
              "Naissance",
              "👶",
              {},
              kGreen,
              {{"NouvelleNaissance", "Nouvelle naissance", "➕", archive("NouvelleNaissancePage", false), kGreen, {}},
               {"ArchivesNaissance", "Saisie des Archives", "🗄", archive("NouvelleNaissancePage", true), kGreen, {}},
               {"ListeNaissances", "Liste des actes de naissances", "📋", screen("ListeNaissancesPage"), kGreen, {}}}},
             {"Mariage",
              "Mariage",
              "💍",
              {},
              kRed,
              {{"NouveauMariage", "Nouveau mariage", "➕", archive("NouveauMariagePage", false), kRed, {}},
               {"ArchivesMariage", "Saisie des Archives", "🗄", archive("NouveauMariagePage", true), kRed, {}},
               {"ListeMariages", "Liste des actes de mariages", "📋", screen("ListeMariagesPage"), kRed, {}}}},
             {"Deces",
              "Décès",
              "🕊",
              {},
              kBlueGrey,
              {{"NouveauDeces", "Nouveau décès", "➕", archive("NouveauDecesPage", false), kBlueGrey, {}},
               {"ArchivesDeces", "Saisie des Archives", "🗄", archive("NouveauDecesPage", true), kBlueGrey, {}},
               {"ListeDeces", "Liste des actes de décès", "📋", archive("ListeDecesPage", false), kBlueGrey, {}}}},
         }},
        {"captionActesDivers",
         "ACTES DIVERS",
         true,
         Audience::All,
         {{"Documents", "Documents administratifs", "📂", {}, kOrange, documents()},
          {"ListeActesDivers", "Liste des actes divers établis", "🗂", screen("ListeActesDiversPage"), kOrange, {}}}},
        {"captionStatistiques",
         "STATISTIQUES",
         true,
         Audience::AdminOrSuper,
         {{"Statistiques",
           "Statistiques",
           "📊",
           {},
           Theme::info,
           {{"StatistiquesMensuelles",
             "Statistiques mensuelles",
             "📅",
             screen("StatistiquesMensuellesPage"),
             Theme::info,
             {}},
            {"StatistiquesAnnuelles",
             "Statistiques annuelles",
             "📈",
             screen("StatistiquesAnnuellesPage"),
             Theme::info,
             {}}}}}},
        {"captionParametres",
         "PARAMETRES GENERAUX",
         true,
         Audience::Admin,
         {{"Parametres",
           "Paramètres",
           "⚙",
           {},
           Theme::primary,
           {{"ConfigMairie", "Configuration de la mairie", "🏛", screen("ConfigMairePage"), Theme::primary, {}},
            {"GestionUtilisateurs",
             "Gestion des utilisateurs",
             "👥",
             screen("GestionUtilisateursPage"),
             Theme::primary,
             {}},
            {"GestionSignataires",
             "Gestion des signataires",
             "✍",
             screen("GestionSignatairesPage"),
             Theme::primary,
             {}},
            {"FormatExtraits", "Modèle et format d’extrait", "📐", screen("FormatExtraitsPage"), Theme::primary, {}},
            {"Centres", "Centres d’état civil", "📍", screen("CentrePage"), Theme::primary, {}}}}}},
        {"",
         "",
         true,
         Audience::All,
         {{"ChangerMotDePasse",
           "Changer mot de passe",
           "🔑",
           Link{"ChangerMotDePassePage", {}, false},
           Theme::primary,
           {}}}},
    };
    return sections;
}

const std::vector<QuickCard>& quickCards() {
    static const std::vector<QuickCard> cards = {
        {"cardNaissance", "NAISSANCE", "👶", kGreen, archive("NouvelleNaissancePage", false)},
        {"cardMariage", "MARIAGE", "💍", kRed, archive("NouveauMariagePage", false)},
        {"cardDeces", "DÉCÈS", "🕊", kBlueGrey, archive("NouveauDecesPage", false)},
        {"cardDocuments", "DOCUMENTS", "📄", kOrange, std::nullopt},
    };
    return cards;
}

struct StatCard {
    QString id;
    QString label;
    QColor color;
};
// In the order of the counts (births, marriages, deaths, other acts).
const std::vector<StatCard>& statCards() {
    static const std::vector<StatCard> cards = {
        {"statNaissances", "NAISSANCES", kGreen},
        {"statMariages", "MARIAGES", kRed},
        {"statDeces", "DECES", kBlueGrey},
        {"statAutres", "AUTRES ACTES", kOrange},
    };
    return cards;
}

// Reads the rights from Params at the moment of the call, so a role that changed after the drawer
// was built counts.
bool allowed(Audience audience) {
    switch (audience) {
    case Audience::All:
        return true;
    case Audience::AdminOrSuper:
        return Params::isAdminOrSuper();
    case Audience::Admin:
        return Params::isAdmin();
    }
    // Reached only with a value outside the enumeration, which is refused.
    return false;
}

} // namespace MenuEntries

using namespace MenuEntries;

namespace {

const QColor kDarkestGreen{0x0B, 0x3D, 0x0F};
const QColor kYellow{0xFF, 0xEB, 0x3B};
const QString kNotYet = QStringLiteral("Bientôt disponible");

// The small white spinner of the title bar.
class Spinner : public QWidget {
public:
    explicit Spinner(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("syncSpinner"));
        setFixedSize(18, 18);
        m_timer.setInterval(80);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            // Steps of 30 degrees every 80 ms make a full turn in 12 ticks, a little under a
            // second.
            m_angle = (m_angle + 30) % 360;
            update();
        });
    }

protected:
    // The timer runs only while the spinner is visible, so a hidden one asks for no repaints.
    void showEvent(QShowEvent*) override { m_timer.start(); }
    void hideEvent(QHideEvent*) override { m_timer.stop(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
        // drawArc() counts in sixteenths of a degree, with positive angles going anticlockwise;
        // the minus sign makes the arc turn clockwise. It spans 270 degrees, as the gap is what
        // makes the movement visible, and the inset of 2 px keeps the thick pen inside the widget.
        p.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), -m_angle * 16, 270 * 16);
    }

private:
    QTimer m_timer;
    int m_angle = 0;
};

// Gives bare declarations without a selector, for one widget's style sheet. For example css(13,
// Qt::white, true) gives "font-size:13px;color:#ffffff;background:transparent;font-weight:bold;".
QString css(int px, const QColor& color, bool bold = false, bool italic = false) {
    return QStringLiteral("font-size:%1px;color:%2;background:transparent;%3%4")
        .arg(px)
        .arg(color.name(), bold ? QStringLiteral("font-weight:bold;") : QString(),
             italic ? QStringLiteral("font-style:italic;") : QString());
}

QLabel* plainLabel(const QString& text, QWidget* parent, const QString& objectName = QString()) {
    auto* l = new QLabel(text, parent);
    // Without this, QLabel would guess the format, and a name containing markup characters could
    // be drawn as rich text.
    l->setTextFormat(Qt::PlainText);
    if (!objectName.isEmpty()) l->setObjectName(objectName);
    return l;
}

// A label showing one emoji at the size the menu's width gives it (applyWidth), as a shared picture.
QLabel* glyphLabel(const QString& glyph, QWidget* parent, const QString& objectName) {
    auto* l = plainLabel(QString(), parent, objectName);
    // The label has no text of its own: applyWidth() recognises it by this property and gives it a
    // picture. The accessible name keeps the emoji available to assistive tools.
    l->setProperty("glyph", glyph);
    l->setAccessibleName(glyph);
    return l;
}

QFrame* separatorLine(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color:#E0E0E0;"));
    return line;
}

// Measures with the label's current font, so the font must be settled first. The limit is in
// pixels and doesn't depend on the label's own width. The tooltip is made from the text before it
// is cut.
void setElided(QLabel* label, const QString& text, int maxWidth) {
    label->setToolTip(TextUtils::toolTip(text));
    label->setText(label->fontMetrics().elidedText(TextUtils::displayed(text), Qt::ElideRight, maxWidth));
}

// A list button of the drawer or the sheet: icon and label on the left.
QPushButton* entryButton(const QString& objectName, const QString& icon, const QString& label, const QColor& color,
                         int indent, int px, QWidget* parent) {
    auto* b = new QPushButton(icon + QStringLiteral("   ") + label, parent);
    b->setObjectName(objectName);
    b->setProperty("label", label);
    b->setCursor(Qt::PointingHandCursor);
    // The left padding is 16 px plus the indent, so a sub-entry with an indent of 28 starts at 44
    // px and stands clear of its group's header.
    b->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:%1;text-align:left;border:none;"
                                    "border-radius:0;padding:10px 12px 10px %2px;font-size:%3px;font-weight:normal;}"
                                    "QPushButton:hover{background:#E8F5E9;}"
                                    "QPushButton:disabled{background:transparent;color:#9E9E9E;}")
                         .arg(color.name())
                         .arg(16 + indent)
                         .arg(px));
    return b;
}

} // namespace

// The order of construction matters. applyWidth() works on the header, both grids, their cards and
// the drawer, so all of them are created before it is called. The loads come after that, because
// their first steps already update the view.
MenuPrincipal::MenuPrincipal(QWidget* parent) : ScreenBase(parent) {
    setObjectName(QStringLiteral("MenuPrincipal"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    // Title bar: drawer button, "VELTARO" and the spinner on the left; user, refresh and power on the right.
    const AppBar appBar = makeAppBar(this, QStringLiteral("VELTARO"), Theme::primary, false);
    // The cast isn't checked at run time, so the bar's layout must remain a QHBoxLayout for the
    // insertions by index below.
    auto* row = static_cast<QHBoxLayout*>(appBar.bar->layout());
    auto* drawerButton = new QToolButton(appBar.bar);
    drawerButton->setObjectName(QStringLiteral("drawerButton"));
    drawerButton->setText(QStringLiteral("☰"));
    drawerButton->setToolTip(QStringLiteral("Menu"));
    connect(drawerButton, &QToolButton::clicked, this, &MenuPrincipal::openDrawer);
    row->insertWidget(0, drawerButton);
    // The title gives up its stretch so that the spinner can stand right beside it; the stretch
    // inserted at index 3 then pushes the user, refresh and power items to the right.
    if (auto* title = appBar.bar->findChild<QLabel*>(QStringLiteral("appBarTitle"))) row->setStretchFactor(title, 0);
    m_spinner = new Spinner(appBar.bar);
    row->insertWidget(2, m_spinner);
    row->insertStretch(3, 1);

    auto* user = new QWidget(appBar.bar);
    auto* userCol = new QVBoxLayout(user);
    userCol->setContentsMargins(0, 0, 6, 0);
    userCol->setSpacing(0);
    m_userName = plainLabel(QString(), user, QStringLiteral("userNameLabel"));
    m_userName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_userName->setStyleSheet(css(13, Qt::white, true));
    m_userRole = plainLabel(QString(), user, QStringLiteral("userRoleLabel"));
    m_userRole->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_userRole->setStyleSheet(css(11, kYellow));
    userCol->addWidget(m_userName);
    userCol->addWidget(m_userRole);
    appBar.actions->addWidget(user);
    auto* refresh = new QToolButton(appBar.bar);
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setText(QStringLiteral("⟳"));
    refresh->setToolTip(QStringLiteral("Actualiser (F5)"));
    // The returned task isn't kept: a QCoro coroutine goes on running after its task object is
    // destroyed.
    connect(refresh, &QToolButton::clicked, this, [this] { _syncDataFromServer(); });
    appBar.actions->addWidget(refresh);
    auto* power = new QToolButton(appBar.bar);
    power->setObjectName(QStringLiteral("logoutButton"));
    power->setText(QStringLiteral("🚪"));
    power->setToolTip(QStringLiteral("Déconnexion"));
    connect(power, &QToolButton::clicked, this, [this] { _handleLogout(); });
    appBar.actions->addWidget(power);
    col->addWidget(appBar.bar);

    // The centre, officer and quality lists come from the login's download: when it stored nothing, the agent
    // is told why rather than meeting empty lists.
    m_referenceWarning = plainLabel(QString(), this, QStringLiteral("referenceWarning"));
    m_referenceWarning->setWordWrap(true);
    m_referenceWarning->setStyleSheet(
        QStringLiteral("QLabel{background:%1;color:white;font-weight:bold;padding:8px 16px;}")
            .arg(Theme::warning.name()));
    // Read once, when the menu is built. No later sync from the menu rewrites this line, so it
    // stays as it is for the life of the page.
    const QString referenceFailure = Session::referenceDataFailure();
    m_referenceWarning->setText(QStringLiteral("⚠️ Données de référence non synchronisées : ") +
                                referenceFailure);
    m_referenceWarning->setVisible(!referenceFailure.isEmpty());
    col->addWidget(m_referenceWarning);

    // The desktop's pull-to-refresh: F5 while the menu is the screen shown.
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // The default context would react anywhere in the window. This one needs the focus on the menu
    // or on one of its children, the drawer and the sheet included.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, [this] { _syncDataFromServer(); });

    // Body.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("menuBody"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(m_scroll);
    body->setObjectName(QStringLiteral("menuBodyContent"));
    auto* bodyCol = new QVBoxLayout(body);
    bodyCol->setContentsMargins(0, 0, 0, 16);
    bodyCol->setSpacing(12);
    bodyCol->addWidget(_buildHeader());

    auto* actions = new QWidget(body);
    auto* actionsCol = new QVBoxLayout(actions);
    actionsCol->setContentsMargins(16, 0, 16, 0);
    auto* quickCaption = plainLabel(QStringLiteral("ACTIONS RAPIDES"), actions, QStringLiteral("captionActions"));
    // Sizes and colour are left as properties, and m_scaledTexts lists the labels that
    // applyWidth() styles from them. A label given properties but not added to the list would stay
    // unstyled.
    quickCaption->setProperty("narrowPx", 14);
    quickCaption->setProperty("widePx", 17);
    quickCaption->setProperty("bold", true);
    quickCaption->setProperty("color", Theme::primary);
    m_scaledTexts << quickCaption;
    actionsCol->addWidget(quickCaption);
    m_quickGrid = new QGridLayout;
    m_quickGrid->setSpacing(12);
    for (const QuickCard& c : quickCards())
        m_quickCards << _buildQuickCard(c.id, c.label, c.icon, c.color, c.link ? &*c.link : nullptr);
    actionsCol->addLayout(m_quickGrid);
    bodyCol->addWidget(actions);
    m_statsSection = _buildStatsSection();
    bodyCol->addWidget(m_statsSection);
    bodyCol->addStretch(1);
    m_scroll->setWidget(body);
    // The viewport can change width while the menu doesn't, for instance when the vertical scroll
    // bar appears, so its resizes are watched separately.
    m_scroll->viewport()->installEventFilter(this);
    col->addWidget(m_scroll, 1);

    // Both overlays are direct children of the menu and belong to no layout, so they cover the
    // title bar as well as the body.
    m_drawer = new MenuOverlay(this, MenuOverlay::Edge::Left);
    m_drawer->setObjectName(QStringLiteral("drawer"));
    m_sheet = new MenuOverlay(this, MenuOverlay::Edge::Bottom);
    m_sheet->setObjectName(QStringLiteral("documentSheet"));
    // The range is set before the fraction, which is clamped to it.
    m_sheet->setFractionRange(0.4, 0.9);
    m_sheet->setHeightFraction(0.6);

    // The first call gives the labels, the grids and the margins what the builders left open.
    applyWidth();

    // Started together, each up to its first wait, in this order.
    _loadLogoLocal();
    _syncDataFromServer();
    _fetchDashboardStats();
    _rafraichirConfigExtrait();
    updateView();
}

MenuPrincipal::~MenuPrincipal() = default;

// ---- loads

QCoro::Task<void> MenuPrincipal::_loadLogoLocal() {
    // Two levels of optional: the outer one is empty when the menu has gone during the wait, the
    // inner one when there is no logo to show.
    const std::optional<std::optional<QByteArray>> logo = co_await alive(MenuSync::loadCachedLogo());
    if (!logo || !*logo || !isShown()) co_return;
    m_logo = **logo;
    // The same bytes go to the shared parameters; the drawer reads m_logo.
    Params::logoMairie = **logo;
    updateView();
}

QCoro::Task<void> MenuPrincipal::_syncDataFromServer() {
    // One sync at a time. The button, F5 and the return from a screen can all ask while one is
    // running, and such a request is dropped rather than queued.
    if (m_syncing || !isShown()) co_return;
    m_syncing = true;
    updateView();
    // A named function, not a temporary inside the co_await expression: g++ 12 destroys such a closure twice.
    const MenuSync::StillShown shown = [lives = lives(), this] { return lives() && isShown(); };
    const std::optional<MenuSync::TownHallOutcome> out = co_await alive(MenuSync::syncTownHall(shown));
    if (!out) co_return;
    // An outcome without a logo leaves the current one in place.
    if (out->logo) m_logo = *out->logo;
    updateView();
    if (out->fetchDashboard) {
        // Waiting for the counts here keeps m_syncing set, and with it the spinner on and further
        // syncs refused, until they have been handled too.
        const bool stays = co_await alive(_fetchDashboardStats());
        if (!stays) co_return;
    }
    if (!isShown()) co_return;
    m_syncing = false;
    updateView();
}

QCoro::Task<void> MenuPrincipal::_fetchDashboardStats() {
    if (!isShown()) co_return;
    m_loadingStats = true;
    updateView();
    // The ticket is taken before the wait and handed back with the answer, so that overlapping
    // requests can be told apart: the constructor starts one fetch directly while its sync may
    // start another.
    const MenuSync::Dashboard::Ticket started = m_dashboard.begin();
    const std::optional<MenuSync::DashboardAnswer> a = co_await alive(MenuSync::fetchDashboard());
    if (!a || !isShown()) co_return;
    m_dashboard.take(started, *a);
    // Cleared only after the answer is taken, because updateView() shows "..." instead of the
    // counts while the flag is set.
    m_loadingStats = false;
    updateView();
}

QCoro::Task<void> MenuPrincipal::_rafraichirConfigExtrait() {
    // Touches no widget: it may finish after the menu has gone, as a late answer still belongs to the
    // workstation's settings.
    co_await MenuSync::refreshExtractConfig();
}

QCoro::Task<void> MenuPrincipal::_handleLogout() {
    if (m_leaving) co_return;
    m_drawer->closePanel();
    m_sheet->closePanel();
    const bool stays = co_await alive(MenuSync::clearSessionData());
    // m_leaving is tested again because it is set only after the wait: two quick clicks can both
    // pass the first test, but only the first to get here goes on to the login screen.
    if (!stays || m_leaving) co_return;
    m_leaving = true;
    Navigator* nav = Navigator::instance();
    QWidget* login = nav ? ScreenFactory::create(QStringLiteral("LoginPage")) : nullptr;
    if (login) nav->replaceAll(login);
}

// ---- what the menu shows

void MenuPrincipal::updateView() {
    // Nothing is passed in: the texts are read again from Params and the members, so this can be
    // called after any change, however often.
    const bool wide = isWide();
    m_spinner->setVisible(m_syncing || m_loadingStats);
    setElided(m_userName, Params::userName.toUpper(), wide ? 260 : 130);
    setElided(m_userRole, Params::userRole, wide ? 260 : 130);
    m_headerTitle->setText(QStringLiteral("MAIRIE DE ") + Params::nomMairieEntete.toUpper());
    m_headerDevise->setText(Params::deviseMairie);
    m_headerDevise->setVisible(!Params::deviseMairie.isEmpty());
    // The role decides only whether the section is visible. The cards exist for every user, so
    // their placement and values are kept up as well.
    m_statsSection->setVisible(Params::isAdminOrSuper());
    // The labels were added in the order of statCards(), which is also the order of the counts, so
    // one index serves both.
    for (int i = 0; i < int(m_statValues.size()); ++i)
        m_statValues[i]->setText(m_loadingStats ? QStringLiteral("...") : MenuSync::countText(m_dashboard.counts(), i));
}

void MenuPrincipal::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Returns at once unless the layout has switched between narrow and wide, which keeps a
    // continuous resize cheap.
    applyWidth();
}

bool MenuPrincipal::eventFilter(QObject* watched, QEvent* event) {
    // Card heights depend on the exact width, not just on the number of columns, so they follow
    // each resize of the viewport.
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize) updateCardSizes();
    return QWidget::eventFilter(watched, event);
}

void MenuPrincipal::applyWidth() {
    const bool wide = isWide();
    // m_layoutDone lets the first call through. Without it, a starting width that matched the
    // initial m_wideApplied would leave the cards unplaced and the labels unstyled.
    if (m_layoutDone && wide == m_wideApplied) return;
    m_layoutDone = true;
    m_wideApplied = wide;
    const int cols = wide ? 4 : 2;
    for (auto [grid, cards] : {std::pair{m_quickGrid, &m_quickCards}, std::pair{m_statsGrid, &m_statCards}}) {
        // All the cards leave the grid before being placed again, so none keeps a cell of the
        // other layout. Removing a widget from a layout doesn't delete it.
        for (QWidget* card : *cards)
            grid->removeWidget(card);
        // The fourth card, index 3, goes to row 0, column 3 in four columns, and to row 1, column
        // 1 in two.
        for (int i = 0; i < int(cards->size()); ++i)
            grid->addWidget(cards->at(i), i / cols, i % cols);
    }
    for (QLabel* icon : m_statIcons)
        icon->setVisible(wide);
    for (QLabel* l : m_scaledTexts) {
        const int px = l->property(wide ? "widePx" : "narrowPx").toInt();
        const QColor color = l->property("color").value<QColor>();
        const QString glyph = l->property("glyph").toString();
        // Plain text gets a style sheet and is done. A label with a glyph goes on below to be
        // drawn as a picture, for the pixel ratio of its screen.
        if (glyph.isEmpty()) {
            l->setStyleSheet(css(px, color, l->property("bold").toBool(), l->property("italic").toBool()));
            continue;
        }
        QFont font = l->font();
        font.setPixelSize(px);
        l->setPixmap(GlyphIcons::textPixmap(glyph, font, color, l->devicePixelRatioF()));
    }
    m_header->layout()->setContentsMargins(wide ? 32 : 16, wide ? 28 : 18, wide ? 32 : 16, wide ? 28 : 18);
    m_drawer->setPanelWidth(wide ? drawerWidthWide : drawerWidthNarrow);
    // The drawer's font sizes and indents are fixed when it is built, so an open one is built
    // again for the new layout. Its groups close in the process.
    if (m_drawer->isOpen()) openDrawer();
    updateCardSizes();
    // The room for the user's name and role depends on the layout, so both are cut again.
    if (m_userName) updateView();
}

void MenuPrincipal::updateCardSizes() {
    const bool wide = isWide();
    const int cols = wide ? 4 : 2;
    // The sections have 16 px of margin on each side.
    const int available = m_scroll->viewport()->width() - 32;
    const int spacing = m_quickGrid->horizontalSpacing();
    // With four columns in a viewport 1000 px wide: 1000 - 32 = 968, less three gaps of 12 is 932,
    // so each card gets 233. The floor of 40 keeps the heights positive while the viewport has no
    // real width yet.
    const int cardWidth = qMax(40, (available - (cols - 1) * spacing) / cols);
    // The divisors are ratios of width to height. A card 233 px wide in the wide layout is 166 px
    // high here (233 / 1.4), and 116 px high in the statistics below (233 / 2.0). The width itself
    // is left to the grid.
    for (QWidget* card : m_quickCards)
        card->setFixedHeight(int(cardWidth / (wide ? 1.4 : 2.2)));
    for (QWidget* card : m_statCards)
        card->setFixedHeight(int(cardWidth / (wide ? 2.0 : 1.6)));
}

// Makes the band and its two empty labels: updateView() writes their texts, and applyWidth() sets
// their sizes and the margins. Both run later, so the members must be set here first.
QWidget* MenuPrincipal::_buildHeader() {
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("headerBand"));
    m_header->setAttribute(Qt::WA_StyledBackground, true);
    m_header->setStyleSheet(QStringLiteral("#headerBand{background:%1;}").arg(Theme::primary.name()));
    auto* col = new QVBoxLayout(m_header);
    col->setSpacing(6);
    m_headerTitle = plainLabel(QString(), m_header, QStringLiteral("headerTitle"));
    m_headerTitle->setWordWrap(true);
    m_headerTitle->setProperty("narrowPx", 18);
    m_headerTitle->setProperty("widePx", 24);
    m_headerTitle->setProperty("bold", true);
    m_headerTitle->setProperty("color", QColor(Qt::white));
    m_headerDevise = plainLabel(QString(), m_header, QStringLiteral("headerDevise"));
    m_headerDevise->setWordWrap(true);
    m_headerDevise->setProperty("narrowPx", 13);
    m_headerDevise->setProperty("widePx", 16);
    m_headerDevise->setProperty("italic", true);
    m_headerDevise->setProperty("color", kYellow);
    m_scaledTexts << m_headerTitle << m_headerDevise;
    col->addWidget(m_headerTitle);
    col->addWidget(m_headerDevise);
    return m_header;
}

// A null link makes the card open the document sheet. The pointer is used only during this call,
// as linkButton() copies the link for the click.
QWidget* MenuPrincipal::_buildQuickCard(const QString& id, const QString& label, const QString& icon,
                                        const QColor& color, const Link* link) {
    // The button carries no text itself; it holds two labels, because the icon and the caption
    // need different sizes and colours.
    auto* card = new QPushButton(this);
    card->setObjectName(id);
    card->setProperty("label", label);
    card->setCursor(Qt::PointingHandCursor);
    card->setStyleSheet(QStringLiteral("QPushButton{background:white;border:1px solid #E0E0E0;border-radius:12px;}"
                                       "QPushButton:hover{background:#F1F8E9;}"
                                       "QPushButton:disabled{background:#F5F5F5;}"));
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* col = new QVBoxLayout(card);
    col->setSpacing(4);
    auto* iconLabel = glyphLabel(icon, card, QStringLiteral("cardIcon"));
    auto* textLabel = plainLabel(label, card, QStringLiteral("cardLabel"));
    for (QLabel* l : {iconLabel, textLabel}) {
        l->setAlignment(Qt::AlignCenter);
        // Without this the labels would take the mouse events, and a click on the icon or the
        // caption would depend on them instead of going straight to the button.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        // This colour is meant for the icon; the caption's is replaced with grey a few lines down.
        l->setProperty("color", color);
        m_scaledTexts << l;
    }
    iconLabel->setProperty("narrowPx", 26);
    iconLabel->setProperty("widePx", 38);
    textLabel->setProperty("narrowPx", 13);
    textLabel->setProperty("widePx", 15);
    textLabel->setProperty("bold", true);
    textLabel->setProperty("color", QColor(0x42, 0x42, 0x42));
    col->addStretch(1);
    col->addWidget(iconLabel);
    col->addWidget(textLabel);
    col->addStretch(1);
    if (link)
        linkButton(card, *link, Audience::All);
    else
        connect(card, &QPushButton::clicked, this, &MenuPrincipal::_showDocumentSelection);
    return card;
}

QWidget* MenuPrincipal::_buildStatsSection() {
    auto* section = new QWidget(this);
    section->setObjectName(QStringLiteral("statsSection"));
    auto* col = new QVBoxLayout(section);
    col->setContentsMargins(16, 8, 16, 0);
    auto* caption = plainLabel(QStringLiteral("STATISTIQUES GÉNÉRALES"), section, QStringLiteral("captionStats"));
    caption->setProperty("narrowPx", 14);
    caption->setProperty("widePx", 17);
    caption->setProperty("bold", true);
    caption->setProperty("color", Theme::primary);
    m_scaledTexts << caption;
    col->addWidget(caption);
    m_statsGrid = new QGridLayout;
    m_statsGrid->setSpacing(12);
    for (const StatCard& c : statCards())
        m_statCards << _buildStatCard(c.id, c.label, c.color);
    col->addLayout(m_statsGrid);
    return section;
}

QWidget* MenuPrincipal::_buildStatCard(const QString& id, const QString& label, const QColor& color) {
    auto* card = new QFrame(this);
    card->setObjectName(id);
    // The selector names this one card. A plain QFrame rule would also reach the labels inside,
    // since QLabel derives from QFrame, and each would get a border.
    card->setStyleSheet(QStringLiteral("#%1{background:white;border:1px solid #E0E0E0;border-left:5px solid %2;"
                                       "border-radius:8px;}")
                            .arg(id, color.name()));
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(12, 6, 12, 6);
    col->setSpacing(2);
    auto* icon = glyphLabel(QStringLiteral("📊"), card, QStringLiteral("statIcon"));
    auto* value = plainLabel(QStringLiteral("..."), card, QStringLiteral("statValue"));
    auto* text = plainLabel(label, card, QStringLiteral("statLabel"));
    icon->setProperty("narrowPx", 16);
    icon->setProperty("widePx", 22);
    icon->setProperty("color", color);
    value->setProperty("narrowPx", 18);
    value->setProperty("widePx", 24);
    value->setProperty("bold", true);
    value->setProperty("color", color);
    text->setProperty("narrowPx", 11);
    text->setProperty("widePx", 13);
    text->setProperty("color", QColor(0x61, 0x61, 0x61));
    m_scaledTexts << icon << value << text;
    // Besides the list of scaled texts, the icon and the value each join a list of their own:
    // applyWidth() hides the icons in the narrow layout, and updateView() fills the values by
    // index.
    m_statIcons << icon;
    m_statValues << value;
    col->addStretch(1);
    col->addWidget(icon);
    col->addWidget(value);
    col->addWidget(text);
    col->addStretch(1);
    return card;
}

// ---- opening screens

void MenuPrincipal::linkButton(QWidget* button, const Link& link, Audience audience) {
    // The parameter is a plain widget but must be a button, as the connection below needs its
    // clicked signal.
    auto* b = qobject_cast<QAbstractButton*>(button);
    button->setProperty("screen", link.screen);
    // An entry whose screen isn't registered stays visible but disabled, with a tooltip that says
    // so, and gets no connection.
    if (!ScreenFactory::has(link.screen)) {
        button->setEnabled(false);
        button->setToolTip(kNotYet);
        return;
    }
    // The link is captured by value, so the click doesn't depend on the reference passed here.
    connect(b, &QAbstractButton::clicked, this, [this, link, audience] { openScreen(link, audience); });
}

// The link is taken by value because the coroutine outlives the call: by the time the opened
// screen is left, the button and the closure that held the link may have been deleted with the
// drawer's old content.
QCoro::Task<void> MenuPrincipal::openScreen(Link link, Audience audience) {
    // Both overlays are closed whichever entry was used, so neither is open when the agent comes
    // back. A closed one ignores the call.
    m_drawer->closePanel();
    m_sheet->closePanel();
    if (!allowed(audience)) {
        Notices::error(this, audience == Audience::Admin
                                 ? QStringLiteral("accès réservé aux administrateurs")
                                 : QStringLiteral("accès réservé aux super-utilisateurs et aux administrateurs"));
        co_return;
    }
    Navigator* nav = Navigator::instance();
    QWidget* screen = nav ? ScreenFactory::create(link.screen, link.args) : nullptr;
    if (!screen) co_return;
    // Execution resumes when the opened screen has been left. An empty result means the menu
    // itself has gone meanwhile.
    const auto returned = co_await alive(nav->push(screen));
    if (!returned) co_return;
    // The opened screen may have changed what the menu shows, so the town hall data is read again,
    // and the counts with it when the outcome asks for them.
    if (link.refreshOnReturn) co_await _syncDataFromServer();
}

// ---- drawer

void MenuPrincipal::openDrawer() {
    const bool wide = isWide();
    // The old content leaves the layout at once, but its deletion waits for the event loop, as one
    // of its widgets may still be handling the click or resize that led here.
    if (m_drawerContent) {
        m_drawerContent->setParent(nullptr);
        m_drawerContent->deleteLater();
    }
    // Built again on each opening, so that the rights, the town hall's name, the logo and the
    // layout are those of this moment.
    m_drawerContent =
        _buildNavigationDrawer(Params::isAdmin(), Params::isAdminOrSuper(), wide, Params::nomMairieEntete.toUpper());
    m_drawer->contentLayout()->addWidget(m_drawerContent);
    m_drawer->setPanelWidth(wide ? drawerWidthWide : drawerWidthNarrow);
    m_drawer->openPanel();
}

QWidget* MenuPrincipal::_buildNavigationDrawer(bool isAdmin, bool isAdminOrSuper, bool wide, const QString& nom) {
    // Created without a parent; openDrawer() gives it one by adding it to the overlay's layout.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("drawerContent"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("drawerList"));
    content->setStyleSheet(QStringLiteral("#drawerList{background:white;}"));
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 12);
    col->setSpacing(0);
    col->addWidget(buildDrawerHeader(wide, nom));
    for (const Section& section : drawerSections()) {
        // The same rule as allowed(), but applied to the rights the caller read once for the whole
        // drawer.
        const bool shown = section.audience == Audience::All ||
                           (section.audience == Audience::AdminOrSuper && isAdminOrSuper) ||
                           (section.audience == Audience::Admin && isAdmin);
        if (!shown) continue;
        if (section.separator) col->addWidget(separatorLine(content));
        if (!section.caption.isEmpty()) col->addWidget(_drawerSectionTitle(section.id, section.caption, wide));
        // The section's audience goes down to each entry, through a group as well, and ends up in
        // the test that openScreen() makes on the click.
        for (const Item& item : section.items)
            col->addWidget(item.children.empty() ? _drawerPlainItem(item, section.audience, wide)
                                                 : _drawerExpansionTile(item, section.audience, wide));
    }
    col->addWidget(separatorLine(content));
    col->addWidget(_drawerSectionTitle(QStringLiteral("captionAPropos"), QStringLiteral("À PROPOS"), wide));
    col->addWidget(buildAbout(wide));
    auto* logout = entryButton(QStringLiteral("drawerDeconnexion"), QStringLiteral("🚪"), QStringLiteral("DECONNEXION"),
                               Theme::error, 0, wide ? 15 : 13, content);
    // The added rule has the same selector as the one setting a normal weight, and the later rule
    // wins.
    logout->setStyleSheet(logout->styleSheet() + QStringLiteral("QPushButton{font-weight:bold;}"));
    connect(logout, &QPushButton::clicked, this, [this] { _handleLogout(); });
    col->addWidget(logout);
    col->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

QWidget* MenuPrincipal::buildDrawerHeader(bool wide, const QString& nom) {
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("drawerHeader"));
    header->setAttribute(Qt::WA_StyledBackground, true);
    header->setStyleSheet(QStringLiteral("#drawerHeader{background:%1;}").arg(kDarkestGreen.name()));
    auto* col = new QVBoxLayout(header);
    col->setContentsMargins(16, 20, 16, 16);
    col->setSpacing(8);
    auto* logo = new QLabel(header);
    logo->setObjectName(QStringLiteral("drawerLogo"));
    logo->setTextFormat(Qt::PlainText);
    logo->setAlignment(Qt::AlignCenter);
    // The same height as the picture made in showDrawerLogo(), so the header doesn't move when the
    // emoji gives way to an image.
    logo->setFixedHeight(80);
    showDrawerLogo(logo);
    auto* name = plainLabel(nom, header, QStringLiteral("drawerMairieName"));
    name->setAlignment(Qt::AlignCenter);
    name->setWordWrap(true);
    name->setStyleSheet(css(wide ? 16 : 14, Qt::white, true));
    // At most two lines.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 4);
    col->addWidget(logo);
    col->addWidget(name);
    return header;
}

void MenuPrincipal::showDrawerLogo(QLabel* label) {
    QPixmap pixmap;
    // A logo from the cache or from a sync comes before the one downloaded for the drawer. The
    // latter is kept in m_serverLogo so that later openings can show it at once.
    if (m_logo)
        pixmap.loadFromData(*m_logo);
    else if (m_serverLogo)
        pixmap.loadFromData(*m_serverLogo);
    // Bytes that don't decode leave the picture null, and the emoji is shown instead.
    if (!pixmap.isNull()) {
        label->setPixmap(pixmap.scaledToHeight(80, Qt::SmoothTransformation));
        return;
    }
    // The public building stands in until an image can be shown.
    label->setText(QStringLiteral("🏛"));
    label->setStyleSheet(css(56, Qt::white));
    // The download is tried only when no other logo is held and a server address is configured.
    // The drawer may be rebuilt before the answer comes, which deletes this label, hence the
    // QPointer.
    if (!m_logo && !AppConfig::baseUrl().isEmpty()) loadServerLogo(QPointer<QLabel>(label));
}

QCoro::Task<void> MenuPrincipal::loadServerLogo(QPointer<QLabel> label) {
    Send::Request<HttpResult> request;
    // For a town hall whose identifier is 7, this asks for uploads/logo_mairie_7.png.
    request.script = QStringLiteral("uploads/logo_mairie_%1.png").arg(AppConfig::mairieId());
    request.timeoutMs = 10000;
    // The answer is passed on as it is, since its body is an image rather than a structured reply.
    request.read = [](const HttpResult& r) { return r; };
    const std::optional<HttpResult> r = co_await send(request);
    // m_logo is tested again because a sync may have brought a logo during the wait, and that one
    // comes first.
    if (!r || !r->http200() || m_logo) co_return;
    QPixmap pixmap;
    // Only bytes that decode as an image are kept, so an error page sent with a success status
    // isn't stored as a logo.
    if (!pixmap.loadFromData(r->body)) co_return;
    // Stored before the label is tested, so the next opening has the logo even if this drawer has
    // gone.
    m_serverLogo = r->body;
    if (!label) co_return;
    // Removes the large font and the colour that were set for the emoji.
    label->setStyleSheet(QString());
    label->setPixmap(pixmap.scaledToHeight(80, Qt::SmoothTransformation));
}

QWidget* MenuPrincipal::buildAbout(bool wide) {
    auto* about = new QWidget;
    about->setObjectName(QStringLiteral("drawerAbout"));
    auto* row = new QHBoxLayout(about);
    row->setContentsMargins(16, 4, 16, 4);
    auto* version = plainLabel(QStringLiteral("VELTARO v1.0.0"), about, QStringLiteral("versionLabel"));
    version->setStyleSheet(css(wide ? 13 : 12, QColor(0x61, 0x61, 0x61)));
    row->addWidget(version);
    row->addStretch(1);
    const QString download = AppConfig::downloadUrlDebian();
    // Without a configured address the link isn't created, and only the version is shown.
    if (!download.isEmpty()) {
        auto* link = new QPushButton(QStringLiteral("Vérifier les mises à jour"), about);
        link->setObjectName(QStringLiteral("updateLink"));
        link->setCursor(Qt::PointingHandCursor);
        link->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;padding:0;color:%1;"
                                           "text-decoration:underline;font-weight:normal;font-size:%2px;}")
                                .arg(Theme::info.name())
                                .arg(wide ? 13 : 12));
        // Without a browser nothing would happen at all: the agent gets the address to open elsewhere.
        connect(link, &QPushButton::clicked, this, [this, download] {
            if (!UrlOpener::open(download))
                Notices::error(this, QStringLiteral("aucun navigateur n'a pu ouvrir la mise à jour. Son adresse : ") +
                                         download);
        });
        row->addWidget(link);
    }
    return about;
}

QWidget* MenuPrincipal::_drawerSectionTitle(const QString& id, const QString& caption, bool wide) {
    auto* l = plainLabel(caption, nullptr, id);
    l->setContentsMargins(16, 12, 16, 4);
    l->setStyleSheet(css(wide ? 12 : 11, QColor(0x75, 0x75, 0x75), true));
    return l;
}

QWidget* MenuPrincipal::_drawerExpansionTile(const Item& group, Audience audience, bool wide) {
    auto* tile = new QWidget;
    tile->setObjectName(QStringLiteral("group") + group.id);
    auto* col = new QVBoxLayout(tile);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* head = entryButton(QStringLiteral("groupHeader") + group.id, group.icon, group.label, group.color, 0,
                             wide ? 15 : 13, tile);
    // The header's checked state is the group's open state. Each click toggles it, and the
    // connection below passes the new value straight to the visibility of the entries, so nothing
    // else has to remember it.
    head->setCheckable(true);
    auto* entries = new QWidget(tile);
    entries->setObjectName(QStringLiteral("groupEntries") + group.id);
    auto* entriesCol = new QVBoxLayout(entries);
    entriesCol->setContentsMargins(0, 0, 0, 0);
    entriesCol->setSpacing(0);
    for (const Item& item : group.children)
        entriesCol->addWidget(_drawerSubItem(item, audience, wide));
    // Groups are closed whenever the drawer opens (it is rebuilt each time).
    entries->setVisible(false);
    connect(head, &QPushButton::toggled, entries, &QWidget::setVisible);
    col->addWidget(head);
    col->addWidget(entries);
    return tile;
}

// Sub-entries are drawn in dark grey, whatever colour the item carries, and indented under their
// group. The button has no parent until it is added to the group's layout.
QWidget* MenuPrincipal::_drawerSubItem(const Item& item, Audience audience, bool wide) {
    auto* b = entryButton(QStringLiteral("drawer") + item.id, item.icon, item.label, QColor(0x42, 0x42, 0x42),
                          wide ? 36 : 28, wide ? 14 : 13, nullptr);
    linkButton(b, item.link, audience);
    return b;
}

// Unlike a sub-entry it keeps its own colour and has no indent, which lines it up with the headers
// of the groups.
QWidget* MenuPrincipal::_drawerPlainItem(const Item& item, Audience audience, bool wide) {
    auto* b =
        entryButton(QStringLiteral("drawer") + item.id, item.icon, item.label, item.color, 0, wide ? 15 : 13, nullptr);
    linkButton(b, item.link, audience);
    return b;
}

// ---- document sheet

void MenuPrincipal::_showDocumentSelection() {
    // Replaced in the same way as the drawer's content: detached now, deleted once the event loop
    // runs again.
    if (m_sheetContent) {
        m_sheetContent->setParent(nullptr);
        m_sheetContent->deleteLater();
    }
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("sheetContent"));
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 8);
    col->setSpacing(0);
    auto* title = plainLabel(QStringLiteral("DOCUMENTS ADMINISTRATIFS"), content, QStringLiteral("sheetTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setContentsMargins(0, 4, 0, 10);
    title->setStyleSheet(css(isWide() ? 17 : 15, Theme::primary, true));
    col->addWidget(title);
    col->addWidget(separatorLine(content));
    // Only the list scrolls. The sheet can be dragged down to 0.4 of the menu's height, and the
    // title stays in view above it.
    auto* scroll = new QScrollArea(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("sheetList"));
    list->setStyleSheet(QStringLiteral("#sheetList{background:white;}"));
    auto* listCol = new QVBoxLayout(list);
    listCol->setContentsMargins(0, 0, 0, 0);
    listCol->setSpacing(0);
    for (const Item& item : documents())
        listCol->addWidget(_buildDocItem(item));
    // Takes up the spare height of a tall sheet, so the entries stay together at the top instead
    // of spreading out.
    listCol->addStretch(1);
    scroll->setWidget(list);
    col->addWidget(scroll, 1);
    m_sheetContent = content;
    m_sheet->contentLayout()->addWidget(content);
    // Drops the height left by an earlier drag: each opening starts at 0.6.
    m_sheet->setHeightFraction(0.6);
    m_sheet->openPanel();
}

QWidget* MenuPrincipal::_buildDocItem(const Item& item) {
    auto* b = entryButton(QStringLiteral("sheet") + item.id, item.icon, item.label, item.color, 8, isWide() ? 15 : 14,
                          nullptr);
    // Open to every role, like the drawer's section that lists the same documents.
    linkButton(b, item.link, Audience::All);
    return b;
}

// The arguments are ignored: what differs from one user to another is read from Params.
VELTARO_REGISTER_SCREEN(QStringLiteral("MenuPrincipal"), [](const ScreenArgs&) { return new MenuPrincipal; });
