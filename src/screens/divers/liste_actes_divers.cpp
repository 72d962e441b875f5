#include "screens/divers/liste_actes_divers.h"

#include "services/app_config.h"
#include "services/certificate_rules.h"
#include "services/database_helper.h"
#include "widgets/certificate_frame.h"
#include "widgets/form_kit.h"
#include "widgets/notices.h"
#include "widgets/screen_factory.h"
#include "widgets/theme.h"

#include <QDebug>
#include <QPointer>

using CertificateRules::member;

namespace {
const QColor kDefaultNotice{0x32, 0x32, 0x32};
const QString kEdit = QStringLiteral("Modifier");
const QString kDelete = QStringLiteral("Supprimer");

RegisterList::Descriptor actesDiversList() {
    using namespace RegisterList;
    Descriptor d;
    d.objectName = QStringLiteral("ListeActesDiversPage");
    d.title = QStringLiteral("LISTE DES ACTES DIVERS ÉTABLIS");
    d.barColour = Theme::primary.rgba();
    d.headingColour = 0xFFE8F5E9;
    d.accent = Theme::primary.rgba();
    d.searchBar = true;
    d.searchHint = QStringLiteral("Rechercher par nom, numéro ou type...");
    d.filters = {CertificateRules::actesSearch()};
    d.idKey = QStringLiteral("id_acte");
    d.emptyText = QStringLiteral("Aucun acte trouvé dans la base.");
    d.cardObjectName = QStringLiteral("actesCard");
    d.tableObjectName = QStringLiteral("actesTable");
    d.whiteCard = true;
    // Wide above 900 px.
    d.narrowBelow = Certificate::kWideAbove + 1;
    d.gapWide = d.gapNarrow = 0;
    d.tableMinWide = 1120;
    d.tableMinNarrow = 900;
    d.maxBodyWidth = 1200;
    d.sideMarginWide = 30;
    d.sideMarginNarrow = 15;
    d.topMargin = 20;
    d.headingHeight = 44;
    d.rowHeight = 44;
    Column date{QStringLiteral("DATE")};
    date.key = QStringLiteral("date_delivrance");
    date.share = 15;
    Column numero{QStringLiteral("N° ACTE")};
    numero.key = QStringLiteral("numero_identifiant");
    numero.bold = true;
    numero.colour = Theme::info.rgba();
    numero.share = 15;
    Column type{QStringLiteral("TYPE D'ACTE")};
    type.key = QStringLiteral("type_acte");
    type.share = 20;
    Column nom{QStringLiteral("BÉNÉFICIAIRE")};
    nom.key = QStringLiteral("nom_complet");
    nom.upper = true;
    nom.share = 35;
    Column actions{QStringLiteral("ACTIONS")};
    actions.cell = Cell::Actions;
    actions.share = 15;
    d.columns = {date, numero, type, nom, actions};
    // Every signed-in user sees both actions.
    d.actions = {{kEdit, QStringLiteral("editButton"), QStringLiteral("✎"), Theme::warning.rgba()},
                 {kDelete, QStringLiteral("deleteButton"), QStringLiteral("🗑"), Theme::error.rgba()}};
    return d;
}
} // namespace

std::optional<QString> ListeActesDiversPage::correctionScreenFor(const QString& typeActe) {
    const QString screen = ScreenFactory::screenForType(typeActe);
    if (screen.isEmpty() || !ScreenFactory::has(screen)) return std::nullopt;
    return screen;
}

ListeActesDiversPage::ListeActesDiversPage(QWidget* parent) : RegisterListPage(actesDiversList(), parent) {
    _initSessionAndLoad();
}

QCoro::Task<void> ListeActesDiversPage::_initSessionAndLoad() {
    QPointer<ListeActesDiversPage> self(this);
    setMairieIdentifier(AppConfig::mairieId());
    try {
        Database* db = co_await DatabaseHelper::instance().database();
        if (!self) co_return;
        const QList<Row> rows = db->select(QStringLiteral("SELECT * FROM mairie_config"));
        if (!rows.isEmpty()) {
            bool ok = false;
            const qint64 id = rows.first().value(QStringLiteral("mairie_id")).toLongLong(&ok);
            if (ok) setMairieIdentifier(id);
        }
    } catch (const DatabaseError& e) {
        qDebug().noquote() << QStringLiteral("Erreur session SQLite : ") + e.message();
    }
    if (!self) co_return;
    co_await fetch();
    if (!self) co_return;
    setBusy(false); // the opening's own share of the loading flag
}

