/*
 * Judges the death date as the agent fills it in, builds the bodies that check, save and update a
 * death act, and reads a stored act back. actKeys() is the spine: the save keys, the form readings
 * and the update table are derived from it, while doublonBody() and mentionKeys() keep lists of
 * their own. A new act goes through actValues() into saveBody(); a stored one goes through
 * readStored(), which chains loadId() and readAct(), and a correction leaves by updateBody(). The
 * key lists and tables are function-local statics, built on first use and then shared by
 * reference.
 */
#include "services/death_rules.h"

#include "services/birth_rules.h"
#include "services/body_table.h"
#include "services/json_read.h"

namespace DeathRules {

// isMarried() searches these texts for "Marié" and readings() falls back on "Célibataire", so a
// change of spelling here has to be made there too.
const QStringList& maritalSituations() {
    static const QStringList list{QStringLiteral("Célibataire"), QStringLiteral("Marié"),    QStringLiteral("Mariée"),
                                  QStringLiteral("Divorcé"),     QStringLiteral("Divorcée"), QStringLiteral("Veuf"),
                                  QStringLiteral("Veuve")};
    return list;
}

// A case-sensitive substring test, so one comparison accepts both "Marié" and "Mariée";
// "Divorcée", "Veuf" and an empty text give false.
bool isMarried(const QString& situation) {
    return situation.contains(QStringLiteral("Marié"));
}

bool checksDateOn(DateEvent event) {
    switch (event) {
    case DateEvent::DayEdited:
    case DateEvent::DayLeft:
    case DateEvent::MonthChosen:
    case DateEvent::YearLeft:
        return true;
    // A year being typed passes through partial values such as "20" on the way to "2024"; YearLeft
    // judges the finished one.
    case DateEvent::YearEdited:
        return false;
    }
    // Reached only by a value outside the enumeration. With no default label above, a compiler
    // that checks enum switches can point out a DateEvent left unhandled.
    return false;
}

// Judges the whole date first, then holds the message back at the moments when it would come too
// early.
std::optional<QString> dateAlert(DateEvent event, const QString& dayText, const QString& month,
                                 const QString& yearText) {
    if (!checksDateOn(event)) return std::nullopt;
    // The registers judge a date by the same rules and messages; only the moments of the check differ.
    const std::optional<QString> message = BirthRules::dateCoherenceMessage(dayText, month, yearText);
    // While the day is typed, "0" is the start of "05"; leaving "Jour" judges it.
    if (event == DateEvent::DayEdited && dayText.trimmed() == u"0") return std::nullopt;
    // A day is checked against its month once one is chosen: the missing month is said when a month is chosen,
    // the year is left, or the day is left with the year already given (nothing comes after it then); not while
    // the day is typed, nor when it is left for "Mois" before any year.
    const bool onTheDay = event == DateEvent::DayEdited || (event == DateEvent::DayLeft && yearText.trimmed().isEmpty());
    // The comparison is by wording: the alert is held back only while BirthRules returns exactly
    // the text of kMonthMissing. If day "12" is left with an empty year, that message is dropped;
    // with year "2024", onTheDay is false and the message goes out.
    if (onTheDay && message == kMonthMissing) return std::nullopt;
    return message;
}

// Day "12" with "Inconnu" is refused, while an empty or blank day passes with any month. Whether
// the day fits the month is not judged here.
QString saveDateProblem(const QString& dayText, const QString& month) {
    return !dayText.trimmed().isEmpty() && month == u"Inconnu" ? kMonthMissing : QString();
}

QString defaultTribunal(const QString& nomMairieEntete) {
    // The birth register's rule without a town-hall row: the letterhead name.
    return BirthRules::defaultTribunal(std::nullopt, nomMairieEntete);
}

// The 31 keys below follow the head supplied by RegisterRules, and their position is the order of
// sending. A new key is read as plain text and sent trimmed unless it is also named in readings()
// and updateTable(), which is where dates, ticks and held choices get their special treatment.
const QStringList& actKeys() {
    static const QStringList keys = RegisterRules::actHeadKeys() + QStringList{
                                                                       QStringLiteral("date_naissance_defunt"),
                                                                       QStringLiteral("lieu_naissance_defunt"),
                                                                       QStringLiteral("jour_deces"),
                                                                       QStringLiteral("mois_deces"),
                                                                       QStringLiteral("annee_deces"),
                                                                       QStringLiteral("heure_deces"),
                                                                       QStringLiteral("lieu_deces"),
                                                                       QStringLiteral("profession_defunt"),
                                                                       QStringLiteral("domicile_defunt"),
                                                                       QStringLiteral("situation_matrimoniale"),
                                                                       QStringLiteral("date_mariage"),
                                                                       QStringLiteral("nom_epoux_se"),
                                                                       QStringLiteral("nom_pere"),
                                                                       QStringLiteral("date_naissance_pere"),
                                                                       QStringLiteral("lieu_naissance_pere"),
                                                                       QStringLiteral("profession_pere"),
                                                                       QStringLiteral("domicile_pere"),
                                                                       QStringLiteral("pere_decede"),
                                                                       QStringLiteral("nom_mere"),
                                                                       QStringLiteral("date_naissance_mere"),
                                                                       QStringLiteral("lieu_naissance_mere"),
                                                                       QStringLiteral("profession_mere"),
                                                                       QStringLiteral("domicile_mere"),
                                                                       QStringLiteral("mere_decedee"),
                                                                       QStringLiteral("declarant_nom_prenoms"),
                                                                       QStringLiteral("declarant_lien_parente"),
                                                                       QStringLiteral("jugement_num"),
                                                                       QStringLiteral("jugement_date"),
                                                                       QStringLiteral("jugement_tribunal"),
                                                                       QStringLiteral("officier_nom"),
                                                                       QStringLiteral("officier_qualite"),
                                                                   };
    return keys;
}

const QStringList& saveKeys() {
    static const QStringList keys =
        QStringList{QStringLiteral("mairie_id")} + actKeys() + QStringList{QStringLiteral("is_archive")};
    return keys;
}

// RegisterRules::sentAct() settles the values; the loop then keeps the act's keys alone, so other
// form entries are dropped and each act key has an entry even if the form lacked it.
Values actValues(const Values& form, bool isArchive) {
    const Values sent = RegisterRules::sentAct(form, isArchive);
    Values out;
    // The loop below copies values key by key, so asLoaded has to be carried over separately or it
    // would be lost.
    out.asLoaded = sent.asLoaded;
    for (const QString& key : actKeys())
        out.insert(key, sent.value(key));
    return out;
}

// isArchive is used twice, once to settle the act's values and once by the shared builder; both
// steps must get the same answer.
Fields saveBody(const Values& form, int mairieId, bool isArchive) {
    return RegisterRules::saveBody(actValues(form, isArchive), mairieId, isArchive, saveKeys());
}

// Works from the raw form, not from actValues(), and sends just the keys that identify the
// deceased, the death date and the parents.
Fields doublonBody(const Values& form, int mairieId) {
    static const QStringList keys{
        QStringLiteral("identifiant_acte"), QStringLiteral("nom_prenoms"), QStringLiteral("sexe"),
        QStringLiteral("jour_deces"),       QStringLiteral("mois_deces"),  QStringLiteral("annee_deces"),
        QStringLiteral("nom_pere"),         QStringLiteral("nom_mere")};
    return RegisterRules::doublonBody(form, mairieId, keys);
}

const QStringList& mentionKeys() {
    static const QStringList keys{QStringLiteral("mention_rectification"), QStringLiteral("mention_mort_bf"),
                                  QStringLiteral("autres_mentions")};
    return keys;
}

namespace {
// One reading per act key, chosen by the first branch that matches. In consultation the situation
// and the month fall through to plain text, so a value missing from the record is not shown as if
// it had been recorded.
QList<FormLoad::Reading> readings(bool consultation) {
    using namespace FormLoad;
    static const QStringList dates{QStringLiteral("date_acte"), QStringLiteral("date_mariage"),
                                   QStringLiteral("jugement_date")};
    // The identifier is not part of the act's own keys, so it is added ahead of the loop;
    // readAct() asks for it in correction.
    QList<Reading> out{text(kIdDeces)};
    for (const QString& key : actKeys()) {
        if (key == u"type_acte")
            out << text(key, {}, QStringLiteral("Déclaration"));
        else if (dates.contains(key))
            out << date(key);
        else if (key == u"sexe")
            out << sex(key);
        else if (key == u"pere_decede" || key == u"mere_decedee")
            out << tick(key);
        else if (!consultation && key == u"situation_matrimoniale")
            out << text(key, {}, QStringLiteral("Célibataire"));
        else if (!consultation && key == u"mois_deces")
            out << text(key, {}, QStringLiteral("Inconnu"));
        else
            out << text(key);
    }
    return out;
}
} // namespace

const QList<FormLoad::Reading>& correctionReadings() {
    static const QList<FormLoad::Reading> r = readings(false);
    return r;
}

const QList<FormLoad::Reading>& consultationReadings() {
    static const QList<FormLoad::Reading> r = readings(true);
    return r;
}

// A blank id_sql counts as absent: " " with id_deces "42" gives "42". The result is "" when both
// are blank, which readStored() tests before asking the server.
QString loadId(const QJsonObject& row) {
    const QString idSql = Json::textOr(row.value(u"id_sql")).trimmed();
    return idSql.isEmpty() ? Json::textOr(row.value(u"id_deces")).trimmed() : idSql;
}

ActLoad readAct(const HttpResult& result, bool correction) {
    return correction ? FormLoad::readAct(result, correctionReadings(), kIdDeces)
                      : FormLoad::readAct(result, consultationReadings());
}

// Read from the raw record because the readings cover the act's keys, and the mentions are not
// among them.
Values mentions(const QJsonObject& record, const QJsonObject& row) {
    return FormLoad::recordOrRow(record, row, mentionKeys());
}

// The row is taken by value because a coroutine may resume after the caller's object is gone.
// Callers should test cause rather than act.ok: when the local tables fail, the act is filled and
// cause is set as well.
QCoro::Task<StoredAct> readStored(QJsonObject row, bool correction) {
    StoredAct out;
    const QString id = loadId(row);
    if (id.isEmpty()) {
        // Set at both levels, so a caller looking at the act alone also finds the reason.
        out.cause = out.act.cause = QStringLiteral("identifiant de l'acte absent");
        co_return out;
    }
    const Fields query{{QStringLiteral("action"), QStringLiteral("get")}, {QStringLiteral("id_deces"), id}};
    const QString url = Api::url(QStringLiteral("sync_deces.php?") + Api::encodeQuery(query));
    const HttpResult result = co_await Api::get(url);
    out.act = readAct(result, correction);
    if (!out.act.ok) {
        out.cause = out.act.cause;
        co_return out;
    }
    // Comes after the act has been accepted, so a failed request costs no local read and leaves
    // refs at its defaults.
    out.refs = co_await LocalRefs::read(LocalRefs::Extrait::OwnTownHall);
    out.cause = out.refs.error;
    co_return out;
}

// Pairs each key sent with the way its value is prepared; the order of the entries is the order of
// updateKeys().
const Body::Table& updateTable() {
    static const Body::Table table = [] {
        // Sent as the form holds them: the dates as shown and the drop-downs' held choices.
        static const QStringList asHeld{QStringLiteral("type_acte"),         QStringLiteral("date_acte"),
                                        QStringLiteral("centre_etat_civil"), QStringLiteral("sexe"),
                                        QStringLiteral("mois_deces"),        QStringLiteral("situation_matrimoniale"),
                                        QStringLiteral("date_mariage"),      QStringLiteral("jugement_date"),
                                        QStringLiteral("officier_nom"),      QStringLiteral("officier_qualite")};
        // The identifier travels as id_sql but is taken from the form key id_deces, the one
        // updateBody() fills.
        Body::Table t{Body::fixed(QStringLiteral("action"), QStringLiteral("update")),
                      Body::typed(QStringLiteral("id_sql"), kIdDeces), Body::mairieId()};
        // Ticks are tested first, then the held list, and the rest is trimmed: pere_decede goes as
        // a tick, date_mariage as held, nom_pere trimmed. A name in asHeld has no effect unless
        // actKeys() contains it.
        for (const QString& key : actKeys()) {
            if (key == u"pere_decede" || key == u"mere_decedee")
                t << Body::tick(key);
            else
                t << (asHeld.contains(key) ? Body::typed(key) : Body::trimmed(key));
        }
        t << Body::fixed(QStringLiteral("is_archive"), QStringLiteral("false"));
        return t;
    }();
    return table;
}

// Derived from the table itself, so the list cannot drift from what the table describes.
const QStringList& updateKeys() {
    static const QStringList keys = [] {
        QStringList k;
        for (const Body::Key& key : updateTable())
            k << key.key;
        return k;
    }();
    return keys;
}

Fields updateBody(const Values& form, const QString& idSql) {
    Body::Input input;
    input.values = form;
    // Written after the form is copied, so the identifier passed in replaces one already held
    // under that key. The caller's form stays unchanged.
    input.values.insert(kIdDeces, idSql);
    return Body::build(updateTable(), input);
}

} // namespace DeathRules
