/*
 * Draws two monthly sheets, FICHE 1 with registrations, marriages and centres, and FICHE 2 with
 * the birth and death judgements. The panel holds a pair of exclusive buttons, a year list and a
 * month list, and chosen() combines the three into the request. Changing the fiche or the month
 * calls parametersChanged(), which removes the sheet on show. When an answer arrives at
 * buildSheet(), the fiche number in its request decides which sheet is built, and the table
 * builders then read their blocks from the answer without computing any total.
 */
#include "screens/stats/statistiques_mensuelles.h"

#include "machinery/screen_factory.h"
#include "widgets/controls.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace StatTables;

StatistiquesMensuellesPage::StatistiquesMensuellesPage(QWidget* parent)
    : StatistiquesPage(QStringLiteral("StatistiquesMensuellesPage"), QStringLiteral("STATISTIQUES MENSUELLES"),
                       parent) {
    // Has to run before chosen() can be called, because it creates the button group and both lists
    // that chosen() reads.
    setPanelFields(_buildSelectionPanel());
}

QList<QWidget*> StatistiquesMensuellesPage::_buildSelectionPanel() {
    auto* toggles = new QWidget;
    auto* row = bareLayout<QHBoxLayout>(toggles);
    // The group belongs to the page while the buttons belong to the toggles widget; it manages
    // their checked state and has no part in the layout.
    m_ficheGroup = new QButtonGroup(this);
    m_ficheGroup->setExclusive(true);
    for (int fiche : {1, 2}) {
        auto* b = new QPushButton(QStringLiteral("FICHE N°%1").arg(fiche), toggles);
        b->setObjectName(QStringLiteral("fiche%1Button").arg(fiche));
        b->setCheckable(true);
        // FICHE 1 starts checked, so checkedId() has a valid answer from the beginning; with no
        // button checked it would return -1.
        b->setChecked(fiche == 1);
        b->setMinimumSize(90, 40);
        // The single arg() call replaces every %1 with the same green, so border, text and checked
        // background stay in step.
        b->setStyleSheet(QStringLiteral("QPushButton{background:white;color:%1;border:1px solid %1;border-radius:0;"
                                        "font-weight:bold;font-size:12pt;padding:6px 10px;}"
                                        "QPushButton:checked{background:%1;color:white;}")
                             .arg(green800.name()));
        // The fiche number serves as the button's id, which lets chosen() use checkedId()
        // directly.
        m_ficheGroup->addButton(b, fiche);
        row->addWidget(b);
    }
    // Switching fiche emits idToggled twice, once for the button released and once for the one
    // pressed. Reacting only to the checked one gives a single parametersChanged() for each
    // switch. The connection comes after the initial setChecked(), so building the panel doesn't
    // trigger it.
    connect(m_ficheGroup, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked) parametersChanged();
    });

    m_annee = yearCombo(120);

    m_mois = new QComboBox;
    m_mois->setObjectName(QStringLiteral("moisCombo"));
    FormKit::passWheel(m_mois);
    m_mois->setFixedWidth(150);
    // The month number is stored as item data because the index is one lower: March sits at index
    // 2 and carries 3.
    for (int m = 1; m <= 12; ++m)
        m_mois->addItem(Stats::monthName(m), m);
    // Preselects the current month, with 1 taken off to get the index. Both this and the first
    // addItem() can change the current index, so the signal is connected only afterwards.
    m_mois->setCurrentIndex(QDate::currentDate().month() - 1);
    connect(m_mois, &QComboBox::currentIndexChanged, this, [this] { parametersChanged(); });

    return {field(QStringLiteral("Fiche"), toggles), field(QStringLiteral("Année"), m_annee),
            field(QStringLiteral("Mois"), m_mois)};
}

Stats::Demande StatistiquesMensuellesPage::chosen() const {
    // Same order as in the annual screen, fiche, year, month, with all three filled in here.
    return {m_ficheGroup->checkedId(), m_annee->currentData().toInt(), m_mois->currentData().toInt()};
}

