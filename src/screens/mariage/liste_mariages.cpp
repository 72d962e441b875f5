#include "screens/mariage/liste_mariages.h"

#include "services/json_read.h"
#include "services/marriage_rules.h"
#include "widgets/screen_factory.h"
#include "widgets/theme.h"

#include <QPointer>

using namespace RegisterList;

namespace {
constexpr quint32 kTeal = 0xFF00897B;
constexpr quint32 kPaleRed = 0xFFFFEBEE;
} // namespace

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
    Column id{QStringLiteral("N° ACTE")};
    id.key = QStringLiteral("id");
    id.fallback = QStringLiteral("N/A");
    id.bold = true;
    id.colour = Theme::info.rgba();
    Column date{QStringLiteral("DATE")};
    date.key = QStringLiteral("date");
    date.fallback = QStringLiteral("N/A");
    Column epoux{QStringLiteral("ÉPOUX"), Cell::NameKeepCase, QStringLiteral("epoux_nom_prenoms")};
    epoux.width = 180;
    Column epouse{QStringLiteral("ÉPOUSE"), Cell::NameKeepCase, QStringLiteral("epouse_nom_prenoms")};
    epouse.width = 180;
    Column regime{QStringLiteral("RÉGIME")};
    regime.key = QStringLiteral("regime");
    regime.small = true;
    regime.colour = kTeal;
    Column actions{QStringLiteral("ACTIONS"), Cell::Actions};
    actions.width = 4 * 36;
    d.columns = {id, date, epoux, epouse, regime, actions};

    Filter regimes{QStringLiteral("Régime matrimonial"),
                   QStringLiteral("filterRegime"),
                   QStringLiteral("⚭"),
                   {QStringLiteral("regime")},
                   1};
    regimes.match = Match::Exact;
    regimes.allValue = QStringLiteral("Tous");
    regimes.choices = {{QStringLiteral("Tous les régimes"), QStringLiteral("Tous")}};
    for (const QString& r : MarriageRules::regimes())
        regimes.choices.append({r, r});
    d.filters = {
        {QStringLiteral("N° Acte"), QStringLiteral("filterId"), QStringLiteral("#"), {QStringLiteral("id")}, 0},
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
    d.deletion.idField = QStringLiteral("id_mariage");
    d.deletion.question = QStringLiteral("Voulez-vous vraiment supprimer cet acte de mariage ?");
    return d;
}

MentionDialogConfig ListeMariagesPage::mentionDialog() {
    MentionDialogConfig c;
    c.rules = MentionRules::marriages();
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

QJsonObject ListeMariagesPage::mariageData(const QJsonObject& row) {
    QJsonObject data = row;
    data.insert(QStringLiteral("id_mariage"), row.value(u"id_sql"));
    return data;
}

ListeMariagesPage::ListeMariagesPage(QWidget* parent) : RegisterListPage(registerList(), parent) {
    fetchAtOpening();
}

void ListeMariagesPage::onAction(const QString& action, const RowRef& row) {
    if (action == kPrint) _handlePrint(row.row);
    if (action == kEdit) _handleEdit(row.row);
    if (action == kMention) _openMentionDialog(row);
    if (action == kDelete) _confirmDelete(row.row);
}

QCoro::Task<void> ListeMariagesPage::_handlePrint(QJsonObject row) {
    ScreenArgs args;
    args.insert(QStringLiteral("mariageData"), mariageData(row));
    co_await openScreen(QStringLiteral("ImprMariagePage"), args);
}

QCoro::Task<void> ListeMariagesPage::_handleEdit(QJsonObject row) {
    // A row without a usable id is not corrected: the red notice says why.
    const QString id = serverIdOf(row);
    if (id.isEmpty()) co_return;
    QPointer<ListeMariagesPage> self(this);
    ScreenArgs args;
    args.insert(QStringLiteral("mariageId"), id.toLongLong());
    const std::optional<QVariant> result = co_await openScreen(QStringLiteral("ModMariagePage"), args);
    if (!self) co_return;
    // Only a correction closed after a successful save hands back true.
    if (result && result->typeId() == QMetaType::Bool && result->toBool()) co_await fetch();
}

MentionDialog* ListeMariagesPage::_openMentionDialog(const RowRef& row) {
    return MentionDialog::open(this, mentionDialog(), row);
}

VELTARO_REGISTER_SCREEN(QStringLiteral("ListeMariagesPage"), [](const ScreenArgs&) { return new ListeMariagesPage; });
