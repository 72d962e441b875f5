// The residence and life certificates' rules without widgets: the ordered JSON writer, the lists of rows,
// every body in order, and the reading of the next act identifier.
#include "canned.h"
#include "certificate_holders.h"
#include "test_base.h"
#include "test_env.h"
#include "test_registry.h"
#include "town_letterhead.h"

#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/certificate_rules.h"
#include "services/json_writer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace CertificateRules;

namespace {

using Members = JsonWriter::Object;

// A form's values: its holder as typed, and the rest of the form.
Values withHolder(const CertificateHolders::Typed& holder, Values rest) {
    // The holder's entries go in last, so if a key stands in both, the holder's value replaces the
    // one in rest.
    for (const auto& [key, value] : holder)
        rest.insert(key, value);
    return rest;
}

// The residence form as the agent left it, blanks around the typed values. Fields carry the list row's names.
Values residenceForm() {
    // The blanks around values such as " 2010 " are what tells the bodies apart: the save expects
    // "2010", while the previews expect " 2010 " untouched. The empty id_acte is a placeholder
    // that bodies() overwrites with the row's identifier.
    return withHolder(CertificateHolders::residence(), {{"id_acte", ""},
                                                        {"date_delivrance", "05/03/2025"},
                                                        {"date_residence", " 2010 "},
                                                        {"type_piece", "CNIB"},
                                                        {"piece_num", " B123 "},
                                                        {"piece_date", "01/02/2020"},
                                                        {"quittance_num", " Q-77 "},
                                                        {"quittance_date", ""},
                                                        {"officier_signataire", "ZONGO Marc"},
                                                        {"qualite_signataire", "Officier de l'Etat Civil"}});
}

// The empty piece_date checks that a field left blank is still sent, as "piece_date=", instead of
// being dropped from the body. The holder's birth date comes with blanks, which is how the save
// and the update can be told apart.
Values individuelForm() {
    return withHolder(CertificateHolders::individuel(), {{"id_acte", ""},
                                                         {"date_delivrance", "05/03/2025"},
                                                         {"type_piece", "Passeport"},
                                                         {"piece_num", " P-9 "},
                                                         {"piece_date", ""},
                                                         {"officier_signataire", "ZONGO Marc"},
                                                         {"qualite_signataire", "Officier de l'Etat Civil Délégué"}});
}

// The collective form: the head as typed, and the three children's texts the frame computes from its rows.
QList<Values> collectiveChildren() {
    // The three children cover the three shapes of a birth date: a full one without leading zeros,
    // a year alone, and a day and month without a year. The second also holds quotes, a backslash
    // and an empty act number, so escaping and empty members are checked inside a real body.
    return {{{"nom", " ZONGO Awa "}, {"nais", " 3/7/2015 "}, {"lieu", " Pô "}, {"sexe", "F"}, {"acte", " N-1 "}},
            {{"nom", "ZONGO \"Petit\" Ali"}, {"nais", "2015"}, {"lieu", "C:\\Pô"}, {"sexe", "M"}, {"acte", ""}},
            {{"nom", "ZONGO Issa"}, {"nais", "3/7"}, {"lieu", "Pô"}, {"sexe", "M"}, {"acte", "N-3"}}};
}
// The head fields keep their blanks, while the children are already turned into JSON text here.
// The bodies therefore find the children as plain values of the form and copy the text, which must
// be in its final state before buildBody runs.
Values collectiveForm(const QList<Values>& children) {
    Values v{{"id_acte", ""},
             {"numero_identifiant", " VC-4/2025 "},
             {"date_delivrance", "05/01/2025"},
             {"civilite", "Madame"},
             {"nom_complet", " ZONGO Mariam "},
             {"date_naissance", " 5/3/1980 "},
             {"lieu_naissance", " Pô "},
             {"profession", " Ménagère "},
             {"domicile", " Secteur 2 "},
             {"officier_signataire", "ZONGO Marc"},
             {"qualite_signataire", "Officier de l'Etat Civil"}};
    // The same rows give three different texts. For the first child's " 3/7/2015 ", step 2 holds
    // "2015-07-03", while the preview and the update both hold "3/7/2015"; the preview also
    // renames members, such as nom to nom_complet. A wrong key here would send one request's
    // format in another.
    v.insert(VieCollectif::kStep2Children, listJson(VieCollectif::step2Children(), children));
    v.insert(VieCollectif::kPreviewChildren, listJson(VieCollectif::previewChildren(), children));
    v.insert(VieCollectif::kUpdateChildren, listJson(VieCollectif::updateChildren(), children));
    return v;
}

// The values match kLetterhead below: the town name gives mairie_nom, departement and commune, so
// a change here must be made there too.
PdfEntete letterhead() {
    return townLetterhead("Koudougou", "Centre-Ouest", "Boulkiemdé", "KDG");
}

// The lines are in the order the preview bodies send them. The preview rows splice this list in
// whole, after mairie_id, so its order is part of what they compare.
const QStringList kLetterhead{"mairie_nom=Mairie de Koudougou", "region=Centre-Ouest", "province=Boulkiemdé",
                              "departement=Koudougou",          "commune=Koudougou",   "code_registre=KDG"};

} // namespace

