/*
 * Turns declared tables of keys into the ordered key and value pairs that screens post. Small
 * functions such as typed, trimmed and setting each describe one posted key and the source of its
 * value, and callers join the results into tables. build then walks a table once, from first key
 * to last, and works out each value from the form values, the letterhead and the layout settings
 * of its Input. A table holds descriptions and no form data, so one table can serve any number of
 * builds with different inputs.
 */
#include "services/body_table.h"

#include "services/app_config.h"
#include "services/extrait_template.h"
#include "services/french_dates.h"

namespace Body {

namespace {
// Leaves Key::absent empty; phraseIntro is the one function here that fills it, after the call.
Key make(const QString& key, Source source, const QString& field = {}, const QString& fallback = {}) {
    return Key{key, source, field, fallback};
}

Table many(const QStringList& keys, Source source) {
    Table t;
    t.reserve(keys.size());
    for (const QString& k : keys)
        t.append(make(k, source));
    return t;
}

// A tick is on for the exact text "true" alone: "True", "1" and an empty value are all written as
// off. The default branch writes TickTrueFalse, and also catches a source that is not a tick form.
QString tickText(const QString& held, Source form) {
    const bool on = held == QLatin1String("true");
    switch (form) {
    case Source::TickOuiNon:
        return on ? QStringLiteral("OUI") : QStringLiteral("NON");
    case Source::TickOneZero:
        return on ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return FormValues::trueFalse(on);
    }
}
} // namespace

Key typed(const QString& key, const QString& field) {
    return make(key, Source::Typed, field);
}
Key trimmed(const QString& key, const QString& field) {
    return make(key, Source::Trimmed, field);
}
Key idOrZero(const QString& key, const QString& field) {
    return make(key, Source::IdOrZero, field);
}
Key beforeSlash(const QString& key, const QString& field) {
    return make(key, Source::BeforeSlash, field);
}
Key isoDate(const QString& key, const QString& field) {
    return make(key, Source::IsoDate, field);
}
Key tick(const QString& key, Source form, const QString& field) {
    return make(key, form, field);
}
Key mairieId(const QString& key) {
    return make(key, Source::MairieId);
}
Key entete(const QString& key) {
    return make(key, Source::Entete);
}
Key setting(const QString& key, const QString& fallback, const QString& field) {
    return make(key, Source::Setting, field, fallback);
}
Key settingTrimmed(const QString& key, const QString& fallback, const QString& field) {
    return make(key, Source::SettingTrimmed, field, fallback);
}
Key settingOn(const QString& key, const QString& field) {
    return make(key, Source::SettingOn, field);
}
Key settingOnUnlessOff(const QString& key, const QString& field) {
    return make(key, Source::SettingOnUnlessOff, field);
}
// The text travels in the fallback slot, which build copies out unchanged for this source.
Key fixed(const QString& key, const QString& text) {
    return make(key, Source::Fixed, {}, text);
}
Key trimmedIsoDate(const QString& key, const QString& field) {
    return make(key, Source::TrimmedIsoDate, field);
}
// The posted key is the same for each sentence; what varies is the ending, kept in the fallback
// slot, and the text used for an empty officer or quality.
Key phraseIntro(const QString& ending, const QString& absent) {
    Key k = make(QStringLiteral("phrase_intro"), Source::PhraseIntro, {}, ending);
    k.absent = absent;
    return k;
}

Table typedKeys(const QStringList& keys) {
    return many(keys, Source::Typed);
}
Table trimmedKeys(const QStringList& keys) {
    return many(keys, Source::Trimmed);
}
Table entetes(const QStringList& keys) {
    return many(keys, Source::Entete);
}
// One value serves two margins: margins("10", "15") gives 10 as the fallback of marge_haut and
// marge_bas, and 15 as that of marge_gauche and marge_droite.
Table margins(const QString& topBottom, const QString& sides) {
    return {setting(QStringLiteral("marge_haut"), topBottom), setting(QStringLiteral("marge_bas"), topBottom),
            setting(QStringLiteral("marge_gauche"), sides), setting(QStringLiteral("marge_droite"), sides)};
}

// Gives exactly one pair for each table entry, in table order. An empty value is still sent, and a
// key listed twice is sent twice.
Fields build(const Table& table, const Input& input) {
    using ExtraitTemplates::hasSetting;
    using ExtraitTemplates::settingIsOne;
    using ExtraitTemplates::settingText;
    Fields out;
    out.reserve(table.size());
    for (const Key& k : table) {
        // The name read and the name posted may differ: typed("chef_nom", "nom_complet") reads
        // nom_complet and posts it as chef_nom.
        const QString name = k.field.isEmpty() ? k.key : k.field;
        const QString held = input.values.value(name);
        QString value;
        switch (k.source) {
        case Source::Typed:
            value = held;
            break;
        case Source::Trimmed:
            // A load the agent did not touch goes as it came.
            value = input.values.asLoaded.contains(name) ? held : held.trimmed();
            break;
        case Source::IdOrZero:
            // The test is for an empty value, so a text made of blanks would go out as it stands.
            value = held.isEmpty() ? QStringLiteral("0") : held;
            break;
        case Source::BeforeSlash:
            // "12/2024" gives "12", "12" gives "12", and "/2024" gives an empty text.
            value = held.section(u'/', 0, 0);
            break;
        case Source::IsoDate:
            value = FrenchDates::_formatFRtoSQL(held);
            break;
        case Source::TrimmedIsoDate:
            value = FrenchDates::_formatFRtoSQL(held.trimmed());
            break;
        case Source::TickTrueFalse:
        case Source::TickOuiNon:
        case Source::TickOneZero:
            value = tickText(held, k.source);
            break;
        case Source::MairieId:
            value = QString::number(AppConfig::mairieId());
            break;
        case Source::Entete:
            // Looked up by the posted key, so a field name set on such an entry has no effect.
            value = input.entete.value(k.key);
            break;
        case Source::Setting:
            value = settingText(input.settings, name, k.fallback);
            break;
        case Source::SettingTrimmed:
            value = settingText(input.settings, name, k.fallback).trimmed();
            break;
        case Source::SettingOn:
            value = FormValues::trueFalse(settingIsOne(input.settings.value(name)));
            break;
        case Source::SettingOnUnlessOff:
            // Presence is tested first, because a missing setting has to come out "true" here,
            // where SettingOn would write "false".
            value =
                FormValues::trueFalse(!hasSetting(input.settings, name) || settingIsOne(input.settings.value(name)));
            break;
        case Source::Fixed:
            value = k.fallback;
            break;
        case Source::PhraseIntro: {
            // Hides the outer held on purpose of this sentence: it reads the two signatory fields
            // by name, whatever field the entry carries.
            const auto held = [&](const char* field) {
                const QString v = input.values.value(QLatin1String(field));
                return v.isEmpty() ? k.absent : v;
            };
            // With officer "X", quality "Maire", commune "Y" and the ending ", certifions que :",
            // this gives "Nous, X, Maire de la commune de Y, certifions que :".
            value = QStringLiteral("Nous, ") + held("officier_signataire") + QStringLiteral(", ") +
                    held("qualite_signataire") + QStringLiteral(" de la commune de ") + input.entete.commune +
                    k.fallback;
            break;
        }
        }
        out.append({k.key, value});
    }
    return out;
}

} // namespace Body
