#pragma once
// The ordered bodies that screens post, declared as tables: each key names where its value comes from (a value
// of the form, the letterhead, a layout setting, a fixed text) and how it is written. The key order is data.

#include <QList>
#include <QString>
#include <QStringList>

#include "services/api.h"
#include "services/database_helper.h"
#include "services/form_values.h"
#include "services/pdf_entete.h"

namespace Body {

using FormValues::Values;

enum class Source {
    Typed,          // the form's value as it stands
    Trimmed,        // the form's value trimmed, unless it is held as loaded (Values::asLoaded)
    IdOrZero,       // the form's value, "0" while it is empty
    BeforeSlash,    // the form's value up to its first "/" (the whole text when it holds none)
    IsoDate,        // a typed dd/MM/yyyy written yyyy-mm-dd (FrenchDates::_formatFRtoSQL)
    TrimmedIsoDate, // the same of the trimmed value
    TickTrueFalse,
    TickOuiNon,
    TickOneZero,        // a tick held "true"/"false" written "1"/"0"
    MairieId,           // the workstation's town hall as decimal text
    Entete,             // the letterhead value of that key (PdfEntete)
    Setting,            // the layout row's value as text (ExtraitTemplates::settingText), else the fallback
    SettingTrimmed,     // the same, trimmed
    SettingOn,          // "true" when the layout row's value is 1 (or true), else "false"
    SettingOnUnlessOff, // "false" only when the layout row holds the value and it is not 1; else "true"
    Fixed,              // the fallback text itself
    PhraseIntro,        // "Nous, " officer ", " quality " de la commune de " the letterhead's commune + fallback
};

struct Key {
    QString key;
    Source source = Source::Typed;
    QString field;    // the form value (or setting) read; "" = the key itself
    QString fallback; // Setting: the value when absent; Fixed: the text; PhraseIntro: the sentence's ending
    QString absent;   // PhraseIntro: what stands for an officer or a quality not chosen
};
using Table = QList<Key>;

Key typed(const QString& key, const QString& field = {});
Key trimmed(const QString& key, const QString& field = {});
Key idOrZero(const QString& key = QStringLiteral("id_acte"), const QString& field = QStringLiteral("id_acte"));
Key beforeSlash(const QString& key, const QString& field = {});
Key isoDate(const QString& key, const QString& field = {});
Key tick(const QString& key, Source form = Source::TickTrueFalse, const QString& field = {});
Key mairieId(const QString& key = QStringLiteral("mairie_id"));
Key entete(const QString& key);
// The setting read is `field` ("" = the key itself).
Key setting(const QString& key, const QString& fallback, const QString& field = {});
Key settingTrimmed(const QString& key, const QString& fallback, const QString& field = {});
Key settingOn(const QString& key, const QString& field = {});
Key settingOnUnlessOff(const QString& key, const QString& field = {});
Key fixed(const QString& key, const QString& text);
Key trimmedIsoDate(const QString& key, const QString& field = {});
// phrase_intro: the officer and the quality held under officier_signataire and qualite_signataire.
Key phraseIntro(const QString& ending, const QString& absent = {});

// Several keys of one source, in the given order.
Table typedKeys(const QStringList& keys);
Table trimmedKeys(const QStringList& keys);
Table entetes(const QStringList& keys);
// The four margins of the layout settings (marge_haut, marge_bas, marge_gauche, marge_droite), each with the
// fallback of its side.
Table margins(const QString& topBottom, const QString& sides);

struct Input {
    Values values;
    PdfEntete entete;
    Row settings; // the layout row (empty when none)
};
Fields build(const Table& table, const Input& input);

} // namespace Body
