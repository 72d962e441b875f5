/*
 * Turns the server's answer for one year into a printable-looking report: letterhead, title and
 * four tables for births, deaths, marriages and other documents. The constructor fills the
 * parameter panel with a year list, chosen() reads that list to form the request, and buildSheet()
 * receives the answer with the request it belongs to. Each table builder takes its own block out
 * of the answer and shows the figures as they come, totals included, so nothing is added up here.
 * Screen creation goes through the registration at the end.
 */
#include "screens/stats/statistiques_annuelles.h"

#include "machinery/screen_factory.h"

#include <QComboBox>

using namespace StatTables;

namespace {
// Births and deaths share one table; only the title of its first row differs.
QWidget* tableRepartition(const QJsonObject& block, const QString& titre) {
    // Captures the block by reference, which is enough because the lambda is used only while this
    // function runs.
    const auto f = [&block](const char* k) { return Stats::figure(block, QString::fromLatin1(k)); };
    // Every row's flex values add up to 19, so the vertical lines meet from row to row: 4+15, then
    // 4+6+3+6, then 4 and five cells of 3. A change to one cell's share has to be balanced in the
    // same row. The "total" figure appears twice, under its own heading and again in the green
    // row, while "decl_t" and "jug_t" each span a Masculin/Féminin pair.
    return _tableau({
        _ligne({_tc(QString(), 4, grey200), _tc(titre, 15, grey200, CB)}),
        _ligne({_tc(QString(), 4, grey200), _tc(QStringLiteral("Déclaration"), 6, grey200, CB),
                _tc(QStringLiteral("Total enregistré"), 3, grey200, CB),
                _tc(QStringLiteral("Jugement"), 6, grey200, CB)}),
        _ligne({_tc(QString(), 4, grey100), _tc(QStringLiteral("Masculin"), 3, grey100, C),
                _tc(QStringLiteral("Féminin"), 3, grey100, C), _tc(QString(), 3, grey100),
                _tc(QStringLiteral("Masculin"), 3, grey100, C), _tc(QStringLiteral("Féminin"), 3, grey100, C)}),
        _ligne({_tc(QString(), 4), _tc(f("decl_m"), 3, {}, CB), _tc(f("decl_f"), 3, {}, CB), _tc(f("total"), 3, {}, CB),
                _tc(f("jug_m"), 3, {}, CB), _tc(f("jug_f"), 3, {}, CB)}),
        _ligne({_tc(QStringLiteral("TOTAL"), 4, green50, B), _tc(f("decl_t"), 6, green50, CBL),
                _tc(f("total"), 3, green50, CBL), _tc(f("jug_t"), 6, green50, CBL)}),
    });
}
} // namespace

StatistiquesAnnuellesPage::StatistiquesAnnuellesPage(QWidget* parent)
    : StatistiquesPage(QStringLiteral("StatistiquesAnnuellesPage"), QStringLiteral("STATISTIQUES ANNUELLES"), parent) {
    // Runs in this constructor and not in the base one because it sets m_annee, which chosen()
    // dereferences.
    setPanelFields(_buildSelectionPanel());
}

QList<QWidget*> StatistiquesAnnuellesPage::_buildSelectionPanel() {
    // Kept in a member as well as placed in the panel, since chosen() reads the selection later.
    m_annee = yearCombo(130);
    return {field(QStringLiteral("Année"), m_annee)};
}

Stats::Demande StatistiquesAnnuellesPage::chosen() const {
    // The order is fiche, year, month. This screen offers no fiche and no month, so both stay 0.
    // The year is taken from the item's data, not from its text.
    return {0, m_annee->currentData().toInt(), 0};
}

QWidget* StatistiquesAnnuellesPage::buildSheet(const QJsonObject& result, const Stats::Demande& d, bool wide) {
    // The year in the title comes from the request that produced the figures, so it can't disagree
    // with them if the list has been changed since.
    return _buildRapport(result, d.annee, wide);
}

QWidget* StatistiquesAnnuellesPage::_buildRapport(const QJsonObject& r, int annee, bool wide) {
    // The spacing reads as 12 before the title, a 15-point title, 6 before a table and 16 between
    // sections. The sections are drawn in the order listed, and the whole answer is passed on as
    // well because the sheet also carries the signature block.
    QFrame* s = sheet(_buildEntete(Stats::block(r, QStringLiteral("mairie"))),
                      QStringLiteral("RAPPORT ANNUEL DE %1 DE L'ETAT CIVIL").arg(annee), {12, 15, 6, 16},
                      {{QStringLiteral("Répartition par type de Naissances"), _buildTableNaissances(r)},
                       {QStringLiteral("Répartition par type de Décès"), _buildTableDeces(r)},
                       {QStringLiteral("MARIAGE"), _buildTableMariages(r)},
                       {QStringLiteral("AUTRES PIÈCES"), _buildAutresPieces(r)}},
                      r, wide);
    s->setObjectName(QStringLiteral("rapport"));
    return s;
}

