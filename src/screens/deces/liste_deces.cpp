/*
 * Describes the death register to the generic list page: its columns, filters, row actions, server
 * scripts, messages and the dialog for marginal mentions. Nothing here draws or requests by
 * itself; the two static functions fill plain descriptions, which the constructor hands to the
 * base class before starting the first fetch. Row data then travels as a JSON object to the
 * consultation and correction screens.
 */
#include "screens/deces/liste_deces.h"

#include "machinery/screen_factory.h"
#include "services/json_read.h"
#include "widgets/theme.h"

using namespace RegisterList;

namespace {
// Written as opaque ARGB, alpha first. The descriptor takes the number as it is, while the mention
// dialog turns it into a QColor.
constexpr quint32 kLightRed = 0xFFFFEBEE;
} // namespace

// Static because it runs while the base class is being constructed, when no member of this page
// exists yet.
Descriptor ListeDecesPage::registerList() {
    const quint32 red = Theme::darkRed.rgba();
    Descriptor d;
    d.objectName = QStringLiteral("ListeDecesPage");
    d.title = QStringLiteral("REGISTRE DES DÉCÈS");
    d.barColour = red;
    d.headingColour = kLightRed;
    d.accent = red;
    d.resetText = QStringLiteral("Réinitialiser");
    d.cardObjectName = QStringLiteral("decesBox");
    d.tableObjectName = QStringLiteral("decesTable");
    // The name and place columns are built apart since they need settings beyond what their
    // initialisers give. Their order on screen is set by d.columns below.
    Column nom{QStringLiteral("NOM & PRÉNOMS"), Cell::Name, QStringLiteral("nom")};
    nom.width = 220;
    Column lieu = memberColumn(QStringLiteral("LIEU DÉCÈS"), QStringLiteral("lieu"));
    lieu.samples = {QStringLiteral("CHU Yalgado Ouédraogo")};
    lieu.wideOnly = true;
    d.columns = {actNumberColumn(red),
                 dateColumn(QStringLiteral("DATE DÉCÈS"), QStringLiteral("date_deces")),
                 nom,
                 lieu,
                 parentsColumn(),
                 actionsColumn()};
    // "N° Acte" is the register number (id), never the server's id_sql; the place filter goes with its column.
    d.filters = {
        actNumberFilter(),
        {QStringLiteral("Nom du défunt"), QStringLiteral("filterNom"), QStringLiteral("👤"), {QStringLiteral("nom")}, 0},
        {QStringLiteral("Lieu du décès"),
         QStringLiteral("filterLieu"),
         QStringLiteral("📍"),
         {QStringLiteral("lieu")},
         0,
         true}};
    // The parents' filters come last, after the number, name and place.
    d.filters << parentFilters();
    d.actions = registerActions();
    d.listScript = QStringLiteral("get_deces.php");
    // Archive entries are listed with the others: the flag asked is always 0.
    d.listQuery = QStringLiteral("&is_archive=0");
    d.fetch.refusedWithoutMessage = QStringLiteral("Erreur serveur");
    d.fetch.httpPrefix = QStringLiteral("Erreur HTTP : ");
    d.fetch.connection = QStringLiteral("Erreur de connexion au serveur");
    // The deletion names its act through the id_deces field, which is distinct from the number
    // shown to the agent in the question.
    d.deletion.script = QStringLiteral("delete_deces.php");
    d.deletion.idField = QStringLiteral("id_deces");
    d.deletion.question = QStringLiteral("Voulez-vous vraiment supprimer l'acte N° %1 ?");
    // The screen names must match those registered with VELTARO_REGISTER_SCREEN, and "decesData"
    // is the key both screens read their row from. A mismatch would open them without their act.
    d.screens = {.print = QStringLiteral("ImprDecesPage"),
                 .edit = QStringLiteral("ModDecesPage"),
                 .rowArg = QStringLiteral("decesData"),
                 .afterEdit = Refetch::Always};
    return d;
}

MentionDialogConfig ListeDecesPage::mentionDialog() {
    MentionDialogConfig c;
    c.rules = MentionRules::deaths();
    c.title = QStringLiteral("Mentions en marge — Décès");
    c.colour = Theme::darkRed;
    // This QColor constructor ignores the alpha byte, so the fill is opaque whatever the
    // constant's first two digits.
    c.boxFill = QColor(kLightRed);
    // The death red at alpha 204 of 255.
    c.captionColour = QColor(0xB7, 0x1C, 0x1C, 204);
    c.heading = [](const QJsonObject& row) { return QStringLiteral("Défunt : ") + Json::textOr(row.value(u"nom")); };
    c.typeLabel = QStringLiteral("Type");
    c.savedColour = Theme::success;
    return c;
}

ListeDecesPage::ListeDecesPage(bool isArchive, QWidget* parent)
    : RegisterListPage(registerList(), mentionDialog(), parent), m_isArchive(isArchive) {
    // The returned task is not kept: a QCoro task starts at the call and goes on by itself after
    // its first suspension, so the constructor does not wait for the server.
    fetch();
}

VELTARO_REGISTER_SCREEN(QStringLiteral("ListeDecesPage"), [](const ScreenArgs& a) {
    return new ListeDecesPage(a.value(QStringLiteral("isArchive")).toBool());
});