// Most tests here are pairs in Qt Test's manner: the slot ending in _data fills a table, and the
// slot of the same name runs once for each row of it. Both names must change together, and the
// column names and types must match the QFETCH calls, or the fetch fails at run time.
class TestVieRules : public TestBase {
    Q_OBJECT

private slots:

    // ---------------------------------------------------------------- the JSON writer

    void jsonTexts_data() {
        // Members is a sequence of pairs and not a map, since a map could not express the order
        // that the first row checks: nom stays ahead of acte although it sorts after it.
        QTest::addColumn<Members>("members");
        QTest::addColumn<QString>("expected");
        QTest::newRow("order kept, compact") << Members{{"nom", "B"}, {"acte", "A"}} << R"({"nom":"B","acte":"A"})";
        QTest::newRow("non-ASCII as is") << Members{{"nom", "KABORÉ Aïcha — 株"}} << R"({"nom":"KABORÉ Aïcha — 株"})";
        // A quote and a backslash each gain one backslash in the JSON, and each of those is
        // doubled again by the C++ literal: the single backslash after C: is written as four in
        // the expected text.
        QTest::newRow("quote and backslash")
            << Members{{"nom", "dit \"Ali\" C:\\x"}} << "{\"nom\":\"dit \\\"Ali\\\" C:\\\\x\"}";
        // JSON allows a slash to be escaped but does not require it; the writer is held to the
        // plain form, so a date goes out as it reads.
        QTest::newRow("slash left alone") << Members{{"nais", "05/03/2024"}} << R"({"nais":"05/03/2024"})";
        QTest::newRow("control characters")
            << Members{{"lieu", QString("a\nb\tc\rd\be\ff") + QChar(0x01) + QChar(0x1F)}}
            << "{\"lieu\":\"a\\nb\\tc\\rd\\be\\ff\\u0001\\u001f\"}";
        QTest::newRow("empty values and keys") << Members{{"", ""}} << R"({"":""})";
        QTest::newRow("no member") << Members{} << "{}";
    }
    // The exact text is compared first, as order and escaping matter, then parsed by Qt's own
    // reader as an independent check that the escapes are valid JSON.
    void jsonTexts() {
        QFETCH(Members, members);
        QFETCH(QString, expected);
        const QString text = JsonWriter::object(members);
        QCOMPARE(text, expected);
        // Whatever it holds, the text reads back as the same members.
        const QJsonObject back = QJsonDocument::fromJson(text.toUtf8()).object();
        // The lookup is by key, so a data row must not repeat a key: the parsed object holds one
        // value per key, and one of the duplicates would not match. With no members the loop does
        // nothing, and the text comparison alone decides.
        for (const auto& [k, v] : members)
            QCOMPARE(back.value(k).toString(), v);
    }

    // An empty list gives "[]" and not an empty string.
    void jsonArrays() {
        QCOMPARE(JsonWriter::array({}), QString("[]"));
        // The two objects have different members: the array does not align them, and the b missing
        // from the first is not filled in.
        QCOMPARE(JsonWriter::array({{{"a", "1"}}, {{"a", "2"}, {"b", "é"}}}),
                 QString(R"([{"a":"1"},{"a":"2","b":"é"}])"));
    }