QWidget* StatistiquesMensuellesPage::buildSheet(const QJsonObject& result, const Stats::Demande& d, bool wide) {
    // Any fiche other than 1 leads to FICHE 2; the buttons give only the ids 1 and 2. The number
    // is taken from the request and not from the buttons, so the sheet matches the answer it
    // shows.
    return d.fiche == 1 ? _buildFiche1(result, d, wide) : _buildFiche2(result, d, wide);
}

namespace {
// Shared by both fiches so that they look alike. Only the title depends on the width, 15 points
// when wide and 13 otherwise.
SheetSpacing monthlySpacing(bool wide) {
    return {6, wide ? 15 : 13, 8, 20};
}
} // namespace

QWidget* StatistiquesMensuellesPage::_buildFiche1(const QJsonObject& r, const Stats::Demande& d, bool wide) {
    // Month and year for the letterhead come from the request. The numbers 1) to 3) are part of
    // the title texts, so reordering the sections means renumbering them by hand.
    QFrame* s =
        sheet(_buildEntete(Stats::block(r, QStringLiteral("mairie")), d.mois, d.annee), QStringLiteral("FICHE N° 1"),
              monthlySpacing(wide),
              {{QStringLiteral("1) Nombre de naissances et de décès enregistrés dans les délais légaux"),
                _buildTableNaissancesDeces(r)},
               {QStringLiteral("2) Nombre de mariages célébrés"), _buildTableMariages(r)},
               {QStringLiteral("3) Nombre de centres secondaires d'état civil fonctionnels"), _buildTableCentres(r)}},
              r, wide);
    s->setObjectName(QStringLiteral("fiche1"));
    return s;
}

QWidget* StatistiquesMensuellesPage::_buildFiche2(const QJsonObject& r, const Stats::Demande& d, bool wide) {
    // Built like FICHE 1 but with the two judgement tables, whose blocks are separate from the
    // "naissances" and "deces" blocks used there.
    QFrame* s = sheet(
        _buildEntete(Stats::block(r, QStringLiteral("mairie")), d.mois, d.annee), QStringLiteral("FICHE N° 2"),
        monthlySpacing(wide),
        {{QStringLiteral("1) Nombre de jugements déclaratifs ou supplétifs de naissance"),
          _buildTableJugementsNaissance(r)},
         {QStringLiteral("2) Nombre de jugements déclaratifs ou supplétifs de décès"), _buildTableJugementsDeces(r)}},
        r, wide);
    s->setObjectName(QStringLiteral("fiche2"));
    return s;
}

QWidget* StatistiquesMensuellesPage::_buildEntete(const QJsonObject& mairie, int mois, int annee) {
    QList<QStringList> lines = mairieLines(mairie);
    lines.append({QStringLiteral("SECRETARIAT GENERAL")});
    lines.append({QStringLiteral("SERVICE DE L'ETAT CIVIL ET DES STATISTIQUES")});

    // The sheet accepts one letterhead widget, so the letterhead proper and the month line are
    // wrapped together. The layout has no spacing of its own, hence the explicit gap of 10 between
    // them.
    auto* w = new QWidget;
    auto* col = bareLayout<QVBoxLayout>(w);
    col->addWidget(entete(lines, logo()));
    col->addSpacing(10);
    QLabel* month = label(
        QStringLiteral("MOIS DE : ") + Stats::monthName(mois).toUpper() + u' ' + QString::number(annee), 13, true);
    month->setObjectName(QStringLiteral("moisLigne"));
    col->addWidget(month);
    return w;
}

