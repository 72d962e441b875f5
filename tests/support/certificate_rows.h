#pragma once
// Rows of the list of miscellaneous acts, forms filled like the agent and the checks of a save, shared by the
// certificate tests.

#include "certificate_holders.h"
#include "screen_world.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace CertificateRows {

// The rows ("answer", "notice") of a step read that fails on the way or is refused ("message": "Acte inconnu"),
// for the tables of the step corrections' reads.
inline void addStepReadFailureRows() {
    QTest::newRow("refused") << "message"
                             << "❌ Erreur : Acte inconnu";
    QTest::newRow("code 500") << "http500_json"
                              << "❌ Erreur : Erreur HTTP 500";
    QTest::newRow("not json") << "not_json"
                              << "❌ Erreur : Réponse invalide du serveur";
    QTest::newRow("unreachable") << "unreachable"
                                 << "❌ Erreur : Connexion refusée par le serveur";
}

// A residence certificate as the list hands it to its correction.
inline QJsonObject residenceRow() {
    return {{"id_acte", 31},
            {"type_acte", "RESIDENCE"},
            {"numero_identifiant", "R-12/2025"},
            {"date_delivrance", "2024-03-05"},
            {"civilite", "Mademoiselle"},
            {"nom_complet", "KABORÉ Awa"},
            {"date_naissance", "1985-03-12"},
            {"lieu_naissance", "Ouagadougou"},
            {"profession", "Commerçante"},
            {"domicile", "Secteur 4"},
            {"date_residence", "2010-01-09"},
            {"type_piece", "CNIB"},
            {"piece_num", "B123"},
            {"piece_date", "0000-00-00"},
            {"quittance_num", "Q-77"},
            {"quittance_date", "2025-01-02"},
            // No longer a local signatory: shown empty, kept for the preview.
            {"officier_signataire", "ANCIEN Officier"},
            {"qualite_signataire", "Officier de l'Etat Civil"}};
}

// A celibacy certificate as the list hands it to its correction.
inline QJsonObject celibatRow() {
    return {{"id_acte", 15},
            {"type_acte", "CELIBAT"},
            {"numero_identifiant", "12/2025"},
            {"date_delivrance", "2024-03-05"},
            {"nom_complet", "KABORÉ Awa"},
            {"date_naissance", "1998"},
            {"lieu_naissance", "Ouagadougou"},
            {"profession", "Commerçante"},
            {"domicile", "Koudougou"},
            {"nom_pere", "KABORÉ Issa"},
            {"nom_mere", QJsonValue::Null},
            {"piece_num", "B123"},
            {"piece_date", "0000-00-00"},
            {"temoin1_nom", "SAWADOGO Paul"},
            {"temoin2_nom", "OUÉDRAOGO Ali"},
            {"civilite", "Madame"},
            // Neither is among the correction screen's entries: shown and kept.
            {"type_piece", "Permis de conduire"},
            {"officier_signataire", "ANCIEN Officier"},
            {"qualite_signataire", "Officier de l'Etat Civil"}};
}

// The residence form filled with blanks around the texts, which its bodies trim.
inline void fillResidence(QWidget* page) {
    ScreenKit::fill(page, CertificateHolders::residence() +
                              Pairs{{"type_piece", "Carte AES"},
                                    {"piece_num", " B123 "},
                                    {"quittance_num", " Q-77 "},
                                    {"officier_signataire", "SOME Ida"},
                                    {"qualite_signataire", "Officier de l'Etat Civil Délégué"}});
}

// The residence form as the road tests fill it, signed by the trial server's officer.
inline void fillResidenceForTrial(QWidget* page) {
    ScreenKit::fill(page, {{"numero_identifiant", "RES-7/2025"},
                           {"civilite", "Mademoiselle"},
                           {"nom_complet", "SAWADOGO Aminata"},
                           {"date_naissance", "1996"},
                           {"lieu_naissance", "Ziniaré"},
                           {"profession", "Enseignante"},
                           {"domicile", "Koudougou, secteur 2"},
                           {"date_residence", "01/09/2015"},
                           {"type_piece", "CNIB"},
                           {"piece_num", "B0123456"},
                           {"quittance_num", "Q-55"},
                           {"officier_signataire", "KABORÉ Issa"},
                           {"qualite_signataire", "Officier de l'Etat Civil"}});
}