QCoro::Task<HttpResult> ListeActesDiversPage::requestList(AbortHandle abort) {
    const QString url =
        Api::url(QStringLiteral("get_actes_divers.php?mairie_id=") + QString::number(mairieIdentifier()));
    // The 15 s are for a server that does not answer: a long list still arriving on a slow link is waited for.
    co_return co_await Api::get(url, 15000, abort, TimeoutKind::Silence);
}

RegisterList::Fetched ListeActesDiversPage::readList(const HttpResult& result) {
    CertificateRules::ActesList list = CertificateRules::readActesList(result);
    RegisterList::Fetched f;
    f.ok = list.ok;
    f.failed = list.failed;
    if (list.ok) {
        f.rows = std::move(list.actes);
        return f;
    }
    if (list.failed) qDebug().noquote() << QStringLiteral("Erreur API : ") + list.error;
    f.error = QStringLiteral("❌ Erreur : ") + list.error;
    return f;
}

void ListeActesDiversPage::onAction(const QString& action, const RowRef& ref) {
    if (action == kEdit) _handleEdit(ref.row);
    if (action == kDelete) _handleDelete(ref.row);
}

QCoro::Task<void> ListeActesDiversPage::_handleEdit(QJsonObject row) {
    const std::optional<QString> screen = correctionScreenFor(member(row, QStringLiteral("type_acte")));
    if (!screen) {
        Notices::show(this, QStringLiteral("Module de modification non trouvé"), kDefaultNotice, 4000);
        co_return;
    }
    // The act stays busy until its correction is gone, which is after its pending update when it was left.
    std::optional<RowRequest> correcting = beginRowRequest(row, std::nullopt);
    if (!correcting) co_return;
    QPointer<ListeActesDiversPage> self(this);
    ScreenArgs args;
    args.insert(QStringLiteral("acteData"), row);
    co_await openScreen(*screen, args);
    if (!self) co_return;
    correcting->end();
    // Whatever the screen hands back, the list is read again.
    if (!Pending::left(this)) co_await fetch();
}

QCoro::Task<void> ListeActesDiversPage::_handleDelete(QJsonObject row) {
    // One deletion per act: a second press while one is under way sends nothing.
    if (isRowBusy(row)) co_return;
    const QString question = QStringLiteral("Voulez-vous vraiment supprimer définitivement l'acte de ") +
                             member(row, QStringLiteral("nom_complet")) +
                             QStringLiteral(" ?\n\nCette action est irréversible.");
    QPointer<ListeActesDiversPage> self(this);
    const bool confirmed = FormKit::confirmDeletion(this, question);
    if (!self || !confirmed) co_return;
    std::optional<RowRequest> request = beginRowRequest(row, Pending::Kind::Outcome);
    if (!request) co_return;
    setBusy(true);
    Fields body;
    body.append({QStringLiteral("id_acte"), member(row, QStringLiteral("id_acte"))});
    const HttpResult r = co_await Api::postForm(Api::url(QStringLiteral("delete_acte_divers.php")), body, 10000);
    if (!self) co_return;
    const CertificateRules::Outcome o =
        CertificateRules::readAnswer(r, QStringLiteral("Erreur lors de la suppression"));
    if (o.ok())
        Notices::show(this, QStringLiteral("✅ Acte supprimé avec succès"), Theme::warning, 4000);
    else
        Notices::error(this, o.error);
    // A list left meanwhile reads nothing more: it goes once its outcomes are shown.
    const bool reload = o.ok() && !Pending::left(this);
    request->end();
    if (!self) co_return;
    if (reload) {
        co_await fetch();
        if (!self) co_return;
    }
    setBusy(false);
}

VELTARO_REGISTER_SCREEN(QStringLiteral("ListeActesDiversPage"),
                        [](const ScreenArgs&) { return new ListeActesDiversPage(); });