QWidget* StatistiquesMensuellesPage::_buildTableNaissancesDeces(const QJsonObject& r) {
    // Births and deaths use the same member names in two different blocks, so each gets its own
    // lookup: fn for births, fd for deaths.
    const QJsonObject n = Stats::block(r, QStringLiteral("naissances"));
    const QJsonObject d = Stats::block(r, QStringLiteral("deces"));
    const auto fn = [&n](const char* k) { return Stats::figure(n, QString::fromLatin1(k)); };
    const auto fd = [&d](const char* k) { return Stats::figure(d, QString::fromLatin1(k)); };
    // Every row adds up to 16 shares: 4+6+6 for the titles and totals, 4 and four cells of 3 for
    // the genders. That keeps each total centred under its own Masculin/Féminin pair.
    QWidget* t = _tableau({
        _ligne({_tc(QString(), 4, grey200),
                _tc(QStringLiteral("Naissances enregistrées dans les délais légaux de deux (2) mois"), 6, grey200, CB),
                _tc(QStringLiteral("Décès enregistrés dans les délais légaux de deux (2) mois"), 6, grey200, CB)}),
        _ligne({_tc(QStringLiteral("Genre"), 4, grey100, B), _tc(QStringLiteral("Masculin"), 3, grey100, C),
                _tc(QStringLiteral("Féminin"), 3, grey100, C), _tc(QStringLiteral("Masculin"), 3, grey100, C),
                _tc(QStringLiteral("Féminin"), 3, grey100, C)}),
        _ligne({_tc(QStringLiteral("Sous-total"), 4, {}, B), _tc(fn("masculin"), 3, {}, CB),
                _tc(fn("feminin"), 3, {}, CB), _tc(fd("masculin"), 3, {}, CB), _tc(fd("feminin"), 3, {}, CB)}),
        _ligne({_tc(QStringLiteral("Total"), 4, green50, B), _tc(fn("total"), 6, green50, CBL),
                _tc(fd("total"), 6, green50, CBL)}),
    });
    t->setObjectName(QStringLiteral("tableNaissancesDeces"));
    return t;
}

QWidget* StatistiquesMensuellesPage::_buildTableMariages(const QJsonObject& r) {
    const QJsonObject m = Stats::block(r, QStringLiteral("mariages"));
    // Same table as in the annual report, except that the row of figures is labelled "Sous-total"
    // here.
    QWidget* t = tableTroisLignes({QString(), QStringLiteral("Monogamie"), QStringLiteral("Polygamie"),
                                   QStringLiteral("Sous-total"), Stats::figure(m, QStringLiteral("monogamie")),
                                   Stats::figure(m, QStringLiteral("polygamie")), QStringLiteral("Total général"),
                                   Stats::figure(m, QStringLiteral("total"))});
    t->setObjectName(QStringLiteral("tableMariages"));
    return t;
}

QWidget* StatistiquesMensuellesPage::_buildTableCentres(const QJsonObject& r) {
    const QJsonObject c = Stats::block(r, QStringLiteral("centres"));
    const auto f = [&c](const char* k) { return Stats::figure(c, QString::fromLatin1(k)); };
    // Rows again add up to 16. The health facility title spans 9 shares, the width of the three
    // columns below it, and the village column has no subdivision, so its second-row cell is
    // empty. The grand total spans all 12 shares beside its label.
    QWidget* t = _tableau({
        _ligne({_tc(QStringLiteral("Lieu de création"), 4, grey200, B),
                _tc(QStringLiteral("Au sein d'une formation sanitaire"), 9, grey200, CB),
                _tc(QStringLiteral("Dans un village\nou secteur"), 3, grey200, CB)}),
        _ligne({_tc(QString(), 4, grey100), _tc(QStringLiteral("Hôpital"), 3, grey100, C),
                _tc(QStringLiteral("CMA/CM"), 3, grey100, C), _tc(QStringLiteral("CSPS"), 3, grey100, C),
                _tc(QString(), 3, grey100)}),
        _ligne({_tc(QStringLiteral("Sous total"), 4, {}, B), _tc(f("hopital"), 3, {}, CB), _tc(f("cma_cm"), 3, {}, CB),
                _tc(f("csps"), 3, {}, CB), _tc(f("village_secteur"), 3, {}, CB)}),
        _ligne({_tc(QStringLiteral("Total général"), 4, green50, B), _tc(f("total"), 12, green50, CBL)}),
    });
    t->setObjectName(QStringLiteral("tableCentres"));
    return t;
}