QWidget* StatistiquesAnnuellesPage::_buildEntete(const QJsonObject& mairie) {
    // Each list appended here is one group, and separators are drawn between groups only.
    QList<QStringList> lines = mairieLines(mairie);
    lines.append({QStringLiteral("SECRETARIAT GENERAL")});
    // The last two lines read as one, without a separator between them.
    lines.append({QStringLiteral("SERVICE DE L'ETAT CIVIL"), QStringLiteral("ET DES STATISTIQUES")});
    return entete(lines, logo());
}

QWidget* StatistiquesAnnuellesPage::_buildTableNaissances(const QJsonObject& r) {
    QWidget* t =
        tableRepartition(Stats::block(r, QStringLiteral("naissances")), QStringLiteral("Répartition par type"));
    t->setObjectName(QStringLiteral("tableNaissances"));
    return t;
}

QWidget* StatistiquesAnnuellesPage::_buildTableDeces(const QJsonObject& r) {
    QWidget* t =
        tableRepartition(Stats::block(r, QStringLiteral("deces")), QStringLiteral("Répartition par type de Décès"));
    t->setObjectName(QStringLiteral("tableDeces"));
    return t;
}

QWidget* StatistiquesAnnuellesPage::_buildTableMariages(const QJsonObject& r) {
    const QJsonObject m = Stats::block(r, QStringLiteral("mariages"));
    // TroisLignes is filled by position and all its members are strings, so a swapped pair would
    // still compile. The two empty strings are the corner cell and the label in front of the two
    // figures, which the annual report leaves blank.
    QWidget* t =
        tableTroisLignes({QString(), QStringLiteral("Monogamie"), QStringLiteral("Polygamie"), QString(),
                          Stats::figure(m, QStringLiteral("monogamie")), Stats::figure(m, QStringLiteral("polygamie")),
                          QStringLiteral("TOTAL"), Stats::figure(m, QStringLiteral("total"))});
    t->setObjectName(QStringLiteral("tableMariages"));
    return t;
}

QWidget* StatistiquesAnnuellesPage::_buildAutresPieces(const QJsonObject& r) {
    // Pairs the printed name with the member holding its count. The list order is the row order,
    // and a further document needs just one more entry here.
    static const QList<QPair<QString, QString>> documents{
        {QStringLiteral("Certificat de vie individuel"), QStringLiteral("vie_individuel")},
        {QStringLiteral("Certificat de résidence"), QStringLiteral("residence")},
        {QStringLiteral("Certificat de célibat"), QStringLiteral("celibat")},
        {QStringLiteral("Certificat de vie collectif"), QStringLiteral("vie_collectif")},
        {QStringLiteral("Certificat de non-remariage"), QStringLiteral("non_remariage")},
        {QStringLiteral("Certificat de non-divorce"), QStringLiteral("non_divorce")},
        {QStringLiteral("Attestation de non-inscription"), QStringLiteral("non_inscription")},
        {QStringLiteral("Extrait du livret de famille"), QStringLiteral("livret_famille")},
        {QStringLiteral("Publication de banc pour mariage"), QStringLiteral("pub_banc")},
    };
    const QJsonObject a = Stats::block(r, QStringLiteral("autres_pieces"));
    QList<QWidget*> rows{
        _ligne({_tc(QStringLiteral("Document"), 5, grey200, B), _tc(QStringLiteral("Nombre"), 1, grey200, CB)})};
    // A name takes five sixths of the width and its count one sixth, the same 5 to 1 split as the
    // header row.
    for (const auto& [name, member] : documents)
        rows.append(_ligne({_tc(name, 5), _tc(Stats::figure(a, member), 1, {}, CB)}));
    QWidget* t = _tableau(rows);
    t->setObjectName(QStringLiteral("tableAutresPieces"));
    return t;
}

// The factory ignores its arguments and passes no parent, so the caller has to take ownership of
// the new screen.
VELTARO_REGISTER_SCREEN(QStringLiteral("StatistiquesAnnuellesPage"),
                        [](const ScreenArgs&) { return new StatistiquesAnnuellesPage; });
