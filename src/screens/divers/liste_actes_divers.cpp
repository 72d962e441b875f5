#include "screens/divers/liste_actes_divers.h"

#include "screens/certificats/mod_celibat.h"
#include "screens/certificats/mod_non_divorce.h"
#include "screens/certificats/mod_non_inscription.h"
#include "screens/certificats/mod_non_remariage.h"
#include "services/app_config.h"
#include "services/certificate_rules.h"
#include "services/database_helper.h"
#include "services/json_read.h"
#include "widgets/app_bar.h"
#include "widgets/certificate_frame.h"
#include "widgets/form_kit.h"
#include "widgets/navigator.h"
#include "widgets/notices.h"
#include "widgets/screen_factory.h"
#include "widgets/theme.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

using CertificateRules::member;

namespace {
// The correction screen of each act type: one row per screen, the codes compared exactly.
struct CorrectionRoute {
    QStringList types;
    ListeActesDiversPage::CorrectionMaker make;
};
const QList<CorrectionRoute>& correctionRoutes() {
    static const QList<CorrectionRoute> routes{
        {{QStringLiteral("CELIBAT")}, [](const QJsonObject& row) { return new ModCelibatPage(row); }},
        {{QStringLiteral("NON_REMARIAGE")}, [](const QJsonObject& row) { return new ModNonRemariagePage(row); }},
        {{QStringLiteral("NON_DIVORCE")}, [](const QJsonObject& row) { return new ModNonDivorcePage(row); }},
        {{QStringLiteral("NON_INSCRIPTION"), QStringLiteral("NON_INS_NAISSANCE"), QStringLiteral("NON_INS_DECES")},
         [](const QJsonObject& row) { return new ModNonInscriptionPage(row); }},
    };
    return routes;
}

const QColor kDefaultNotice{0x32, 0x32, 0x32};
constexpr int kTableMinWide = 1120;
constexpr int kTableMinNarrow = 900;
const QStringList kHeadings{QStringLiteral("DATE"), QStringLiteral("N° ACTE"), QStringLiteral("TYPE D'ACTE"),
                            QStringLiteral("BÉNÉFICIAIRE"), QStringLiteral("ACTIONS")};
const int kColumnShares[] = {15, 15, 20, 35, 15};

enum CardPage { LoadingPage, EmptyPage, TablePage };
} // namespace

ListeActesDiversPage::CorrectionMaker ListeActesDiversPage::correctionScreenFor(const QString& typeActe) {
    for (const CorrectionRoute& r : correctionRoutes())
        if (r.types.contains(typeActe)) return r.make;
    return {};
}

ListeActesDiversPage::ListeActesDiversPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ListeActesDiversPage"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#ListeActesDiversPage{background:#F5F5F5;}"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const AppBar bar = makeAppBar(this, QStringLiteral("LISTE DES ACTES DIVERS ÉTABLIS"), Theme::primary);
    auto* refresh = new QToolButton(bar.bar);
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setText(QStringLiteral("⟳"));
    refresh->setToolTip(QStringLiteral("Actualiser"));
    connect(refresh, &QToolButton::clicked, this, [this] { _fetchActesFromServer(); });
    bar.actions->addWidget(refresh);
    outer->addWidget(bar.bar);

    auto* centre = new QHBoxLayout;
    outer->addLayout(centre, 1);
    m_column = new QWidget(this);
    m_column->setMaximumWidth(1200);
    centre->addWidget(m_column, 1);
    auto* col = new QVBoxLayout(m_column);

    m_searchBox = new QWidget(m_column);
    m_searchBox->setObjectName(QStringLiteral("searchBar"));
    m_searchBox->setAttribute(Qt::WA_StyledBackground, true);
    m_searchBox->setStyleSheet(QStringLiteral("#searchBar{background:white;border-radius:30px;}"));
    auto* searchLayout = new QHBoxLayout(m_searchBox);
    searchLayout->setContentsMargins(20, 15, 20, 15);
    m_search = new QLineEdit(m_searchBox);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(QStringLiteral("Rechercher par nom, numéro ou type..."));
    m_search->setStyleSheet(QStringLiteral("QLineEdit{border:none;background:transparent;}"));
    m_search->addAction(FormKit::glyphIcon(QStringLiteral("🔍"), Theme::primary), QLineEdit::LeadingPosition);
    searchLayout->addWidget(m_search);
    col->addWidget(m_searchBox, 0, Qt::AlignHCenter);
    col->addSpacing(20);

    m_card = new QStackedWidget(m_column);
    m_card->setObjectName(QStringLiteral("actesCard"));
    m_card->setAttribute(Qt::WA_StyledBackground, true);
    m_card->setStyleSheet(QStringLiteral("#actesCard{background:white;border-radius:10px;}"));
    m_card->addWidget(Certificate::loadingPage(m_card));
    m_empty = new QLabel(m_card);
    m_empty->setObjectName(QStringLiteral("emptyText"));
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignCenter);
    m_card->addWidget(m_empty);
    m_table = new QTableWidget(0, int(kHeadings.size()), m_card);
    m_table->setObjectName(QStringLiteral("actesTable"));
    m_table->setHorizontalHeaderLabels(kHeadings);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->verticalHeader()->hide();
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section{background:#E8F5E9;color:black;font-weight:bold;padding:8px;}"));
    m_card->addWidget(m_table);
    col->addWidget(m_card, 1);

    connect(m_search, &QLineEdit::textChanged, this, [this] { _filterActes(); });
    m_busy = 1; // the screen opens loading
    applyWidth();
    redraw();
    _initSessionAndLoad();
}

