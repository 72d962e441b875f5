// The birth register's rules without widgets: re-casing, date check, officer rule, request bodies.
#include "date_rows.h"
#include "services/birth_rules.h"
#include "services/doublon_check.h"
#include "services/text_utils.h"
#include "test_base.h"
#include "test_registry.h"

#include <QJsonDocument>
#include <QTest>

using BirthRules::Values;

namespace {

// Gives nearly each save key its own name as value, padded with one space on both sides, so a
// request body shows which key a value came from and whether it was trimmed: "nom_prenoms" holds "
// nom_prenoms ". The inserts that follow replace the padding where a rule needs a realistic value.
Values fullForm() {
    Values v;
    const QStringList keys = BirthRules::saveKeys();
    for (const QString& key : keys)
        v.insert(key, QStringLiteral(" ") + key + QStringLiteral(" "));
    v.insert("type_acte", "Jugement");
    v.insert("sexe", "Féminin");
    v.insert("mois_naissance", "Mars");
    v.insert("jour_naissance", "5");
    v.insert("annee_naissance", "2024");
    v.insert("pere_decede", "true");
    v.insert("mere_decedee", "false");
    v.insert("officier_nom", "KABORÉ Awa");
    v.insert("officier_qualite", "Officier de l'Etat Civil Délégué");
    // Differs from officier_nom on purpose: saveBody has to pick one of the two names, and equal
    // names would hide a wrong pick.
    v.insert(BirthRules::kOfficierSaisi, "OUÉDRAOGO Paul");
    // These three are left out of the form so that the body can only get them from saveBody's own
    // arguments and from the day, month and year parts.
    v.remove("mairie_id");
    v.remove("date_naissance_texte");
    v.remove("is_archive");
    return v;
}

} // namespace

