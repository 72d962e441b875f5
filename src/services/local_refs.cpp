/*
 * Gathers four local tables into one Refs value. The reads run one after the other inside a single
 * try block, so the first that throws ends the sequence: its message goes into error, and the
 * members filled before it are returned as they stand. The name lists are derived from those rows
 * at each call.
 */
#include "services/local_refs.h"

#include "services/app_config.h"

namespace LocalRefs {

namespace {
QStringList column(const QList<Row>& rows, const QString& key) {
    QStringList out;
    out.reserve(rows.size());
    for (const Row& row : rows)
        out << row.value(key).toString();
    return out;
}

// An empty table gives nullopt, which a caller can tell apart from a row whose columns are empty.
std::optional<Row> first(const QList<Row>& rows) {
    return rows.isEmpty() ? std::nullopt : std::optional<Row>(rows.first());
}
} // namespace

QStringList Refs::officerNames() const {
    return column(signataires, QStringLiteral("nom"));
}

QStringList Refs::centreNames() const {
    return column(centres, QStringLiteral("nom_centre"));
}

QCoro::Task<Refs> read(Extrait extrait) {
    Refs refs;
    try {
        DatabaseHelper& helper = DatabaseHelper::instance();
        Database* db = co_await helper.database();
        // The letterhead first: a failed centres or signatories read must not cost the documents their
        // town hall.
        refs.mairie = first(co_await helper.query(QStringLiteral("mairie_config")));
        // First takes the table's leading row; the other choice filters on mairie_id, and no match
        // leaves extrait empty without an error.
        if (extrait == Extrait::First)
            refs.extrait = first(co_await helper.query(QStringLiteral("extrait_config")));
        else
            refs.extrait = first(db->select(QStringLiteral("SELECT * FROM extrait_config WHERE mairie_id = ?"),
                                            {AppConfig::mairieId()}));
        refs.centres = co_await helper.query(QStringLiteral("centres"));
        refs.signataires = co_await helper.query(QStringLiteral("signataires"));
    } catch (const DatabaseError& e) {
        refs.error = e.message();
    } catch (const std::exception& e) {
        refs.error = QString::fromLocal8Bit(e.what());
    }
    co_return refs;
}

} // namespace LocalRefs