QWidget* StatistiquesMensuellesPage::_buildTableJugementsNaissance(const QJsonObject& r) {
    const QJsonObject j = Stats::block(r, QStringLiteral("jugements_naissance"));
    // The order t1, t2, t3 has to match the age titles in the header row further down, because
    // only position links a figure to its age band.
    const QList<QJsonObject> bands{Stats::block(j, QStringLiteral("t1")), Stats::block(j, QStringLiteral("t2")),
                                   Stats::block(j, QStringLiteral("t3"))};
    // Three rows grow side by side in the loop, each starting with its label cell of 4 shares.
    QList<Cell> genres{_tc(QStringLiteral("Genre"), 4, grey100, B)};
    QList<Cell> sousTotal1{_tc(QStringLiteral("Sous total 1"), 4, {}, B)};
    QList<Cell> sousTotal2{_tc(QStringLiteral("Sous total 2"), 4, green50, B)};
    // Each band adds two cells of 2 to the gender and first subtotal rows, and one cell of 4 to
    // the second subtotal row. After three bands the first two rows hold 7 cells and the third 4,
    // yet all come to 4+12=16 shares.
    for (const QJsonObject& band : bands) {
        genres.append(_tc(QStringLiteral("Masculin"), 2, grey100, C));
        genres.append(_tc(QStringLiteral("Féminin"), 2, grey100, C));
        sousTotal1.append(_tc(Stats::figure(band, QStringLiteral("masculin")), 2, {}, CB));
        sousTotal1.append(_tc(Stats::figure(band, QStringLiteral("feminin")), 2, {}, CB));
        sousTotal2.append(_tc(Stats::figure(band, QStringLiteral("sous_total")), 4, green50, CBL));
    }
    // The header and grand total rows are written out because they don't repeat per gender. The
    // total comes from the enclosing block, not from a band, and has a darker green than the
    // subtotals above it.
    QWidget* t = _tableau({
        _ligne({_tc(QStringLiteral("Tranche\nd'âge"), 4, grey200, B),
                _tc(QStringLiteral("Plus de 2 mois à 5 ans"), 4, grey200, CB),
                _tc(QStringLiteral("Plus de 5 ans à 16 ans"), 4, grey200, CB),
                _tc(QStringLiteral("Plus de 16 ans"), 4, grey200, CB)}),
        _ligne(genres),
        _ligne(sousTotal1),
        _ligne(sousTotal2),
        _ligne({_tc(QStringLiteral("Total général"), 4, green100, B),
                _tc(Stats::figure(j, QStringLiteral("total")), 12, green100, CBL)}),
    });
    t->setObjectName(QStringLiteral("tableJugementsNaissance"));
    return t;
}

QWidget* StatistiquesMensuellesPage::_buildTableJugementsDeces(const QJsonObject& r) {
    const QJsonObject j = Stats::block(r, QStringLiteral("jugements_deces"));
    // The three-row table takes genders as its column titles here, so the corner cell is filled
    // with "Genre" instead of being left empty as it is for marriages.
    QWidget* t = tableTroisLignes({QStringLiteral("Genre"), QStringLiteral("Masculin"), QStringLiteral("Féminin"),
                                   QStringLiteral("Sous-total"), Stats::figure(j, QStringLiteral("masculin")),
                                   Stats::figure(j, QStringLiteral("feminin")), QStringLiteral("Total général"),
                                   Stats::figure(j, QStringLiteral("total"))});
    t->setObjectName(QStringLiteral("tableJugementsDeces"));
    return t;
}

// Registers under the same name that the constructor passes to the base class; the two strings are
// written separately, so a rename has to touch both.
VELTARO_REGISTER_SCREEN(QStringLiteral("StatistiquesMensuellesPage"),
                        [](const ScreenArgs&) { return new StatistiquesMensuellesPage; });