    // A list of rows: members read from the row's fields, trimmed or as typed, in the declared order.
    void listOfRows() {
        // With two names, typed() takes the name to write first and the row's field to read
        // second: the value of nais goes out as date_naissance. With one name, both are the same.
        const ListMembers members{trimmed("nom"), typed("date_naissance", "nais"), trimmed("sexe")};
        QCOMPARE(listJson(members, {}), QString("[]"));
        // The second row has no nais at all. Its member is still written, as an empty string, so
        // the objects keep the same members whatever the rows hold.
        const QList<Values> rows{{{"nom", " KABORÉ \"Petit\" "}, {"nais", " 2015 "}, {"sexe", "M"}},
                                 {{"nom", "Awa\\B"}, {"sexe", "F"}}};
        // The blanks around the name are gone but those in " 2015 " remain, which is the whole
        // difference between trimmed() and typed().
        QCOMPARE(listJson(members, rows),
                 QString("[{\"nom\":\"KABORÉ \\\"Petit\\\"\",\"date_naissance\":\" 2015 \",\"sexe\":\"M\"},"
                         "{\"nom\":\"Awa\\\\B\",\"date_naissance\":\"\",\"sexe\":\"F\"}]"));
    }

    // ---------------------------------------------------------------- the bodies

    void bodies_data() {
        // The table column holds a name and not the body table itself; bodies() looks it up. The
        // expected lines are "key=value" in sending order, so a moved field fails as surely as a
        // wrong value.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("idActe");
        QTest::addColumn<QStringList>("expected");
        // The id_acte line is left out so that the two save rows can put their own in front of the
        // same list.
        const QStringList residenceSave{"mairie_id=42",
                                        "identifiant_complet=R-12/2025",
                                        "date_delivrance=05/03/2025",
                                        "civilite_titulaire=Mademoiselle",
                                        "nom_complet_titulaire=KABORÉ Awa",
                                        "date_naissance=1985",
                                        "lieu_naissance=Ouagadougou",
                                        "domicile_titulaire=Secteur 4",
                                        "date_residence=2010",
                                        "profession_titulaire=Commerçante",
                                        "type_piece=CNIB",
                                        "num_piece=B123",
                                        "date_etablissement_piece=01/02/2020",
                                        "quittance_num=Q-77",
                                        "quittance_date=",
                                        "nom_officier=ZONGO Marc",
                                        "qualite_officier=Officier de l'Etat Civil"};
        // A new act has no identifier yet, and the save turns the empty value into "0". The next
        // row shows that a held one, 31, is sent as it stands.
        QTest::newRow("residence save, new") << "residence save"
                                             << "" << QStringList{"id_acte=0"} + residenceSave;
        QTest::newRow("residence save, held id") << "residence save"
                                                 << "31" << QStringList{"id_acte=31"} + residenceSave;
        // The update has the same fields as the save in another order: the identity document comes
        // before the profession, home and residence date. The leading blank in " 31" checks that
        // the update passes the identifier on untrimmed.
        QTest::newRow("residence update (reordered)") << "residence update"
                                                      << " 31"
                                                      << QStringList{"id_acte= 31",
                                                                     "mairie_id=42",
                                                                     "identifiant_complet=R-12/2025",
                                                                     "date_delivrance=05/03/2025",
                                                                     "civilite_titulaire=Mademoiselle",
                                                                     "nom_complet_titulaire=KABORÉ Awa",
                                                                     "date_naissance=1985",
                                                                     "lieu_naissance=Ouagadougou",
                                                                     "type_piece=CNIB",
                                                                     "num_piece=B123",
                                                                     "date_etablissement_piece=01/02/2020",
                                                                     "profession_titulaire=Commerçante",
                                                                     "domicile_titulaire=Secteur 4",
                                                                     "date_residence=2010",
                                                                     "quittance_num=Q-77",
                                                                     "quittance_date=",
                                                                     "nom_officier=ZONGO Marc",
                                                                     "qualite_officier=Officier de l'Etat Civil"};
        // These lines keep the typed blanks, unlike the save and the update. Some names differ
        // too: the number sent as num_piece on saving is piece_num here, and the signing officer
        // is officier_signataire instead of nom_officier.
        const QStringList residenceDocument{
            "identifiant= R-12/2025 ",  "date_delivrance=05/03/2025",     "nom_complet= KABORÉ Awa ",
            "date_naissance= 1985 ",    "lieu_naissance= Ouagadougou ",   "profession= Commerçante ",
            "domicile= Secteur 4 ",     "date_residence= 2010 ",          "type_piece=CNIB",
            "piece_num= B123 ",         "piece_date=01/02/2020",          "quittance_num= Q-77 ",
            "quittance_date=",          "officier_signataire=ZONGO Marc", "qualite_signataire=Officier de l'Etat Civil",
            "fonction_signataire=Maire"};
        // This preview opens with the act's identifier, while the correction's preview below has
        // no id_acte line.
        QTest::newRow("residence preview")
            << "residence preview"
            << "31" << QStringList{"id_acte=31", "mairie_id=42"} + kLetterhead + residenceDocument;
        // The correction repeats the certificate number under the name id, blanks included, and
        // ends with the logo. The act identifier 31 is held by the form yet must not appear in
        // this body.
        QTest::newRow("residence correction preview") << "residence correction preview"
                                                      << "31"
                                                      << QStringList{"mairie_id=42"} + kLetterhead + residenceDocument +
                                                             QStringList{"id= R-12/2025 ", "logo_base64=TE9HTw=="};

        // The individual save and update agree on everything except the birth date, so the lines
        // after it are shared here and those before it sit in individuelHead. Each row puts its
        // own birth date between the two.
        const QStringList individuelTail{"lieu_naissance=Koudougou",
                                         "type_piece=Passeport",
                                         "piece_num=P-9",
                                         "piece_date=",
                                         "profession=Retraité",
                                         "domicile=Secteur 1",
                                         "officier_signataire=ZONGO Marc",
                                         "qualite_signataire=Officier de l'Etat Civil Délégué"};
        const QStringList individuelHead{"mairie_id=42", "numero_identifiant=V-3/2025", "date_delivrance=05/03/2025",
                                         "civilite=Monsieur", "nom_complet=OUÉDRAOGO Ali"};
        // The birth date keeps its blanks, " 12/03/1950 ", while its neighbours are trimmed. The
        // difference from the update is expected behaviour here, so trimming both alike would fail
        // this row.
        QTest::newRow("individual save, birth date untrimmed")
            << "individuel save"
            << ""
            << QStringList{"id_acte=0"} + individuelHead + QStringList{"date_naissance= 12/03/1950 "} + individuelTail;
        QTest::newRow("individual update, birth date trimmed")
            << "individuel update"
            << "57"
            << QStringList{"id_acte=57"} + individuelHead + QStringList{"date_naissance=12/03/1950"} + individuelTail;
        const QStringList individuelDocument{"identifiant= V-3/2025 ",
                                             "date_delivrance=05/03/2025",
                                             "nom_complet= OUÉDRAOGO Ali ",
                                             "date_naissance= 12/03/1950 ",
                                             "lieu_naissance= Koudougou ",
                                             "profession= Retraité ",
                                             "domicile= Secteur 1 ",
                                             "type_piece=Passeport",
                                             "piece_num= P-9 ",
                                             "piece_date=",
                                             "officier_signataire=ZONGO Marc",
                                             "qualite_signataire=Officier de l'Etat Civil Délégué",
                                             "fonction_signataire=Maire"};
        QTest::newRow("individual preview")
            << "individuel preview"
            << "57" << QStringList{"id_acte=57", "mairie_id=42"} + kLetterhead + individuelDocument;
        // The introductory sentence is put together from the signing officer, their title and the
        // letterhead's commune, and stands between the letterhead and the document fields. As in
        // the residence correction, there is no act identifier and the logo comes last.
        QTest::newRow("individual correction preview")
            << "individuel correction preview"
            << "57"
            << QStringList{"mairie_id=42"} + kLetterhead +
                   QStringList{"phrase_intro=Nous, ZONGO Marc, Officier de l'Etat Civil Délégué de la commune de "
                               "Koudougou, certifions que :"} +
                   individuelDocument + QStringList{"logo_base64=TE9HTw=="};
        // The collective life certificate: step 1 converts its dates, step 2 and the update carry the children.
        const QStringList collectiveHead{
            "mairie_id=42",      "numero_identifiant=VC-4/2025", "date_delivrance=2025-01-05",
            "civilite=Madame",   "nom_complet=ZONGO Mariam",     "date_naissance=1980-03-05",
            "lieu_naissance=Pô", "profession=Ménagère",          "domicile=Secteur 2"};
        // Step 1 turns day-first dates into year-first ones and pads them: "05/01/2025" becomes
        // "2025-01-05" and " 5/3/1980 " becomes "1980-03-05". Reading the month first would give
        // 1980-05-03 and fail.
        QTest::newRow("collective step 1, new") << "collectif step1"
                                                << "" << QStringList{"id_acte=0"} + collectiveHead;
        QTest::newRow("collective step 1, held id") << "collectif step1"
                                                    << "27" << QStringList{"id_acte=27"} + collectiveHead;
        // Of the children's dates, just the full one is converted, from " 3/7/2015 " to
        // "2015-07-03". The year alone and "3/7" pass through unchanged, as they do not make a
        // whole date. The officer is sent in this step and is absent from step 1.
        QTest::newRow("collective step 2")
            << "collectif step2"
            << "27"
            << QStringList{
                   "id_acte=27", "mairie_id=42", "nom_officier=ZONGO Marc", "qualite_officier=Officier de l'Etat Civil",
                   "enfants=[{\"nom\":\"ZONGO Awa\",\"nais\":\"2015-07-03\",\"lieu\":\"Pô\",\"sexe\":\"F\",\"acte\":"
                   "\"N-1\"},{\"nom\":\"ZONGO \\\"Petit\\\" Ali\",\"nais\":\"2015\",\"lieu\":\"C:\\\\Pô\",\"sexe\":"
                   "\"M\",\"acte\":\"\"},{\"nom\":\"ZONGO Issa\",\"nais\":\"3/7\",\"lieu\":\"Pô\",\"sexe\":\"M\","
                   "\"acte\":\"N-3\"}]"};
        // The update sends head and children in one body, with dates trimmed but not converted:
        // "5/3/1980" stays day first and unpadded, where step 1 sends "1980-03-05". The blank in "
        // 27" is kept, as in the residence update.
        QTest::newRow("collective update, dates as shown")
            << "collectif update"
            << " 27"
            << QStringList{
                   "id_acte= 27",
                   "mairie_id=42",
                   "numero_identifiant=VC-4/2025",
                   "date_delivrance=05/01/2025",
                   "civilite=Madame",
                   "nom_complet=ZONGO Mariam",
                   "date_naissance=5/3/1980",
                   "lieu_naissance=Pô",
                   "profession=Ménagère",
                   "domicile=Secteur 2",
                   "enfants=[{\"nom\":\"ZONGO Awa\",\"nais\":\"3/7/2015\",\"lieu\":\"Pô\",\"sexe\":\"F\",\"acte\":"
                   "\"N-1\"},{\"nom\":\"ZONGO \\\"Petit\\\" Ali\",\"nais\":\"2015\",\"lieu\":\"C:\\\\Pô\","
                   "\"sexe\":\"M\",\"acte\":\"\"},{\"nom\":\"ZONGO Issa\",\"nais\":\"3/7\",\"lieu\":\"Pô\","
                   "\"sexe\":\"M\",\"acte\":\"N-3\"}]",
                   "nom_officier=ZONGO Marc",
                   "qualite_officier=Officier de l'Etat Civil"};
        // Head values keep their blanks while the children's are trimmed, since their text was
        // built by listJson. The head goes out under chef_ names and the children under long ones.
        // fonction_signataire is not among the collective form's values; the body supplies it.
        QTest::newRow("collective preview, as typed")
            << "collectif preview"
            << "27"
            << QStringList{"mairie_id=42"} + kLetterhead +
                   QStringList{
                       "identifiant= VC-4/2025 ",
                       "date_delivrance=05/01/2025",
                       "chef_nom= ZONGO Mariam ",
                       "chef_nais= 5/3/1980 ",
                       "chef_lieu= Pô ",
                       "chef_prof= Ménagère ",
                       "chef_domicile= Secteur 2 ",
                       "enfants=[{\"nom_complet\":\"ZONGO Awa\",\"date_naissance\":\"3/7/2015\",\"lieu_naissance\":"
                       "\"Pô\",\"sexe\":\"F\",\"acte\":\"N-1\"},{\"nom_complet\":\"ZONGO \\\"Petit\\\" Ali\","
                       "\"date_naissance\":\"2015\",\"lieu_naissance\":\"C:\\\\Pô\",\"sexe\":\"M\",\"acte\":\"\"},"
                       "{\"nom_complet\":\"ZONGO Issa\",\"date_naissance\":\"3/7\",\"lieu_naissance\":\"Pô\","
                       "\"sexe\":\"M\",\"acte\":\"N-3\"}]",
                       "officier_signataire=ZONGO Marc",
                       "qualite_signataire=Officier de l'Etat Civil",
                       "fonction_signataire=Maire",
                       "logo_base64=TE9HTw=="};
    }
    // One slot checks all twelve bodies: it picks the table and the form from the row's text,
    // builds the body and compares it line by line.
    void bodies() {
        QFETCH(QString, table);
        QFETCH(QString, idActe);
        QFETCH(QStringList, expected);
        TestEnv env;
        // The mairie_id=42 in the expected bodies comes from this saved configuration, not from
        // the form. The saved name differs from the letterhead's on purpose of the comparison: the
        // previews must show "Mairie de Koudougou", taken from the letterhead passed in. The save
        // is a coroutine, so it has to finish before a body is built.
        QCoro::waitFor(AppConfig::saveConfig(42, QStringLiteral("Mairie de Test")));
        // The keys must match the data rows' text exactly. A name missing here would look up as a
        // null pointer, which is dereferenced below, so a new data row needs its entry too.
        const QHash<QString, const BodyTable*> tables{
            {"residence save", &Residence::saveBody()},
            {"residence update", &Residence::updateBody()},
            {"residence preview", &Residence::previewBody()},
            {"residence correction preview", &Residence::correctionPreviewBody()},
            {"individuel save", &VieIndividuel::saveBody()},
            {"individuel update", &VieIndividuel::updateBody()},
            {"individuel preview", &VieIndividuel::previewBody()},
            {"individuel correction preview", &VieIndividuel::correctionPreviewBody()},
            {"collectif step1", &VieCollectif::step1Body()},
            {"collectif step2", &VieCollectif::step2Body()},
            {"collectif update", &VieCollectif::updateBody()},
            {"collectif preview", &VieCollectif::previewBody()},
        };
        // The form is chosen by the first word of the table's name; a name starting with neither
        // of the two words tested gets the individual form.
        Values form = table.startsWith("residence")   ? residenceForm()
                      : table.startsWith("collectif") ? collectiveForm(collectiveChildren())
                                                      : individuelForm();
        // This replaces the empty placeholder, so one form serves both a new act and a held one.
        form["id_acte"] = idActe;
        QCOMPARE(lines(buildBody(*tables.value(table), {form, letterhead()})), expected);
        AppConfig::resetForTests();
    }

