/*
 * Shows the acts in a searchable table built from a descriptor, and lets a row be corrected in the
 * screen registered for its type or deleted on the server. Construction sets the town hall
 * identifier first, from the configuration and then from the local database, and only then fetches
 * the list. Both row actions pass through the row's busy state, so one act is not corrected and
 * deleted at once. The list is fetched again after a correction closes or a deletion succeeds.
 */
#include "screens/divers/liste_actes_divers.h"

#include "machinery/screen.h"
#include "machinery/screen_factory.h"
#include "screens/certificats/certificate_frame.h"
#include "services/app_config.h"
#include "services/certificate_rules.h"
#include "services/database_helper.h"
#include "widgets/field_table.h"
#include "widgets/notices.h"
#include "widgets/theme.h"

#include <QDebug>

using CertificateRules::member;

namespace {
const QColor kDefaultNotice{0x32, 0x32, 0x32};

// Pure description, handed to the base page's constructor. narrowBelow is one more than kWideAbove
// because one bound says "above" and the other "below": a width of 900 is still narrow, 901 is the
// first wide one.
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
    // The 15 s are for a server that does not answer: a long list still arriving on a slow link is waited for.
    d.listScript = QStringLiteral("get_actes_divers.php");
    d.listTimeoutMs = 15000;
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
    // The five shares add up to 100 (15 + 15 + 20 + 35 + 15), so widening one column means taking
    // the same amount from another.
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
    // No key here: the cell shows the buttons of d.actions instead of a value from the row.
    actions.cell = Cell::Actions;
    actions.share = 15;
    d.columns = {date, numero, type, nom, actions};
    // Every signed-in user sees both actions.
    d.actions = {{kEdit, QStringLiteral("editButton"), QStringLiteral("✎"), Theme::warning.rgba()},
                 {kDelete, QStringLiteral("deleteButton"), QStringLiteral("🗑"), Theme::error.rgba()}};
    return d;
}
} // namespace

// Gives nullopt in two cases, a type with no screen name and a name the factory has not
// registered; _handleEdit() answers both with the same notice.
std::optional<QString> ListeActesDiversPage::correctionScreenFor(const QString& typeActe) {
    const QString screen = ScreenFactory::screenForType(typeActe);
    if (screen.isEmpty() || !ScreenFactory::has(screen)) return std::nullopt;
    return screen;
}

ListeActesDiversPage::ListeActesDiversPage(QWidget* parent) : RegisterListPage(actesDiversList(), parent) {
    // The list makes way for the progress indicator while an act is deleted, until it is read again.
    setLoadingWhileSending(true);
    _initSessionAndLoad();
}

QCoro::Task<void> ListeActesDiversPage::_initSessionAndLoad() {
    // A starting value, so that the fetch has an identifier even if the local database gives none.
    setMairieIdentifier(AppConfig::mairieId());
    try {
        const std::optional<Database*> db = co_await alive(DatabaseHelper::instance().database());
        if (!db) co_return;
        const QList<Row> rows = (*db)->select(QStringLiteral("SELECT * FROM mairie_config"));
        if (!rows.isEmpty()) {
            bool ok = false;
            // Text that is not a number leaves ok false, and the configured identifier stays in
            // place.
            const qint64 id = rows.first().value(QStringLiteral("mairie_id")).toLongLong(&ok);
            if (ok) setMairieIdentifier(id);
        }
    } catch (const DatabaseError& e) {
        // A database failure is only logged; the list is still fetched, with the configured
        // identifier.
        qDebug().noquote() << QStringLiteral("Erreur session SQLite : ") + e.message();
    }
    co_await fetch();
}

// Makes the descriptor's 15000 ms count silence, not total time: a list that takes 30 s but keeps
// arriving goes through, while 15 s without data ends the call.
Send::Call ListeActesDiversPage::listCall() const {
    Send::Call call = RegisterListPage::listCall();
    call.timeoutKind = TimeoutKind::Silence;
    return call;
}

