// Monthly sheets, annual report and their PDFs, computed from the stored acts and centres.

#include "acts.h"
#include "pdf_render.h"
#include "scripts.h"

#include <QJsonDocument>

namespace trial {

namespace {

// Counts the acts and centres of one town hall for a month or a year and answers the figures as
// JSON or as a PDF. A request is first read into a checked Period; a sheet function then builds
// one JSON object, a section at a time, and adds the letterhead last. The PDF scripts call the
// same sheet function and turn its JSON into lines, so both forms carry the same figures. In the
// counting helpers shared with the annual report, month 0 stands for the whole year. Declarations
// and judgements are told apart by the act's type, and each count is split by sex.
struct SexCounts {
    qint64 masculin = 0, feminin = 0;
    qint64 total() const { return masculin + feminin; }
    // Only the first letter matters, in either case: "F" and "féminin" count as feminine. Anything
    // else, an empty value included, counts as masculine, so the total still covers every act that
    // was added.
    void add(const QString& sexe, qint64 n) {
        if (sexe.startsWith('F', Qt::CaseInsensitive))
            feminin += n;
        else
            masculin += n;
    }
    QJsonObject json() const { return {{"masculin", masculin}, {"feminin", feminin}, {"total", total()}}; }
};

// Spaces around the word and its case are ignored, so " jugement " is a judgement. Any other type,
// an empty one included, is treated as a declaration by the callers.
bool isJudgement(const QString& type) {
    return type.trimmed().compare(QLatin1String("Jugement"), Qt::CaseInsensitive) == 0;
}

// Counts of one register in a year (and month when month > 0), split by kind of registration and sex.
struct RegisterCounts {
    SexCounts declarations, judgements;
};

// The database does the counting, and the period columns select the acts, not the dates in their
// JSON. Month 0 drops the month condition instead of looking for a month numbered 0.
RegisterCounts registerCounts(Store& store, const char* registre, qint64 mairieId, int year, int month) {
    RegisterCounts out;
    const auto rows =
        month > 0
            ? store.select("SELECT type_acte, sexe, COUNT(*) AS n FROM actes WHERE registre = ? AND mairie_id = ? "
                           "AND periode_annee = ? AND periode_mois = ? GROUP BY type_acte, sexe",
                           {QString::fromLatin1(registre), mairieId, year, month})
            : store.select("SELECT type_acte, sexe, COUNT(*) AS n FROM actes WHERE registre = ? AND mairie_id = ? "
                           "AND periode_annee = ? GROUP BY type_acte, sexe",
                           {QString::fromLatin1(registre), mairieId, year});
    // Several rows may feed one counter, because types and sexes are grouped by their stored text.
    // Rows of 2 for "Jugement" and "F" and of 1 for "jugement" and "f" give 3 feminine judgements,
    // hence the adding rather than assigning.
    for (const Row& r : rows) {
        SexCounts& target = isJudgement(r.value("type_acte").toString()) ? out.judgements : out.declarations;
        target.add(r.value("sexe").toString(), r.value("n").toLongLong());
    }
    return out;
}

// The declarations of a month registered within two months of their event, the delay taken from the event's
// date and the registration date; an act whose dates are not both known is not counted late.
SexCounts withinLegalDelay(Store& store, const char* registre, qint64 mairieId, int year, int month) {
    SexCounts out;
    // The acts are read one by one, not grouped, since the delay has to be worked out from the
    // dates of each.
    for (const Row& r : store.select("SELECT type_acte, sexe, jour, mois, annee, data FROM actes WHERE registre = ? "
                                     "AND mairie_id = ? AND periode_annee = ? AND periode_mois = ?",
                                     {QString::fromLatin1(registre), mairieId, year, month})) {
        if (isJudgement(r.value("type_acte").toString())) continue;
        // Text that is not a number becomes 0, which makes the date invalid. The act then passes
        // the delay test below and is counted as in time.
        const QDate event(r.value("annee").toString().trimmed().toInt(), frenchMonthNumber(r.value("mois").toString()),
                          r.value("jour").toString().trimmed().toInt());
        const QJsonObject data = QJsonDocument::fromJson(r.value("data").toString().toUtf8()).object();
        const auto registered = parseDate(data.value("date_acte").toString());
        // The limit day itself is still in time. addMonths stops at the end of a shorter month: an
        // event of 31 December 2023 may be registered up to 29 February 2024, and 1 March is late.
        // Late acts are left out of the result altogether.
        if (event.isValid() && registered && *registered > event.addMonths(2)) continue;
        out.add(r.value("sexe").toString(), 1);
    }
    return out;
}

// The regime exists only in the JSON, so the acts are read and sorted here rather than counted by
// the database.
QJsonObject marriages(Store& store, qint64 mairieId, int year, int month) {
    qint64 mono = 0, poly = 0;
    const auto rows = month > 0
                          ? store.select("SELECT data FROM actes WHERE registre = 'mariage' AND mairie_id = ? AND "
                                         "periode_annee = ? AND periode_mois = ?",
                                         {mairieId, year, month})
                          : store.select("SELECT data FROM actes WHERE registre = 'mariage' AND mairie_id = ? AND "
                                         "periode_annee = ?",
                                         {mairieId, year});
    // Only the regime says polygamy: the same word in a profession or a place is no regime.
    for (const Row& r : rows) {
        const QJsonObject data = QJsonDocument::fromJson(r.value("data").toString().toUtf8()).object();
        // A missing regime reads as an empty text and counts as monogamy, so the total equals the
        // number of marriages in the period.
        const QString regime = data.value(QLatin1String("regime_matrimonial")).toString();
        (regime.contains(QLatin1String("polygam"), Qt::CaseInsensitive) ? poly : mono)++;
    }
    return {{"monogamie", mono}, {"polygamie", poly}, {"total", mono + poly}};
}

// Takes the finished figures by value and returns them with the letterhead added, which lets each
// sheet end with this call.
QJsonObject letterheadMembers(Store& store, qint64 mairieId, QJsonObject answer) {
    requireMairie(store, mairieId);
    answer.insert("mairie", mairieBlock(store, mairieId));
    // With several active signatories the lowest id wins, so the choice is stable between calls.
    // With none, both members are still sent, as empty texts.
    const auto sig = store.selectOne("SELECT nom, fonction FROM signataires WHERE mairie_id = ? AND is_active = 1 "
                                     "ORDER BY id LIMIT 1",
                                     {mairieId});
    answer.insert("signataire", QJsonObject{{"nom", sig ? sig->value("nom").toString() : QString()},
                                            {"fonction", sig ? sig->value("fonction").toString() : QString()}});
    return answer;
}

QJsonObject fiche1(Store& store, qint64 mairieId, int year, int month) {
    QJsonObject a = success(QStringLiteral("Fiche N° 1 de %1 %2").arg(frenchMonthName(month)).arg(year));
    a.insert("naissances", withinLegalDelay(store, "naissance", mairieId, year, month).json());
    a.insert("deces", withinLegalDelay(store, "deces", mairieId, year, month).json());
    a.insert("mariages", marriages(store, mairieId, year, month));
    // Types are compared exactly. A centre of another type enters no counter and is also absent
    // from the total, which is the sum of the four counters and not the number of centres.
    qint64 hopital = 0, cma = 0, csps = 0, village = 0;
    for (const Row& r : store.select("SELECT type_centre, COUNT(*) AS n FROM centres WHERE mairie_id = ? GROUP BY "
                                     "type_centre",
                                     {mairieId})) {
        const QString t = r.value("type_centre").toString();
        const qint64 n = r.value("n").toLongLong();
        // The accent is why this comparison uses QStringLiteral: QLatin1String would read the
        // UTF-8 bytes of the letter as two characters and never match.
        if (t == QStringLiteral("Hôpital"))
            hopital += n;
        else if (t == QLatin1String("CMA/CM"))
            cma += n;
        else if (t == QLatin1String("CSPS"))
            csps += n;
        else if (t == QLatin1String("Village/Secteur"))
            village += n;
    }
    a.insert("centres", QJsonObject{{"hopital", hopital},
                                    {"cma_cm", cma},
                                    {"csps", csps},
                                    {"village_secteur", village},
                                    {"total", hopital + cma + csps + village}});
    return letterheadMembers(store, mairieId, a);
}

// Age band of a birth judgement: up to 5 years, up to 16 years, beyond (an unknown age counts in the first).
int ageBand(const QJsonObject& data, int year, int month) {
    const int by = data.value("annee_naissance").toString().trimmed().toInt();
    // An absent year or one that is not a number reads as 0 and ends here, before it could give an
    // age of some two thousand years.
    if (by <= 0) return 0;
    // An unknown month of birth is taken as January, which gives the highest age possible for that
    // year.
    const int bm = std::max(1, frenchMonthNumber(data.value("mois_naissance").toString()));
    // The age is taken at the judgement; failing that date, at the registration, and failing both,
    // on the first day of the sheet's month.
    auto when = parseDate(data.value("jugement_date").toString());
    if (!when) when = parseDate(data.value("date_acte").toString());
    const QDate judged = when ? *when : QDate(year, std::max(1, month), 1);
    // Only years and months count, not days. Born in March 2010 and judged in May 2015 gives 5 *
    // 12 + 5 - 3 = 62 months, the second band; judged in March 2015 it gives 60, still the first.
    const int months = (judged.year() - by) * 12 + judged.month() - bm;
    if (months <= 60) return 0;
    // 192 months are 16 years, and the limit itself belongs to this band. The returned number
    // indexes the array of bands in fiche2, so a new band needs a larger array and another member
    // name there.
    if (months <= 192) return 1;
    return 2;
}

QJsonObject fiche2(Store& store, qint64 mairieId, int year, int month) {
    QJsonObject a = success(QStringLiteral("Fiche N° 2 de %1 %2").arg(frenchMonthName(month)).arg(year));
    SexCounts bands[3];
    for (const Row& r : store.select("SELECT type_acte, sexe, data FROM actes WHERE registre = 'naissance' AND "
                                     "mairie_id = ? AND periode_annee = ? AND periode_mois = ?",
                                     {mairieId, year, month})) {
        // Declarations are skipped here and not in the query, so the type is compared with the
        // same tolerance for case and spaces as in the other counts.
        if (!isJudgement(r.value("type_acte").toString())) continue;
        const QJsonObject data = QJsonDocument::fromJson(r.value("data").toString().toUtf8()).object();
        bands[ageBand(data, year, month)].add(r.value("sexe").toString(), 1);
    }
    QJsonObject births;
    // The names follow the order of the bands: t1 is up to 5 years, t2 up to 16 and t3 beyond.
    const char* const names[] = {"t1", "t2", "t3"};
    qint64 total = 0;
    for (int i = 0; i < 3; ++i) {
        births.insert(QLatin1String(names[i]), QJsonObject{{"masculin", bands[i].masculin},
                                                           {"feminin", bands[i].feminin},
                                                           {"sous_total", bands[i].total()}});
        total += bands[i].total();
    }
    births.insert("total", total);
    a.insert("jugements_naissance", births);
    // Death judgements have no age bands, so the grouped count is enough and its declarations are
    // dropped.
    a.insert("jugements_deces", registerCounts(store, "deces", mairieId, year, month).judgements.json());
    return letterheadMembers(store, mairieId, a);
}

// Flattens the two kinds of registration into one level of members. With 6 male and 4 female
// declarations and 1 male and 2 female judgements, decl_t is 10, jug_t is 3 and total is 13.
QJsonObject yearFigures(const RegisterCounts& c) {
    return {{"decl_m", c.declarations.masculin},
            {"decl_f", c.declarations.feminin},
            {"decl_t", c.declarations.total()},
            {"jug_m", c.judgements.masculin},
            {"jug_f", c.judgements.feminin},
            {"jug_t", c.judgements.total()},
            {"total", c.declarations.total() + c.judgements.total()}};
}

QJsonObject annuelle(Store& store, qint64 mairieId, int year) {
    QJsonObject a = success(QStringLiteral("Rapport annuel %1").arg(year));
    // The 0 asks for the whole year. Declarations are counted here whatever their delay, so the
    // twelve monthly first sheets can add up to less than this figure.
    a.insert("naissances", yearFigures(registerCounts(store, "naissance", mairieId, year, 0)));
    a.insert("deces", yearFigures(registerCounts(store, "deces", mairieId, year, 0)));
    a.insert("mariages", marriages(store, mairieId, year, 0));
    // Starts from zeros so that each kind of document is in the answer even when none was issued.
    // The object also serves as the list of accepted kinds.
    QJsonObject other{{"vie_individuel", 0},  {"residence", 0},      {"celibat", 0},
                      {"vie_collectif", 0},   {"non_remariage", 0},  {"non_divorce", 0},
                      {"non_inscription", 0}, {"livret_famille", 0}, {"pub_banc", 0}};
    for (const Row& r : store.select("SELECT type_acte, COUNT(*) AS n FROM actes WHERE registre = 'divers' AND "
                                     "mairie_id = ? AND periode_annee = ? GROUP BY type_acte",
                                     {mairieId, year})) {
        // The stored type in lower case must equal a member's name. Types beginning with "non_ins"
        // are gathered under one name first; those that match no member are ignored. Adding to the
        // value already there matters because several stored spellings can lead to the same
        // member.
        QString member = r.value("type_acte").toString().toLower();
        if (member.startsWith(QLatin1String("non_ins"))) member = QStringLiteral("non_inscription");
        if (other.contains(member)) other.insert(member, other.value(member).toInteger() + r.value("n").toLongLong());
    }
    a.insert("autres_pieces", other);
    return letterheadMembers(store, mairieId, a);
}

struct Period {
    qint64 mairieId;
    int year;
    int month;
};

// Both limits of each range are accepted. The month is read only when the script needs one, so an
// annual request may omit it and gets 0, the value the counting helpers take as the whole year.
Period readPeriod(const ScriptRequest& req, bool withMonth) {
    Period p{req.requiredInt(QStringLiteral("mairie_id")), static_cast<int>(req.requiredInt(QStringLiteral("annee"))),
             withMonth ? static_cast<int>(req.requiredInt(QStringLiteral("mois"))) : 0};
    if (p.year < 1900 || p.year > 2100) throw ScriptError(400, QStringLiteral("Année invalide"));
    if (withMonth && (p.month < 1 || p.month > 12)) throw ScriptError(400, QStringLiteral("Mois invalide"));
    return p;
}

// The figures as sections of "key: value" lines, under the stored letterhead and logo.
DocumentSpec statsDocument(Store& store, qint64 mairieId, const QString& title, const QString& subtitle,
                           const QJsonObject& answer) {
    DocumentSpec spec;
    // A town hall without a row leaves the logo at its default, and the document is still made.
    if (const auto logo = store.selectOne("SELECT logo FROM mairies WHERE id = ?", {mairieId}))
        spec.logo = logo->value("logo").toByteArray();
    spec.title = title;
    spec.subtitle = subtitle;
    const QJsonObject m = answer.value("mairie").toObject();
    // The order is fixed by position, from the region down to the register code, so the members
    // must not be rearranged.
    spec.head = {m.value("region").toString(),  m.value("province").toString(),   m.value("departement").toString(),
                 m.value("commune").toString(), m.value("nom_mairie").toString(), m.value("code_registre").toString()};
    // QJsonObject iterates in the order of its keys, not of insertion, so the first sheet prints
    // centres, deces, mariages, naissances and then signataire. Plain members are no section, and
    // mairie is passed over because the head already shows it.
    for (auto it = answer.begin(); it != answer.end(); ++it) {
        if (!it.value().isObject() || it.key() == QLatin1String("mairie")) continue;
        spec.lines.push_back({it.key(), QString(), true});
        const QJsonObject section = it.value().toObject();
        for (auto f = section.begin(); f != section.end(); ++f) {
            // One level of nesting is unfolded with a dotted name: the age bands of the second
            // sheet become "t1.feminin", "t1.masculin" and "t1.sous_total". An object nested any
            // deeper would come out as an empty value.
            if (f.value().isObject()) {
                const QJsonObject sub = f.value().toObject();
                for (auto g = sub.begin(); g != sub.end(); ++g)
                    spec.lines.push_back({f.key() + '.' + g.key(), g.value().toVariant().toString()});
            } else {
                // The detour through QVariant is needed for the counts: QJsonValue::toString
                // returns an empty text for a number.
                spec.lines.push_back({f.key(), f.value().toVariant().toString()});
            }
        }
    }
    return spec;
}

} // namespace

// The handlers hold a reference to the store and read it anew on each request, so the figures
// follow the acts as they stand and the store must outlive the registry.
void registerStatsScripts(ScriptRegistry& registry, ServerContext& ctx) {
    Store& s = ctx.store;
    using Sheet = QJsonObject (*)(Store&, qint64, int, int);
    // Each monthly sheet has its figures script and its PDF address.
    const auto addMonthlySheet = [&](const char* script, const char* pdfScript, const char* title, Sheet sheet) {
        // The sheet is a plain function pointer copied into the handler, so nothing refers back to
        // the registering lambda once this function has returned.
        registry.add(QLatin1String(script), [&s, sheet](const ScriptRequest& req, httplib::Response& res) {
            const Period p = readPeriod(req, true);
            sendJson(res, sheet(s, p.mairieId, p.year, p.month));
        });
        // Converted as UTF-8 because of the degree sign, and copied into the handler, which needs
        // it on each later call.
        const QString pdfTitle = QString::fromUtf8(title);
        registry.add(QLatin1String(pdfScript), [&s, sheet, pdfTitle](const ScriptRequest& req, httplib::Response& res) {
            const Period p = readPeriod(req, true);
            const QString month = QStringLiteral("MOIS DE : %1 %2").arg(frenchMonthName(p.month).toUpper()).arg(p.year);
            // Computed before the document is built, because statsDocument takes both the head and
            // the sections from this object.
            const QJsonObject figures = sheet(s, p.mairieId, p.year, p.month);
            sendBytes(res, renderPdf(statsDocument(s, p.mairieId, pdfTitle, month, figures)), "application/pdf");
        });
    };
    addMonthlySheet("get_stat_fiche1.php", "stat_fiche1_pdf.php", "FICHE N° 1", fiche1);
    addMonthlySheet("get_stat_fiche2.php", "stat_fiche2_pdf.php", "FICHE N° 2", fiche2);

    registry.add("get_stat_annuelle.php", [&s](const ScriptRequest& req, httplib::Response& res) {
        // Without a month: one that is sent is neither read nor checked.
        const Period p = readPeriod(req, false);
        sendJson(res, annuelle(s, p.mairieId, p.year));
    });
    registry.add("stat_annuelle_pdf.php", [&s](const ScriptRequest& req, httplib::Response& res) {
        const Period p = readPeriod(req, false);
        // The year stands in the title here, so the subtitle passed on is empty, unlike the
        // monthly sheets, which name their month there.
        const QString title = QStringLiteral("RAPPORT ANNUEL DE %1 DE L'ETAT CIVIL").arg(p.year);
        const QJsonObject figures = annuelle(s, p.mairieId, p.year);
        sendBytes(res, renderPdf(statsDocument(s, p.mairieId, title, QString(), figures)), "application/pdf");
    });
}

} // namespace trial