    // The individual correction's letterhead falls back to the letterhead values; both commune fallbacks are
    // the town hall's name.
    void individuelFallbacks() {
        // The five values all differ, so a result shows which parameter it was taken from. "Info"
        // must turn up nowhere: the commune falls back to the header name and not to
        // nomMairieInfo.
        Params::nomMairieEntete = QStringLiteral("Entête");
        Params::regionMairie = QStringLiteral("Région P");
        Params::provinceMairie = QStringLiteral("Province P");
        Params::codeRegistre = QStringLiteral("CR-P");
        Params::nomMairieInfo = QStringLiteral("Info");
        // With no town hall row, what comes out is fallbacks alone. On creation these fill just
        // the name and the commune, both with "Entête"; region, province and register code stay
        // empty although the parameters hold values.
        const PdfEntete creation = PdfEntete::build(std::nullopt, {}, {}, VieIndividuel::previewFallbacks());
        QCOMPARE((QStringList{creation.mairie_nom, creation.region, creation.province, creation.departement,
                              creation.commune, creation.code_registre}),
                 (QStringList{"Entête", "", "", "", "Entête", ""}));
        // The correction also falls back for region, province and register code. The department
        // has no fallback in either case and stays empty.
        const PdfEntete correction =
            PdfEntete::build(std::nullopt, {}, {}, VieIndividuel::correctionPreviewFallbacks());
        QCOMPARE((QStringList{correction.mairie_nom, correction.region, correction.province, correction.departement,
                              correction.commune, correction.code_registre}),
                 (QStringList{"Entête", "Région P", "Province P", "", "Entête", "CR-P"}));
        // Once a row exists, its town hall name serves as the commune even though the row has no
        // commune of its own, and it wins over the "Entête" parameter.
        const Row row{{"nom_mairie", "Mairie de Koudougou"}};
        QCOMPARE(PdfEntete::build(row, {}, {}, VieIndividuel::previewFallbacks()).commune,
                 QString("Mairie de Koudougou"));
        // The parameters are static and outlive this test, so they are cleared for the tests that
        // run after it.
        Params::resetAll();
    }