QCoro::Task<void> ListeActesDiversPage::_initSessionAndLoad() {
    QPointer<ListeActesDiversPage> self(this);
    m_mairieId = AppConfig::mairieId();
    try {
        Database* db = co_await DatabaseHelper::instance().database();
        if (!self) co_return;
        const QList<Row> rows = db->select(QStringLiteral("SELECT * FROM mairie_config"));
        if (!rows.isEmpty()) {
            bool ok = false;
            const qint64 id = rows.first().value(QStringLiteral("mairie_id")).toLongLong(&ok);
            if (ok) m_mairieId = id;
        }
    } catch (const DatabaseError& e) {
        qDebug().noquote() << QStringLiteral("Erreur session SQLite : ") + e.message();
    }
    if (!self) co_return;
    co_await _fetchActesFromServer();
    if (!self) co_return;
    setBusy(false); // the opening's own share of the loading flag
}

QCoro::Task<void> ListeActesDiversPage::_fetchActesFromServer() {
    QPointer<ListeActesDiversPage> self(this);
    const int generation = ++m_fetchGeneration;
    setBusy(true);
    const HttpResult r = co_await Api::get(
        Api::url(QStringLiteral("get_actes_divers.php?mairie_id=") + QString::number(m_mairieId)), 15000);
    if (!self) co_return;
    // A later load has been asked for: its answer is the one that counts.
    if (generation == m_fetchGeneration) {
        const CertificateRules::ActesList list = CertificateRules::readActesList(r);
        if (list.ok) {
            m_all = list.actes;
            m_loadError.clear();
            _filterActes();
        } else {
            if (list.failed) qDebug().noquote() << QStringLiteral("Erreur API : ") + list.error;
            m_loadError = QStringLiteral("❌ Erreur : ") + list.error;
            Notices::show(this, m_loadError, Theme::error);
        }
    }
    setBusy(false);
}

void ListeActesDiversPage::_filterActes() {
    m_shown = CertificateRules::filterActes(m_all, m_search->text());
    fillTable();
    redraw();
}

QCoro::Task<void> ListeActesDiversPage::_handleEdit(QJsonObject row) {
    const CorrectionMaker make = correctionScreenFor(member(row, QStringLiteral("type_acte")));
    if (!make || !Navigator::instance()) {
        Notices::show(this, QStringLiteral("Module de modification non trouvé"), kDefaultNotice, 4000);
        co_return;
    }
    QPointer<ListeActesDiversPage> self(this);
    co_await Navigator::instance()->push(make(row));
    if (!self) co_return;
    co_await _fetchActesFromServer();
}

QCoro::Task<void> ListeActesDiversPage::_handleDelete(QJsonObject row) {
    const QString question = QStringLiteral("Voulez-vous vraiment supprimer définitivement l'acte de ") +
                             member(row, QStringLiteral("nom_complet")) +
                             QStringLiteral(" ?\n\nCette action est irréversible.");
    QPointer<ListeActesDiversPage> self(this);
    const bool confirmed = Certificate::confirmDeletion(this, question);
    if (!self || !confirmed) co_return;
    setBusy(true);
    Fields body;
    body.append({QStringLiteral("id_acte"), member(row, QStringLiteral("id_acte"))});
    const HttpResult r = co_await Api::postForm(Api::url(QStringLiteral("delete_acte_divers.php")), body, 10000);
    if (!self) co_return;
    const CertificateRules::Outcome o =
        CertificateRules::readAnswer(r, QStringLiteral("Erreur lors de la suppression"));
    if (o.ok()) {
        Notices::show(this, QStringLiteral("✅ Acte supprimé avec succès"), Theme::warning, 4000);
        co_await _fetchActesFromServer();
        if (!self) co_return;
    } else {
        Notices::error(this, o.error);
    }
    setBusy(false);
}

