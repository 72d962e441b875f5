/*
 * Builds the value sets and bodies for a new act out of the form's values. Each function works on
 * its own copy or a const reference, so the caller's form stays unchanged.
 */
#include "services/register_rules.h"

namespace RegisterRules {

const QStringList& actHeadKeys() {
    static const QStringList keys{
        QStringLiteral("type_acte"),    QStringLiteral("identifiant_acte"),  QStringLiteral("date_acte"),
        QStringLiteral("num_registre"), QStringLiteral("centre_etat_civil"), QStringLiteral("nom_prenoms"),
        QStringLiteral("sexe")};
    return keys;
}

Values sentAct(Values form, bool isArchive) {
    // Overwrites the chosen officer even when nothing was typed: an absent key inserts an empty
    // value.
    if (isArchive) form.insert(QStringLiteral("officier_nom"), form.value(kOfficierSaisi));
    for (const QString key : {QStringLiteral("pere_decede"), QStringLiteral("mere_decedee")})
        form.insert(key, FormValues::tick(form, key));
    return form;
}

Fields saveBody(Values act, int mairieId, bool isArchive, const QStringList& keys) {
    act.insert(QStringLiteral("mairie_id"), QString::number(mairieId));
    act.insert(QStringLiteral("is_archive"), FormValues::trueFalse(isArchive));
    return FormValues::ordered(act, keys);
}

Fields doublonBody(const Values& form, int mairieId, const QStringList& keys) {
    // Joined in front rather than inserted into the form, so mairie_id leads whatever keys holds.
    return Fields{{QStringLiteral("mairie_id"), QString::number(mairieId)}} + FormValues::ordered(form, keys, true);
}

} // namespace RegisterRules
