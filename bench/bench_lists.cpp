/*
 * Builds the benchmark's test data: for each of four register screens, a way to create it, a
 * generated JSON answer and the filter texts to type. lists() ties each screen to a row function,
 * and answerOf() calls that function once per act and wraps the rows in the answer's envelope. The
 * rows take their names, numbers and dates from small helpers that depend on nothing but the act's
 * index, so the same size gives the same bytes on every run. Nothing is generated until a case's
 * answer is called.
 */
#include "bench_lists.h"

#include "screens/deces/liste_deces.h"
#include "screens/divers/liste_actes_divers.h"
#include "screens/mariage/liste_mariages.h"
#include "screens/naissance/liste_naissances.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Bench {

namespace {

// The length of 10 is repeated as a modulo in surname() and givenNames(), so adding or removing a
// name means changing it there too.
const char* const kSurnames[] = {"OUÉDRAOGO", "KABORÉ",  "SAWADOGO", "COMPAORÉ", "TRAORÉ",
                                 "ZONGO",     "ILBOUDO", "NIKIÉMA",  "SANOU",    "KONÉ"};
const char* const kGiven[] = {"Aminata Éloïse", "Issa", "Mariam Hélène", "Boukary", "Salimata",
                              "Moussa Rémi",    "Awa",  "Adama",         "Rasmata", "Souleymane"};
// miscRow() indexes this with i % 8 and reads it as Latin-1, which suits these codes because they
// are plain ASCII; the accented tables go through fromUtf8.
const char* const kTypes[] = {"CELIBAT",       "RESIDENCE",   "VIE_INDIVIDUEL",  "VIE_COLLECTIF",
                              "NON_REMARIAGE", "NON_DIVORCE", "NON_INSCRIPTION", "LIVRET_FAMILLE"};

// The rows written one after the other, as the server sends them.
QByteArray answerOf(int acts, const std::function<QJsonObject(int)>& row) {
    // The second literal needs its own delimiter x, since the text contains )" after "acte(s",
    // which would end a plain raw string there.
    QByteArray out = R"({"status":"success","message":")" + QByteArray::number(acts) + R"x( acte(s)","data":[)x";
    for (int i = 0; i < acts; ++i) {
        // The comma goes before each row but the first, so zero acts still give a valid empty
        // array.
        if (i) out += ',';
        // Each row is serialised and dropped at once, so a large answer never exists as a whole
        // JSON tree beside its bytes.
        out += QJsonDocument(row(i)).toJson(QJsonDocument::Compact);
    }
    out += "]}";
    return out;
}

// The sequence number is padded to at least four digits and grows past that: 0 gives "0001/2000",
// 26 gives "0027/2001" and 99999 gives "100000/2024".
QString number(int i) {
    return QStringLiteral("%1/%2").arg(i + 1, 4, 10, QChar(u'0')).arg(2000 + i % 25);
}

// "dd/mm/yyyy" of a generated act.
QString dayMonthYear(int i) {
    // Days stop at 28 so that the date exists in every month; index 30 gives "03/07/2005".
    return QStringLiteral("%1/%2/%3")
        .arg(1 + i % 28, 2, 10, QChar(u'0'))
        .arg(1 + i % 12, 2, 10, QChar(u'0'))
        .arg(2000 + i % 25);
}

// Here the date is written year first, unlike dayMonthYear(), and id_acte is a number where the
// other registers send id_sql as a string.
QJsonObject miscRow(int i) {
    const QString name = surname(i) + u' ' + givenNames(i);
    return {{"id_acte", i + 1},
            {"type_acte", QString::fromLatin1(kTypes[i % 8])},
            {"numero_identifiant", number(i)},
            {"date_delivrance", QStringLiteral("%1-%2-%3")
                                    .arg(2000 + i % 25)
                                    .arg(1 + i % 12, 2, 10, QChar(u'0'))
                                    .arg(1 + i % 28, 2, 10, QChar(u'0'))},
            {"nom_complet", name},
            {"civilite", i % 2 ? "Madame" : "Monsieur"},
            {"date_naissance", QString::number(1950 + i % 50)},
            {"lieu_naissance", "Ziniaré"},
            {"profession", "Cultivateur"},
            {"domicile", "Secteur 1"},
            {"nom_pere", surname(i) + QStringLiteral(" Paul")},
            {"nom_mere", surname(i + 3) + QStringLiteral(" Awa")},
            {"officier_signataire", "KABORÉ Issa"},
            {"qualite_signataire", "Officier de l'Etat Civil"}};
}

QJsonObject birthRow(int i) {
    QJsonObject row{{"id", number(i)},
                    {"id_sql", QString::number(i + 1)},
                    {"date", dayMonthYear(i)},
                    {"nom", surname(i) + u' ' + givenNames(i)},
                    {"prenoms", givenNames(i)},
                    {"pere", surname(i) + QStringLiteral(" Paul")},
                    {"mere", surname(i + 3) + QStringLiteral(" Awa")},
                    {"centre", i % 3 ? "Mairie centrale de Ziniaré" : "CMA de Ziniaré"},
                    {"mention_mariage", ""},
                    {"mention_divorce", ""},
                    {"mention_deces", ""},
                    {"autres_mentions", ""}};
    // One act out of ten carries a mention.
    if (i % 10 == 0)
        row.insert("mention_mariage", QStringLiteral("[12/3/2024] : Marié à Ziniaré le 10/03/2024 avec ZONGO Ali"));
    return row;
}

// Every third act, from index 0, gets the longer place name, and one in twelve a correction; the
// others send that field as an empty string.
QJsonObject deathRow(int i) {
    return {{"id", number(i)},
            {"id_sql", QString::number(i + 1)},
            {"date_deces", dayMonthYear(i)},
            {"nom", surname(i) + u' ' + givenNames(i)},
            {"lieu", i % 3 ? "Ziniaré" : "CHU Yalgado Ouédraogo"},
            {"pere", surname(i) + QStringLiteral(" Paul")},
            {"mere", surname(i + 3) + QStringLiteral(" Awa")},
            {"mention_mariage", ""},
            {"autres_mentions", i % 12 == 0 ? QStringLiteral("[2/1/2025] : Rectification du lieu") : QString()}};
}

QJsonObject marriageRow(int i) {
    static const char* const regimes[] = {"Monogamie biens communs", "Monogamie biens séparés",
                                          "Polygamie biens séparés"};
    // The wife's surname is taken five places further in the table, so it always differs from the
    // husband's.
    QJsonObject row{{"id", number(i)},
                    {"id_sql", QString::number(i + 1)},
                    {"date", QStringLiteral("%1-%2-%3")
                                 .arg(2000 + i % 25)
                                 .arg(1 + i % 12, 2, 10, QChar(u'0'))
                                 .arg(1 + i % 28, 2, 10, QChar(u'0'))},
                    {"epoux_nom_prenoms", surname(i) + u' ' + givenNames(i)},
                    {"epouse_nom_prenoms", surname(i + 5) + u' ' + givenNames(i + 3)}};
    // One act in four has no regime; one in seven carries a mention.
    if (i % 4 != 3) row.insert("regime", QString::fromUtf8(regimes[i % 3]));
    // Without a mention the key is left out altogether, as with the regime, so the list also meets
    // rows lacking these fields. Index 7 is the first with a mention and no regime.
    if (i % 7 == 0) row.insert("mentions", QStringLiteral("[5/3/2025 - Divorce] : Divorce prononcé par jugement"));
    return row;
}

} // namespace