void ListeActesDiversPage::setBusy(bool busy) {
    m_busy = qMax(0, m_busy + (busy ? 1 : -1));
    redraw();
}

void ListeActesDiversPage::redraw() {
    if (m_busy > 0) {
        m_card->setCurrentIndex(LoadingPage);
        return;
    }
    if (!m_shown.isEmpty()) {
        m_card->setCurrentIndex(TablePage);
        return;
    }
    // A failed load is said so rather than taken for an empty register.
    const bool failed = !m_loadError.isEmpty() && m_all.isEmpty();
    m_empty->setText(failed ? m_loadError : QStringLiteral("Aucun acte trouvé dans la base."));
    m_empty->setStyleSheet(failed ? QStringLiteral("QLabel{color:%1;font-weight:bold;}").arg(Theme::error.name())
                                  : QStringLiteral("QLabel{color:#757575;}"));
    m_card->setCurrentIndex(EmptyPage);
}

void ListeActesDiversPage::fillTable() {
    m_table->setRowCount(0);
    m_table->setRowCount(int(m_shown.size()));
    for (int i = 0; i < m_shown.size(); ++i) {
        const QJsonObject& acte = m_shown.at(i);
        m_table->setItem(i, 0, new QTableWidgetItem(member(acte, QStringLiteral("date_delivrance"))));
        auto* numero = new QTableWidgetItem(member(acte, QStringLiteral("numero_identifiant")));
        QFont bold = numero->font();
        bold.setBold(true);
        numero->setFont(bold);
        numero->setForeground(Theme::info);
        m_table->setItem(i, 1, numero);
        m_table->setItem(i, 2, new QTableWidgetItem(member(acte, QStringLiteral("type_acte"))));
        m_table->setItem(i, 3, new QTableWidgetItem(member(acte, QStringLiteral("nom_complet")).toUpper()));

        auto* actions = new QWidget(m_table);
        auto* h = new QHBoxLayout(actions);
        h->setContentsMargins(4, 0, 4, 0);
        auto* edit = new QToolButton(actions);
        edit->setObjectName(QStringLiteral("editButton"));
        edit->setIcon(FormKit::glyphIcon(QStringLiteral("✎"), Theme::warning, 20));
        edit->setToolTip(QStringLiteral("Modifier"));
        // Queued: a reload may replace the row's buttons while the handler runs.
        connect(
            edit, &QToolButton::clicked, this, [this, acte] { _handleEdit(acte); }, Qt::QueuedConnection);
        auto* del = new QToolButton(actions);
        del->setObjectName(QStringLiteral("deleteButton"));
        del->setIcon(FormKit::glyphIcon(QStringLiteral("🗑"), Theme::error, 20));
        del->setToolTip(QStringLiteral("Supprimer"));
        connect(
            del, &QToolButton::clicked, this, [this, acte] { _handleDelete(acte); }, Qt::QueuedConnection);
        h->addWidget(edit);
        h->addWidget(del);
        h->addStretch();
        m_table->setCellWidget(i, 4, actions);
    }
}

void ListeActesDiversPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    applyWidth();
}

void ListeActesDiversPage::applyWidth() {
    m_wide = width() > Certificate::kWideAbove;
    const int side = m_wide ? 30 : 15;
    m_column->layout()->setContentsMargins(side, 20, side, 20);
    if (m_wide)
        m_searchBox->setFixedWidth(600);
    else {
        m_searchBox->setMinimumWidth(0);
        m_searchBox->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    static_cast<QBoxLayout*>(m_column->layout())
        ->setAlignment(m_searchBox, m_wide ? Qt::AlignHCenter : Qt::Alignment());
    // The table keeps its least width and scrolls sideways below it.
    const int total = qMax(m_wide ? kTableMinWide : kTableMinNarrow, m_table->viewport()->width());
    for (int c = 0; c < m_table->columnCount(); ++c)
        m_table->setColumnWidth(c, total * kColumnShares[c] / 100);
}

VELTARO_REGISTER_SCREEN(QStringLiteral("ListeActesDiversPage"),
                        [](const ScreenArgs&) { return new ListeActesDiversPage(); });