RegisterList::Fetched ListeActesDiversPage::readList(const HttpResult& result, ListRows::ListAnswer answer) {
    CertificateRules::ActesList list = CertificateRules::readActesList(result, std::move(answer));
    RegisterList::Fetched f;
    f.ok = list.ok;
    f.failed = list.failed;
    if (list.ok) {
        f.rows = std::move(list.actes);
        return f;
    }
    // Only a failed read is logged, but whatever is not ok carries an error text for the page to
    // show.
    if (list.failed) qDebug().noquote() << QStringLiteral("Erreur API : ") + list.error;
    f.error = QStringLiteral("❌ Erreur : ") + list.error;
    return f;
}

void ListeActesDiversPage::onAction(const QString& action, const RowRef& ref) {
    if (action == RegisterList::kEdit) _handleEdit(ref.row);
    if (action == RegisterList::kDelete) _handleDelete(ref.row);
}

// The row is taken by value because the coroutine uses it after its first suspension, when the
// caller's RowRef may be gone.
QCoro::Task<void> ListeActesDiversPage::_handleEdit(QJsonObject row) {
    const std::optional<QString> screen = correctionScreenFor(member(row, QStringLiteral("type_acte")));
    if (!screen) {
        Notices::show(this, QStringLiteral("Module de modification non trouvé"), kDefaultNotice, 4000);
        co_return;
    }
    // The act stays busy until its correction is gone, which is after its pending update when it was left.
    if (isRowBusy(row)) co_return;
    // Obtained once, before the wait, so the same callback sets the mark and clears it when the
    // correction closes.
    const std::function<void(bool)> correcting = rowMarks(row);
    correcting(true);
    ScreenArgs args;
    args.insert(QStringLiteral("acteData"), row);
    const auto opened = co_await openScreen(*screen, args);
    if (!opened) co_return;
    // Released before the fetch, so the act is no longer held by a correction that has ended.
    correcting(false);
    // Whatever the screen hands back, the list is read again.
    co_await fetch();
}

QCoro::Task<void> ListeActesDiversPage::_handleDelete(QJsonObject row) {
    // One deletion per act: a second press while one is under way sends nothing.
    if (isRowBusy(row)) co_return;
    const QString question = QStringLiteral("Voulez-vous vraiment supprimer définitivement l'acte de ") +
                             member(row, QStringLiteral("nom_complet")) +
                             QStringLiteral(" ?\n\nCette action est irréversible.");
    // Taken before the question opens: events keep running while it is shown, and the page can be
    // destroyed meanwhile. this-> is needed because the local variable hides the method of the
    // same name.
    const std::function<bool()> lives = this->lives();
    const bool confirmed = FormKit::confirmDeletion(this, question);
    // lives() must come first, as isRowBusy() touches the page. The busy state is asked again
    // because it may have changed while the question was open.
    if (!lives() || !confirmed || isRowBusy(row)) co_return;
    Send::Request<CertificateRules::Outcome> request;
    request.script = QStringLiteral("delete_acte_divers.php");
    request.method = Send::Method::Form;
    request.body.append({QStringLiteral("id_acte"), member(row, QStringLiteral("id_acte"))});
    request.timeoutMs = 10000;
    // Neither this callback nor the notice captures the page, so both can run after it has been
    // left.
    request.read = [](const HttpResult& answer) {
        return CertificateRules::readAnswer(answer, QStringLiteral("Erreur lors de la suppression"));
    };
    request.notice = [](const CertificateRules::Outcome& o) -> std::optional<Notice> {
        if (o.ok()) return Notice{QStringLiteral("✅ Acte supprimé avec succès"), Theme::warning, 4000};
        return Notice{QStringLiteral("❌ Erreur : ") + o.error, Theme::error};
    };
    // A list left meanwhile reads nothing more: it goes once its outcome is shown.
    const std::optional<CertificateRules::Outcome> deleted = co_await sendOnRow(row, request);
    // A refused deletion leaves the rows as they are; an empty result means there is no outcome to
    // act on.
    if (deleted && deleted->ok()) co_await fetch();
}

// The name is the key by which the screen is opened; it needs no arguments.
VELTARO_REGISTER_SCREEN(QStringLiteral("ListeActesDiversPage"),
                        [](const ScreenArgs&) { return new ListeActesDiversPage(); });