    // No child at all is an empty array in every text.
    void collectiveWithoutChildren() {
        // The braces are an empty list of children, so the three texts are computed from no rows
        // at all.
        const Values form = collectiveForm({});
        for (const QString& key :
             {VieCollectif::kStep2Children, VieCollectif::kPreviewChildren, VieCollectif::kUpdateChildren})
            QCOMPARE(form.value(key), QString("[]"));
        // The children are the last line of the step 2 body, which is why last() finds them. An
        // empty letterhead will do, as this body has no letterhead lines.
        QCOMPARE(lines(buildBody(VieCollectif::step2Body(), {form, {}})).last(), QString("enfants=[]"));
    }

    // ---------------------------------------------------------------- the children read back

    void readEnfants_data() {
        // The rows column matters for successful reads; for a failed one readEnfants() expects no
        // rows whatever the column says.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("rows"); // nom|nais|lieu|acte|sexe per child
        // The first date turns from "2012-01-09" to "09/01/2012", and a year alone stays "2015". A
        // null place reads as empty and the number 12 as the text "12", so a child's values are
        // strings whatever JSON type they came in. The second child has no sexe and gets M.
        QTest::newRow("two children, dates converted, sex M when absent")
            << 200
            << QByteArray(R"({"status":"success","data":[)"
                          R"({"nom_complet":"ZONGO Awa","date_naissance":"2012-01-09","lieu_naissance":"Pô",)"
                          R"("sexe":"F","numero_acte_etat_civil":"N-1"},)"
                          R"({"nom_complet":"ZONGO Ali","date_naissance":"2015","lieu_naissance":null,)"
                          R"("numero_acte_etat_civil":12}]})")
            << true << QStringList{"ZONGO Awa|09/01/2012|Pô|N-1|F", "ZONGO Ali|2015||12|M"};
        // The default M stands in for a missing sex, not for an unexpected one. The other four
        // fields are absent and read as empty, without failing the child.
        QTest::newRow("a sex outside M and F is kept")
            << 200 << QByteArray(R"({"status":"success","data":[{"sexe":"X"}]})") << true << QStringList{"||||X"};
        // A success without the list is no read of the children.
        QTest::newRow("success without data") << 200 << QByteArray(R"({"status":"success"})") << false << QStringList{};
        // A null list fails while the empty list in the next row succeeds: having no children is
        // an answer, having no list is not.
        QTest::newRow("success, null data")
            << 200 << QByteArray(R"({"status":"success","data":null})") << false << QStringList{};
        QTest::newRow("success, empty data")
            << 200 << QByteArray(R"({"status":"success","data":[]})") << true << QStringList{};
        // The refusal arrives with status 200, so the body's own status has to be checked as well.
        // Its message must reach the caller unchanged.
        QTest::newRow("refused") << 200 << QByteArray(R"({"status":"error","message":"Acte inconnu"})") << false
                                 << QStringList{};
        // The body alone would be a success; the HTTP status is enough to fail the read.
        QTest::newRow("status 500") << 500 << QByteArray(R"({"status":"success","data":[]})") << false << QStringList{};
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << false << QStringList{};
        QTest::newRow("data not a list") << 200 << QByteArray(R"({"status":"success","data":{"nom_complet":"A"}})")
                                         << false << QStringList{};
        // A list with an entry that is not an object is refused as a whole, not read with that
        // child skipped.
        QTest::newRow("a child not an object")
            << 200 << QByteArray(R"({"status":"success","data":["A"]})") << false << QStringList{};
        // Text, numbers and null can be read as a field's value, but a list cannot, and it fails
        // the read instead of becoming an empty name.
        QTest::newRow("a member that is a list")
            << 200 << QByteArray(R"({"status":"success","data":[{"nom_complet":["A"]}]})") << false << QStringList{};
    }
    // Each row checks three things that must agree: the ok flag, the rows and the error text.
    void readEnfants() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QStringList, rows);
        const VieCollectif::Enfants read = VieCollectif::readEnfants(answer(status, body));
        QCOMPARE(read.ok, ok);
        QStringList got;
        // Joining the fields with a bar keeps the empty ones visible by position: "ZONGO
        // Ali|2015||12|M" has no place of birth.
        for (const Values& v : read.rows)
            got << QStringList{v.value("nom"), v.value("nais"), v.value("lieu"), v.value("acte"), v.value("sexe")}.join(
                u'|');
        // A failed read must hand back no rows, so a caller cannot take part of a list for the
        // whole.
        QCOMPARE(got, ok ? rows : QStringList{});
        // An error text is present exactly when the read failed, whatever the cause.
        QCOMPARE(read.error.isEmpty(), ok);
        if (QTest::currentDataTag() == QByteArray("refused")) QCOMPARE(read.error, QString("Acte inconnu"));
        // A request that never got an answer has neither status nor body, which the data columns
        // cannot express, so it is checked here.
        HttpResult none;
        none.failure = HttpResult::Failure::ConnectionRefused;
        QVERIFY(!VieCollectif::readEnfants(none).ok);
    }

    // ---------------------------------------------------------------- the next identifier

    void nextId_data() {
        // An empty predicted value means that no identifier is expected.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("predicted"); // "" = none
        QTest::newRow("57") << 200 << QByteArray(R"({"next_id":57})") << "57";
        // The identifier may come as a number or as text, and both give "57".
        QTest::newRow("57 as text") << 200 << QByteArray(R"({"next_id":"57"})") << "57";
        QTest::newRow("absent") << 200 << QByteArray(R"({"status":"success"})") << "";
        QTest::newRow("null") << 200 << QByteArray(R"({"next_id":null})") << "";
        // The word null inside quotes is a non-empty string, so it has to be refused separately
        // from a real null.
        QTest::newRow("\"null\"") << 200 << QByteArray(R"({"next_id":"null"})") << "";
        // A fraction is refused outright, not rounded or cut down to 5.
        QTest::newRow("fraction") << 200 << QByteArray(R"({"next_id":5.5})") << "";
        // Zero is refused: it is what the save bodies send for an act without an identifier, so it
        // cannot name a real one.
        QTest::newRow("zero") << 200 << QByteArray(R"({"next_id":0})") << "";
        QTest::newRow("status 500") << 500 << QByteArray(R"({"next_id":57})") << "";
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << "";
    }
    void nextId() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, predicted);
        // value_or() turns a missing result into an empty string, which lets one column cover both
        // outcomes.
        QCOMPARE(VieIndividuel::nextId(answer(status, body)).value_or(QString()), predicted);
        HttpResult none;
        none.failure = HttpResult::Failure::ConnectionRefused;
        QVERIFY(!VieIndividuel::nextId(none));
    }
};

// No widget is created in these tests, so the main without a GUI is enough. The test class is
// declared in this .cpp with Q_OBJECT, which is why its moc output is included after it.
VELTARO_TEST_GUILESS_MAIN(TestVieRules)
#include "test_vie_rules.moc"