// The applicant of a non-divorce certificate (step 1), with blanks the step trims.
inline void fillNonDivorceStep1(QWidget* page) {
    ScreenKit::fill(page, {{"numero_identifiant", " 8/2025 "},
                           {"nom_complet", " OUÉDRAOGO Ali "},
                           {"date_naissance", " 5/3/1985 "},
                           {"lieu_naissance", "Ziniaré"},
                           {"profession", "Maçon"},
                           {"domicile", "Secteur 4"},
                           {"temoin1_nom", "KONÉ Adama"},
                           {"temoin2_nom", "ZONGO Rasmata"},
                           {"civilite", "Monsieur"}});
}

// The head of family of a collective life certificate (step 1).
inline void fillCollectiveHead(QWidget* page) {
    ScreenKit::fill(page, {{"numero_identifiant", " VC-4/2025 "},
                           {"civilite", "Madame"},
                           {"nom_complet", " ZONGO Mariam "},
                           {"date_naissance", " 5/3/1980 "},
                           {"lieu_naissance", "Pô"},
                           {"profession", "Ménagère"},
                           {"domicile", "Secteur 2"}});
}

// A field of a child's card of a collective life certificate.
inline QLineEdit* collectiveChildField(QWidget* page, int card, const char* key) {
    return RowListKit::card(page, "enfants", card)->findChild<QLineEdit*>(key);
}
// A child's card filled.
inline void fillCollectiveChild(QWidget* page, int card, const QString& nom, const QString& nais, const QString& sexe) {
    collectiveChildField(page, card, "nom")->setText(nom);
    collectiveChildField(page, card, "nais")->setText(nais);
    collectiveChildField(page, card, "lieu")->setText(" Pô ");
    collectiveChildField(page, card, "acte")->setText(QStringLiteral("N-%1").arg(card + 1));
    RowListKit::card(page, "enfants", card)->findChild<FormKit::ChoiceBox*>("sexe")->choose(sexe);
}

// The head of family, the booklet and the officer of a family-booklet extract (step 1).
inline void fillLivretStep1(QWidget* page) {
    // Picked one by one: with no signatory loaded the officer stays unpicked, as a test fills it.
    ScreenKit::type(page, "numero_identifiant", " LF-3/2025 ");
    ScreenKit::type(page, "date_delivrance", " 05/03/2025 ");
    ScreenKit::type(page, "numero_livret", " 778 ");
    ScreenKit::type(page, "date_livret", " 3/4/75 ");
    ScreenKit::type(page, "nom_complet", " OUÉDRAOGO Paul ");
    ScreenKit::type(page, "date_naissance", " 1950 ");
    ScreenKit::type(page, "lieu_naissance", "Tiébélé");
    ScreenKit::choice(page, "officier_signataire")->choose("ZONGO Marc");
    ScreenKit::choice(page, "qualite_signataire")->choose("Officier de l'Etat Civil");
}

// A family-booklet extract as the list hands it to its correction.
inline QJsonObject livretRow() {
    return {{"id_acte", 31},
            {"type_acte", "LIVRET_FAMILLE"},
            {"numero_identifiant", "LF-3/2025"},
            {"date_delivrance", "2025-03-05"},
            {"numero_livret", "778"},
            {"date_livret", "1975"},
            {"lieu_livret", "Pô"},
            {"civilite", "Monsieur"},
            {"nom_complet", "OUÉDRAOGO Paul"},
            {"date_naissance", "1950-3-7"},
            {"lieu_naissance", "Tiébélé"},
            {"profession", "Cultivateur"},
            {"domicile", "Secteur 2"},
            {"officier_signataire", "ZONGO Marc"},
            {"qualite_signataire", "Officier de l'Etat Civil"}};
}

