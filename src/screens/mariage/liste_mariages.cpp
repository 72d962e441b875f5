/*
 * Sets up the marriage register almost wholly as data: registerList() describes the columns,
 * filters, actions, scripts and linked screens, and mentionDialog() describes the dialog for
 * marginal mentions. The constructor passes both results to the base page and then starts the
 * first fetch. Row keys tie the parts together: epoux_nom_prenoms, for one, feeds a column, a
 * filter and the dialog's heading, so renaming it means changing all three.
 */
#include "screens/mariage/liste_mariages.h"

#include "machinery/screen_factory.h"
#include "services/json_read.h"
#include "services/marriage_rules.h"
#include "widgets/theme.h"

using namespace RegisterList;

namespace {
// Both colours are written alpha first: the leading FF makes them opaque.
constexpr quint32 kTeal = 0xFF00897B;
constexpr quint32 kPaleRed = 0xFFFFEBEE;
} // namespace

// Static because the constructor needs the result as an argument for its base class, before any
// member of the page exists.
Descriptor ListeMariagesPage::registerList() {
    Descriptor d;
    d.objectName = QStringLiteral("ListeMariagesPage");
    d.title = QStringLiteral("REGISTRE DES MARIAGES");
    d.barColour = Theme::darkRed.rgba();
    d.headingColour = kPaleRed;
    d.accent = Theme::darkRed.rgba();
    d.cardObjectName = QStringLiteral("mariagesBox");
    d.tableObjectName = QStringLiteral("mariagesTable");
    d.idWholeNumber = true;
    // Only the gap between columns follows the width: every column stays.
    d.narrowBelow = 1100;
    d.gapWide = 40;
    d.gapNarrow = 20;
    d.headingHeight = 50;
    d.rowHeight = 65;
    Column epoux{QStringLiteral("ÉPOUX"), Cell::NameKeepCase, QStringLiteral("epoux_nom_prenoms")};
    epoux.width = 180;
    Column epouse{QStringLiteral("ÉPOUSE"), Cell::NameKeepCase, QStringLiteral("epouse_nom_prenoms")};
    epouse.width = 180;
    Column regime{QStringLiteral("RÉGIME")};
    regime.key = QStringLiteral("regime");
    regime.small = true;
    regime.colour = kTeal;
    // The samples come from the same list as the filter's choices below, so a regime added to the
    // rules reaches both the column and the filter.
    regime.samples = MarriageRules::regimes();
    d.columns = {actNumberColumn(Theme::info.rgba()),
                 dateColumn(QStringLiteral("DATE"), QStringLiteral("date")),
                 epoux,
                 epouse,
                 regime,
                 actionsColumn()};

    Filter regimes{QStringLiteral("Régime matrimonial"),
                   QStringLiteral("filterRegime"),
                   QStringLiteral("⚭"),
                   {QStringLiteral("regime")},
                   1};
    regimes.match = Match::Exact;
    // Must stay the same text as the value of the first choice on the next line; "Tous les
    // régimes" is only its label.
    regimes.allValue = QStringLiteral("Tous");
    regimes.choices = {{QStringLiteral("Tous les régimes"), QStringLiteral("Tous")}};
    // Each regime serves as both label and value. With the exact match, rewording one in the rules
    // means that rows stored under the old wording no longer match it.
    for (const QString& r : MarriageRules::regimes())
        regimes.choices.append({r, r});
    // The regime filter is copied into the list here, so its choices must be complete by this
    // line.
    d.filters = {actNumberFilter(),
                 {QStringLiteral("Nom Époux"),
                  QStringLiteral("filterEpoux"),
                  QStringLiteral("♂"),
                  {QStringLiteral("epoux_nom_prenoms")},
                  0},
                 {QStringLiteral("Nom Épouse"),
                  QStringLiteral("filterEpouse"),
                  QStringLiteral("♀"),
                  {QStringLiteral("epouse_nom_prenoms")},
                  0},
                 regimes};
    d.actions = registerActions();
    d.listScript = QStringLiteral("get_liste_mariages.php");
    d.deletion.script = QStringLiteral("delete_mariage.php");
    // The same key name as rowIdCopy below.
    d.deletion.idField = QStringLiteral("id_mariage");
    d.deletion.question = QStringLiteral("Voulez-vous vraiment supprimer cet acte de mariage ?");
    // The consultation gets the row with id_mariage (its id_sql); the correction only the whole-number id.
    d.screens = {.print = QStringLiteral("ImprMariagePage"),
                 .edit = QStringLiteral("ModMariagePage"),
                 .rowArg = QStringLiteral("mariageData"),
                 .rowIdCopy = QStringLiteral("id_mariage"),
                 .editIdArg = QStringLiteral("mariageId"),
                 .afterEdit = Refetch::WhenSaved};
    return d;
}

MentionDialogConfig ListeMariagesPage::mentionDialog() {
    MentionDialogConfig c;
    c.rules = MentionRules::marriages();
    // Worked out from the row it is given and capturing nothing, so it can outlive this function.
    // Spouses A and B give "Mariage : A & B".
    c.heading = [](const QJsonObject& row) {
        return QStringLiteral("Mariage : ") + Json::textOr(row.value(u"epoux_nom_prenoms")) + QStringLiteral(" & ") +
               Json::textOr(row.value(u"epouse_nom_prenoms"));
    };
    c.historyCaption = QStringLiteral("Historique :");
    c.addCaption = QStringLiteral("Nouvelle mention :");
    c.typeLabel = QStringLiteral("Type");
    c.detailLabel = QStringLiteral("Contenu légal");
    c.detailHint = QString();
    c.saveText = QStringLiteral("AJOUTER");
    return c;
}

// The fetch waits for the body because the base page must first be built from the two
// descriptions. The returned task is dropped on purpose: a QCoro task starts at once and runs on
// without its handle.
ListeMariagesPage::ListeMariagesPage(QWidget* parent) : RegisterListPage(registerList(), mentionDialog(), parent) {
    fetch();
}

// The arguments are ignored, since the list needs none to open.
VELTARO_REGISTER_SCREEN(QStringLiteral("ListeMariagesPage"), [](const ScreenArgs&) { return new ListeMariagesPage; });
