/*
 * Describes the birth register to the shared list page: its columns, filters, row actions, scripts
 * and the screens a row opens. Fetching and display stay in the base; the two overrides here call
 * it and only add log lines. The constructor passes the description and the mention dialog's
 * settings to the base, then starts the first fetch.
 */
#include "screens/naissance/liste_naissances.h"

#include "machinery/screen_factory.h"
#include "services/json_read.h"
#include "widgets/theme.h"

#include <QDebug>

using namespace RegisterList;

// Static because its result is an argument of the base constructor: it runs before any part of the
// page exists and can read no member.
Descriptor ListeNaissancesPage::registerList() {
    Descriptor d;
    d.objectName = QStringLiteral("ListeNaissancesPage");
    d.title = QStringLiteral("REGISTRE DES NAISSANCES");
    d.barColour = Theme::primary.rgba();
    d.headingColour = 0xFFE8F5E9;
    d.accent = Theme::primary.rgba();
    d.cardObjectName = QStringLiteral("naissancesBox");
    d.tableObjectName = QStringLiteral("naissancesTable");
    d.narrowBelow = 1100;
    d.gapWide = 40;
    d.gapNarrow = 20;
    d.headingHeight = 50;
    d.rowHeight = 60;
    Column nom{QStringLiteral("NOM & PRÉNOMS"), Cell::Name, QStringLiteral("nom")};
    nom.width = 220;
    Column centre = memberColumn(QStringLiteral("CENTRE"), QStringLiteral("centre"));
    centre.samples = {QStringLiteral("Centre de Koudougou")};
    centre.wideOnly = true;
    d.columns = {actNumberColumn(Theme::info.rgba()),
                 dateColumn(QStringLiteral("DATE DE NAISSANCE"), QStringLiteral("date")),
                 nom,
                 centre,
                 parentsColumn(),
                 actionsColumn()};
    // The child filter is given both "nom" and "prenoms", while the name column is built on "nom"
    // alone. Each key must match a field of the rows.
    d.filters = {actNumberFilter(),
                 {QStringLiteral("Nom Enfant"),
                  QStringLiteral("filterNom"),
                  QStringLiteral("👶"),
                  {QStringLiteral("nom"), QStringLiteral("prenoms")},
                  0},
                 {QStringLiteral("Centre"),
                  QStringLiteral("filterCentre"),
                  QStringLiteral("🏥"),
                  {QStringLiteral("centre")},
                  0,
                  true}};
    // Appended last, so the parents' filters follow the number, child and centre ones.
    d.filters << parentFilters();
    d.actions = registerActions();
    d.listScript = QStringLiteral("get_naissance.php");
    d.deletion.script = QStringLiteral("delete_naissance.php");
    d.deletion.idField = QStringLiteral("id_naissance");
    d.deletion.question = QStringLiteral("Voulez-vous vraiment supprimer l'acte N° %1 ?");
    // The row travels under "naissanceData", the key that both named screens read when they are
    // created; under another key they would get an empty object and have no act to load. WhenSaved
    // goes with the correction screen's save, whose result is true only after an accepted update.
    d.screens = {.print = QStringLiteral("ImprNaissancePage"),
                 .edit = QStringLiteral("ModNaissancePage"),
                 .rowArg = QStringLiteral("naissanceData"),
                 .afterEdit = Refetch::WhenSaved};
    return d;
}

MentionDialogConfig ListeNaissancesPage::mentionDialog() {
    MentionDialogConfig c;
    c.rules = MentionRules::births();
    // The heading is worked out for the row passed in: a row whose "nom" is "KABORE Awa" gives
    // "Acte de : KABORE Awa".
    c.heading = [](const QJsonObject& row) { return QStringLiteral("Acte de : ") + Json::textOr(row.value(u"nom")); };
    return c;
}

ListeNaissancesPage::ListeNaissancesPage(QWidget* parent) : RegisterListPage(registerList(), mentionDialog(), parent) {
    // Started here and not in the base constructor, where virtual calls would still reach the
    // base's listCall and readList instead of the overrides below.
    fetch();
}

Send::Call ListeNaissancesPage::listCall() const {
    const Send::Call call = RegisterListPage::listCall();
    qDebug().noquote() << QStringLiteral("Tentative de connexion à : ") + Send::address(call);
    return call;
}

Fetched ListeNaissancesPage::readList(const HttpResult& result, ListRows::ListAnswer answer) {
    // The answer is moved into the base's reading and must not be used after this line.
    Fetched f = RegisterListPage::readList(result, std::move(answer));
    // Counts the rows of this answer; a failed read logs nothing here and is returned unchanged.
    if (f.ok) qDebug().noquote() << QStringLiteral("Succès : %1 actes récupérés.").arg(f.rows.size());
    return f;
}

VELTARO_REGISTER_SCREEN(QStringLiteral("ListeNaissancesPage"),
                        [](const ScreenArgs&) { return new ListeNaissancesPage; });