// Its wives and children as get_details_livret.php answers them.
inline QJsonObject livretDetails() {
    return {{"status", "success"},
            {"conjointes", QJsonArray{QJsonObject{{"nom_conjoint", "SAWADOGO Awa"},
                                                  {"date_naissance", "1975-04-03"},
                                                  {"lieu_naissance", QJsonValue()},
                                                  {"numero_acte_mariage", "M-12"},
                                                  {"date_mariage", "0000-00-00"}},
                                      QJsonObject{{"nom_conjoint", "KABORÉ Mamou"}, {"date_naissance", "1980"}}}},
            {"enfants", QJsonArray{QJsonObject{{"nom_complet", "OUÉDRAOGO Ali"},
                                               {"date_naissance", "2001-06-05"},
                                               {"lieu_naissance", "Pô"},
                                               {"numero_acte_etat_civil", "N-7"},
                                               {"date_acte", "2001-06-20"}},
                                   QJsonObject{{"nom_complet", "OUÉDRAOGO Awa"}, {"date_naissance", "2004"}}}}};
}

// A non-divorce certificate as the list hands it to its correction.
inline QJsonObject divorceRow() {
    return {{"id_acte", "27"},
            {"type_acte", "NON_DIVORCE"},
            {"numero_identifiant", "8/2025"},
            {"date_delivrance", "2024-03-05"},
            {"civilite", "Monsieur"},
            {"nom_complet", "OUÉDRAOGO Ali"},
            {"date_naissance", "1985-03-12"},
            {"lieu_naissance", "Ziniaré"},
            {"profession", "Maçon"},
            {"domicile", "Secteur 4"},
            {"temoin1_nom", "KONÉ Adama"},
            {"temoin2_nom", "ZONGO Rasmata"},
            {"officier_signataire", "ZONGO Marc"},
            {"qualite_signataire", "Officier de l'Etat Civil"}};
}

// The request sent to `script` (waited for): its encoding, and its fields in order. The caller ends on
// RETURN_IF_FAILED().
inline void checkSent(FakeServer& server, const QString& script, const char* contentType, const Pairs& fields) {
    QVERIFY(server.waitForRequest(script));
    const RecordedRequest sent = server.last(script);
    QVERIFY2(sent.contentType.startsWith(contentType), qPrintable(sent.contentType));
    QCOMPARE(sent.fields, fields);
}

// A save the server took: said so, its button reads ENREGISTRÉ and is off, the preview is on. The caller
// ends on RETURN_IF_FAILED().
inline void checkSaved(QWidget* page) {
    QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("✅ Enregistré avec succès"), 20000);
    QCOMPARE(ScreenKit::button(page, "saveButton")->text(), QString("ENREGISTRÉ"));
    QVERIFY(!ScreenKit::button(page, "saveButton")->isEnabled());
    QVERIFY(ScreenKit::button(page, "previewButton")->isEnabled());
}

// Once saved, another press of the save button sends nothing.
inline void checkSavedOnce(FakeServer& server, QWidget* page, const QString& script) {
    ScreenKit::press(page, "saveButton");
    QTest::qWait(50);
    QCOMPARE(server.count(script), 1);
}

// On a road: the issued certificate's preview names each of `names`, then the screen is left for the list of
// miscellaneous acts, which holds the act under its type. `*list` is that list; the caller ends on
// RETURN_IF_FAILED().
inline void checkIssuedThenListed(CertificateRoadWorld& road, QWidget* page, const QStringList& names,
                                  const QString& numero, const QString& type, RegisterListPage** list) {
    const QString issued = CertificateRoadWorld::previewText(page);
    for (const QString& name : names)
        QVERIFY2(issued.contains(name), qPrintable(issued));
    road.back(page);
    *list = road.openActesList();
    QVERIFY(CertificateRoadWorld::rowOf(*list, numero) >= 0);
    QCOMPARE(CertificateRoadWorld::member(*list, numero, "type_acte"), type);
}

} // namespace CertificateRows