// Qt Test pairs each slot ending in _data with the slot of the same name without it and runs that
// slot once per row, so the two must be renamed together. Columns are fetched by name and type,
// and a QFETCH variable must match its addColumn.
class TestBirthRules : public TestBase {
    Q_OBJECT

private slots:
    // Words are split on spaces and empty pieces dropped; the first word goes to capitals, the
    // later ones get a capital followed by small letters. "  ouédraogo   aWA  marie " thus becomes
    // "OUÉDRAOGO Awa Marie".
    void formatName_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blanks collapsed, first word in capitals") << "  ouédraogo   aWA  marie "
                                                                  << "OUÉDRAOGO Awa Marie";
        QTest::newRow("hyphen kept in one word") << "jean-baptiste kaboré"
                                                 << "JEAN-BAPTISTE Kaboré";
        QTest::newRow("capital after a hyphen") << "kaboré jean-baptiste MARIE-claire"
                                                << "KABORÉ Jean-Baptiste Marie-Claire";
        // A leading or trailing hyphen leaves an empty piece beside it; the hyphen has to survive
        // and the letters next to it are still re-cased.
        QTest::newRow("hyphen at an end") << "zongo -awa marie-"
                                          << "ZONGO -Awa Marie-";
        QTest::newRow("single word") << "zongo"
                                     << "ZONGO";
        QTest::newRow("already in form") << "SAWADOGO Issa"
                                         << "SAWADOGO Issa";
        // Input without a single word comes back as typed, three blanks here, instead of being
        // collapsed to an empty string.
        QTest::newRow("blanks only untouched") << "   "
                                               << "   ";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("accented capitals lowered") << "éLODIE ÉMILE"
                                                   << "ÉLODIE Émile";
        // "a\tb" counts as one word, and as the first one it is put wholly in capitals, which is
        // why B is a capital while the tab stays in place.
        QTest::newRow("tab inside a word is not a separator") << "a\tb c"
                                                              << "A\tB C";
    }
    void formatName() {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QCOMPARE(TextUtils::formatName(typed), expected);
    }

    void dateCoherence_data() {
        DateRows::addColumns();
        const QString range = "Le jour doit être compris entre 1 et 31.";
        const QString month = "Veuillez préciser le mois.";
        const QString feb29 = "Février ne peut pas dépasser 29 jours.";
        // Without a day there is nothing to check: an empty or blank day gives no message, even
        // with an unknown month.
        DateRows::add("empty day", "", "Inconnu", "", "");
        DateRows::add("blank day", "   ", "Février", "2023", "");
        DateRows::add("day 0", "0", "Mars", "2020", range);
        DateRows::add("day 32", "32", "Janvier", "", range);
        // Text that is not a whole number gets the same range message as 0 or 32; "5.0" below is
        // refused likewise.
        DateRows::add("not a number", "3a", "Janvier", "", range);
        // Fixes the order of the checks: both the day and the month are wrong here, and the day's
        // range is reported first.
        DateRows::add("day 0 before the month rule", "0", "Inconnu", "", range);
        DateRows::add("decimal day", "5.0", "Mars", "", range);
        DateRows::add("month unknown", "12", "Inconnu", "2000", month);
        DateRows::add("31 november", "31", "Novembre", "", "Le mois de Novembre ne compte que 30 jours.");
        DateRows::add("31 april, de before a vowel", "31", "Avril", "", "Le mois de Avril ne compte que 30 jours.");
        DateRows::add("31 june", "31", "Juin", "1999", "Le mois de Juin ne compte que 30 jours.");
        // The year plays no part outside February, so an unreadable "x" changes nothing.
        DateRows::add("31 september", "31", "Septembre", "x", "Le mois de Septembre ne compte que 30 jours.");
        DateRows::add("30 november", "30", "Novembre", "", "");
        DateRows::add("31 december", "31", "Décembre", "", "");
        DateRows::add("31 august", "31", "Août", "", "");
        // With no year, February is given the benefit of the doubt: 29 passes and 30 gets the
        // general message. A year that is not a number, "deux" below, is treated the same way.
        DateRows::add("29 feb, no year", "29", "Février", "", "");
        DateRows::add("30 feb, no year", "30", "Février", "", feb29);
        DateRows::add("30 feb, year not a number", "30", "Février", "deux", feb29);
        DateRows::add("29 feb 2024", "29", "Février", "2024", "");
        DateRows::add("30 feb 2024", "30", "Février", "2024", "En 2024 (bissextile), Février compte 29 jours.");
        DateRows::add("29 feb 2023", "29", "Février", "2023", "En 2023, Février ne compte que 28 jours.");
        DateRows::add("28 feb 2023", "28", "Février", "2023", "");
        // Century years follow the Gregorian rule: 1900 divides by 100 but not by 400, so it has
        // 28 days in February, while 2000 divides by 400 and accepts the 29th.
        DateRows::add("29 feb 1900", "29", "Février", "1900", "En 1900, Février ne compte que 28 jours.");
        DateRows::add("29 feb 2000", "29", "Février", "2000", "");
        // The year is read as a number before use, so " 02024 " is leap year 2024 and the message
        // shows it without the zero or the blanks.
        DateRows::add("year with zeros and blanks", "30", "Février", " 02024 ",
                      "En 2024 (bissextile), Février compte 29 jours.");
        DateRows::add("day with blanks", " 31 ", "Avril", "", "Le mois de Avril ne compte que 30 jours.");
    }
    void dateCoherence() {
        QFETCH(QString, day);
        QFETCH(QString, month);
        QFETCH(QString, year);
        QFETCH(QString, message);
        // No message and an empty message count as equal here, because a null QString compares
        // equal to an empty one; rows with a valid date therefore expect "".
        QCOMPARE(BirthRules::dateCoherenceMessage(day, month, year).value_or(QString()), message);
    }

    void officerRule_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quality");
        QTest::newRow("deputy") << "ZONGO Ali"
                                << "Officier de l'Etat Civil Délégué";
        QTest::newRow("officer") << "KABORÉ Awa"
                                 << "Officier de l'Etat Civil";
        QTest::newRow("other capitals") << "SANOU Léa"
                                        << "Officier de l'Etat Civil";
        QTest::newRow("other function") << "TRAORÉ Jean"
                                        << "Officier de l'Etat Civil";
        QTest::newRow("no function") << "DIALLO Sita"
                                     << "Officier de l'Etat Civil";
        // The rows hold this name twice, "Adjoint" first and the deputy function second. The
        // search stops at the first match, so the second row must not make this officer a deputy.
        QTest::newRow("first row of the name only") << "DOUBLE Nom"
                                                    << "Officier de l'Etat Civil";
        QTest::newRow("unknown name") << "PERSONNE"
                                      << "Officier de l'Etat Civil";
    }
    void officerRule() {
        QFETCH(QString, name);
        QFETCH(QString, quality);
        // Only the exact deputy wording yields the deputy quality. Another function, other
        // capitals, a row without "fonction" or a name found nowhere all fall back to "Officier de
        // l'Etat Civil".
        const QList<QVariantMap> rows{
            {{"nom", "ZONGO Ali"}, {"fonction", "Officier de l'Etat Civil Délégué"}},
            {{"nom", "KABORÉ Awa"}, {"fonction", "Officier de l'Etat Civil"}},
            {{"nom", "SANOU Léa"}, {"fonction", "officier de l'etat civil délégué"}},
            {{"nom", "TRAORÉ Jean"}, {"fonction", "Maire"}},
            {{"nom", "DIALLO Sita"}},
            {{"nom", "DOUBLE Nom"}, {"fonction", "Adjoint"}},
            {{"nom", "DOUBLE Nom"}, {"fonction", "Officier de l'Etat Civil Délégué"}},
        };
        QCOMPARE(BirthRules::qualityForOfficer(rows, name), quality);
    }

    // The town comes from nom_mairie; a null value, a missing key and no settings row at all each
    // fall back to the second argument.
    void tribunal() {
        QCOMPARE(BirthRules::defaultTribunal(QVariantMap{{"nom_mairie", "Koudougou"}}, "Entête"),
                 QString("Tribunal Départemental de Koudougou"));
        QCOMPARE(BirthRules::defaultTribunal(QVariantMap{{"nom_mairie", QVariant()}}, "Entête"),
                 QString("Tribunal Départemental de Entête"));
        QCOMPARE(BirthRules::defaultTribunal(QVariantMap{{"region", "Centre"}}, "Entête"),
                 QString("Tribunal Départemental de Entête"));
        QCOMPARE(BirthRules::defaultTribunal(std::nullopt, "Entête"), QString("Tribunal Départemental de Entête"));
    }

    void saveBody_data() {
        QTest::addColumn<bool>("archive");
        QTest::newRow("declaration") << false;
        QTest::newRow("archive") << true;
    }
    void saveBody() {
        QFETCH(bool, archive);
        const Fields body = BirthRules::saveBody(fullForm(), 7, archive);
        // The size and the ordered key list together catch a key that is missing, doubled, added
        // or moved. dateTextWithEmptyParts reads the body by position, so a change in the order of
        // saveKeys also shifts its indexes.
        QCOMPARE(body.size(), 36);
        QStringList keys;
        for (const auto& kv : body)
            keys << kv.first;
        QCOMPARE(keys, BirthRules::saveKeys());
        // Returns the first value under a key, with a marker for a missing one so that it can't be
        // mistaken for a field sent empty.
        auto value = [&](const QString& k) {
            for (const auto& kv : body)
                if (kv.first == k) return kv.second;
            return QString("<absent>");
        };
        QCOMPARE(value("mairie_id"), QString("7"));
        QCOMPARE(value("identifiant_acte"), QString(" identifiant_acte ")); // not trimmed by the save
        QCOMPARE(value("date_naissance_texte"), QString("5 Mars 2024"));
        QCOMPARE(value("declarant_nom_prenoms"), QString(" declarant_nom_prenoms ")); // sent for a judgment too
        QCOMPARE(value("pere_decede"), QString("true"));
        QCOMPARE(value("mere_decedee"), QString("false"));
        // The archive flag alone decides the name sent: the one typed under kOfficierSaisi for an
        // archive, the one under officier_nom otherwise. The typed name's own key must never reach
        // the body, as checked below.
        QCOMPARE(value("officier_nom"), archive ? QString("OUÉDRAOGO Paul") : QString("KABORÉ Awa"));
        QCOMPARE(value("is_archive"), archive ? QString("true") : QString("false"));
        QVERIFY(!keys.contains(BirthRules::kOfficierSaisi));
        QVERIFY(!keys.contains("date_impression"));
    }

    void dateTextWithEmptyParts() {
        Values v{{"mois_naissance", "Inconnu"}};
        const Fields body = BirthRules::saveBody(v, 1, false);
        // The joining spaces stay when a part is empty: no day, a space, "Inconnu", a space, no
        // year gives " Inconnu ". Keys absent from the form are still sent, as empty text or, for
        // a tick such as pere_decede, as "false".
        QCOMPARE(body.at(11), qMakePair(QString("date_naissance_texte"), QString(" Inconnu ")));
        QCOMPARE(body.at(5), qMakePair(QString("centre_etat_civil"), QString()));
        QCOMPARE(body.at(19), qMakePair(QString("pere_decede"), QString("false")));
    }

    void doublonBody() {
        // Unlike the save, the duplicate check trims its values: " nom_prenoms " in the form is
        // expected as "nom_prenoms". The comparison covers the order of the fields too.
        const Fields body = BirthRules::doublonBody(fullForm(), 3);
        const Fields expected{{"mairie_id", "3"},
                              {"identifiant_acte", "identifiant_acte"},
                              {"nom_prenoms", "nom_prenoms"},
                              {"sexe", "Féminin"},
                              {"jour_naissance", "5"},
                              {"mois_naissance", "Mars"},
                              {"annee_naissance", "2024"},
                              {"pere_nom_prenoms", "pere_nom_prenoms"},
                              {"mere_nom_prenoms", "mere_nom_prenoms"}};
        QCOMPARE(body, expected);
    }

    void doublonCardLines_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QStringList>("lines");
        // The year is a JSON number while the day is a string; both have to come out as plain text
        // in the second line.
        QTest::newRow("full") << QByteArray(R"({"nom_prenoms":"ZONGO Ali","sexe":"Masculin","jour_naissance":"5",
            "mois_naissance":"Mars","annee_naissance":2024,"lieu_naissance":"Koudougou",
            "pere_nom_prenoms":"ZONGO Issa","mere_nom_prenoms":"SANOU Léa","identifiant_acte":"0012/2024"})")
                              << QStringList{"ZONGO Ali", "Masculin — 5 Mars 2024 — Koudougou", "Père : ZONGO Issa",
                                             "Mère : SANOU Léa", "N° 0012/2024"};
        // An empty parent drops its whole line, but the sex, date and place line keeps its
        // separators. Its four middle spaces are one from each dash and two between the empty day,
        // month and year.
        QTest::newRow("no father, mother given")
            << QByteArray(R"({"nom_prenoms":"A","pere_nom_prenoms":"","mere_nom_prenoms":"M","identifiant_acte":"1"})")
            << QStringList{"A", " —    — ", "Mère : M", "N° 1"};
        // A null father and an absent mother are dropped alike, whereas the number line is kept
        // with nothing after "N° ".
        QTest::newRow("name and sex only, null members")
            << QByteArray(R"({"nom_prenoms":"B","sexe":"Féminin","pere_nom_prenoms":null})")
            << QStringList{"B", "Féminin —    — ", "N° "};
    }
    void doublonCardLines() {
        QFETCH(QByteArray, record);
        QFETCH(QStringList, lines);
        const QJsonObject o = QJsonDocument::fromJson(record).object();
        // Malformed JSON parses to an empty object, so a typing slip in a row stops here instead
        // of looking like a layout error.
        QVERIFY(!o.isEmpty());
        const Doublon::Layout layout =
            Doublon::registerLayout("nom_prenoms", "sexe", "jour_naissance", "mois_naissance", "annee_naissance",
                                    "lieu_naissance", "pere_nom_prenoms", "mere_nom_prenoms", "identifiant_acte");
        // lineText gives no value for a line to be left out, so only the lines really shown are
        // collected, in layout order.
        QStringList shown;
        for (const Doublon::Line& line : layout)
            if (auto t = Doublon::lineText(o, line)) shown << *t;
        QCOMPARE(shown, lines);
    }
};

VELTARO_TEST_GUILESS_MAIN(TestBirthRules)
#include "test_birth_rules.moc"