// Wraps around the table, so callers may pass i + 3 or i + 5 freely; i must not be negative.
QString surname(int i) {
    return QString::fromUtf8(kSurnames[i % 10]);
}

// The given name changes every ten acts while the surname changes at each one, and the index at
// the end keeps full names distinct: 123 gives "COMPAORÉ" with "Mariam Hélène 123".
QString givenNames(int i) {
    return QString::fromUtf8(kGiven[(i / 10) % 10]) + QStringLiteral(" %1").arg(i);
}

QList<ListCase> lists() {
    // The reset has to stay last: the benchmark compares the rows shown after the final keystroke
    // with the number of acts.
    const QList<Keystroke> typed{{QStringLiteral("\"o\" (narrowing)"), QStringLiteral("o")},
                                 {QStringLiteral("\"oué\" (further)"), QStringLiteral("oué")},
                                 {QStringLiteral("backspace \"ou\""), QStringLiteral("ou")},
                                 {QStringLiteral("reset"), QString(), true}};
    // Each make returns a new page that the caller must delete. The field string is the object
    // name by which the benchmark finds the line edit.
    return {
        {QStringLiteral("Liste des actes divers"), [] { return new ListeActesDiversPage; },
         [](int acts) { return answerOf(acts, miscRow); }, QStringLiteral("searchField"), typed},
        {QStringLiteral("Liste des naissances"), [] { return new ListeNaissancesPage; },
         [](int acts) { return answerOf(acts, birthRow); }, QStringLiteral("filterNom"), typed},
        {QStringLiteral("Liste des mariages"), [] { return new ListeMariagesPage; },
         [](int acts) { return answerOf(acts, marriageRow); }, QStringLiteral("filterEpoux"), typed},
        {QStringLiteral("Liste des décès"), [] { return new ListeDecesPage(false); },
         [](int acts) { return answerOf(acts, deathRow); }, QStringLiteral("filterNom"), typed},
    };
}

} // namespace Bench
