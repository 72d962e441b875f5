/*
 * Drives a register's new-act form: it fills the form from local reference data, swaps the
 * declarant and judgment sections, and saves after a duplicate check. The derived page supplies
 * the fields, which are reached here by key, and the body to send. readReferences() keeps the
 * officers' rows that later officer choices look up, and addEntryActions() keeps the button that
 * the save needs.
 */
#include "screens/registres/register_entry.h"

#include "screens/registres/date_alert.h"
#include "screens/registres/register_save.h"
#include "services/app_config.h"
#include "services/birth_rules.h"
#include "widgets/theme.h"

#include <QDebug>

RegisterEntryPage::RegisterEntryPage(const QString& title, const QColor& colour, bool isArchive,
                                     RegisterEntry::Config config, QWidget* parent)
    : FormKit::FormPage(title, colour, 700, parent), m_isArchive(isArchive), m_config(std::move(config)) {
    m_form = new FormKit::Form(this, isArchive ? Theme::blueGrey : Theme::primary);
}

void RegisterEntryPage::addEntryActions(const RegisterEntry::Look& extrait, std::function<void()> onExtrait,
                                        const RegisterEntry::Look& copie, std::function<void()> onCopie,
                                        const QColor& saveColour) {
    addAction(extrait.label, extrait.glyph, extrait.colour, std::move(onExtrait))
        ->setObjectName(QStringLiteral("extraitButton"));
    addAction(copie.label, copie.glyph, copie.colour, std::move(onCopie))->setObjectName(QStringLiteral("copieButton"));
    // Kept because _sauvegarderActe() hands it to saveOnce(); it is null until this method has
    // run.
    m_saveButton = addAction(QStringLiteral("ENREGISTRER"), QStringLiteral("💾"), saveColour, [this] {
        if (isSaving() || isSaved()) return;
        _sauvegarderActe();
    });
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
}

void RegisterEntryPage::bindTypeAndOfficer() {
    // Applied once by hand, so the right section shows before the agent has chosen anything.
    setTypeActe(m_form->value(QStringLiteral("type_acte")));
    m_form->onChosen(QStringLiteral("type_acte"), [this](const QString& type) { setTypeActe(type); });
    if (!m_isArchive)
        m_form->onChosen(QStringLiteral("officier_nom"),
                         [this](const QString& name) { _majQualiteDepuisSignataire(name); });
}

void RegisterEntryPage::setTypeActe(const QString& type) {
    // The match is exact: any other type, an empty one included, shows the declarant. One of the
    // two sections is shown, never both.
    const bool jugement = type == QLatin1String("Jugement");
    showSection(QStringLiteral("declarant"), !jugement);
    showSection(QStringLiteral("jugement"), jugement);
}

QCoro::Task<void> RegisterEntryPage::readReferences() {
    setState(State::Loading);
    const std::optional<LocalRefs::Refs> read = co_await alive(LocalRefs::read(m_config.extrait));
    // No result at all differs from a failed read, which still brings Refs, with ok() false, and
    // goes on to fill what it can.
    if (!read) co_return;
    const LocalRefs::Refs& refs = *read;
    m_signataires = refs.signataires;
    m_mairie = refs.mairie;
    m_extrait = refs.extrait;
    referencesRead();
    const QStringList centreNames = refs.centreNames();
    const QStringList officers = refs.officerNames();
    // The lists are filled before a value is chosen from them. An empty list leaves its field's
    // value alone.
    m_form->setItemsFrom(QStringLiteral("centres"), centreNames);
    m_form->setItemsFrom(QStringLiteral("signataires"), officers);
    if (!centreNames.isEmpty()) m_form->setValue(QStringLiteral("centre_etat_civil"), centreNames.first());
    // Goes through the officer rule so that name and quality change together; the rule searches
    // m_signataires, which was set above.
    if (!m_isArchive && !officers.isEmpty()) _majQualiteDepuisSignataire(officers.first());
    if (!refs.ok()) qDebug().noquote() << m_config.readErrorLabel + refs.error;
    // Only Loading becomes Ready, so a state set in the meantime, for instance by
    // referencesRead(), is kept.
    if (isLoading()) setState(State::Ready);
}

bool RegisterEntryPage::entriesSendable() {
    if (m_form->validateEntries()) return true;
    revealFirstError(*m_form);
    return false;
}

void RegisterEntryPage::_majQualiteDepuisSignataire(const QString& name) {
    // Redundant when the agent picked the name in the form, but needed when readReferences()
    // passes the first officer.
    m_form->setValue(QStringLiteral("officier_nom"), name);
    m_form->setValue(QStringLiteral("officier_qualite"), BirthRules::qualityForOfficer(m_signataires, name));
}

void RegisterEntryPage::_alerteDate(const QString& message) {
    if (ask([this, &message] { return DateAlert::show(this, message); })) DateAlert::clearDay(*m_form, m_config.dayKey);
}

Send::Request<QJsonArray> RegisterEntryPage::_verifierDoublon(const FormKit::Values& values) const {
    // Only builds the request; saveOnce() receives it as a step. doublonBody has no default, and
    // calling an empty std::function throws, so each register must set it.
    return RegisterSave::duplicateCheck(m_config.doublonScript, m_config.doublonBody(values, AppConfig::mairieId()));
}

bool RegisterEntryPage::_afficherDialogDoublon(const QJsonArray& records) {
    return Doublon::show(this, records, m_config.doublonLayout, m_config.doublonTexts);
}

QCoro::Task<void> RegisterEntryPage::_sauvegarderActe() {
    if (isSaving() || isSaved()) co_return;
    // A refusal scrolls to its message: the button stands far below the fields.
    const bool centre = FormKit::centreListed(*m_form);
    // centreListed() was called above, not in this condition, where a failing validate() would
    // short-circuit it.
    if (!m_form->validate() || !centre) {
        revealFirstError(*m_form);
        co_return;
    }
    // One snapshot: the check judges exactly what the save sends, the act's type included.
    const FormKit::Values snapshot = m_form->snapshot();
    // The steps are prepared in full before the wait, so edits made in the form during the check
    // do not reach the save.
    RegisterSave::Steps steps;
    steps.check = _verifierDoublon(snapshot);
    steps.confirm = [this](const QJsonArray& records) { return _afficherDialogDoublon(records); };
    steps.save = RegisterSave::request(m_config.saveScript, saveBody(snapshot),
                                       {m_config.savedNotice, QStringLiteral("❌ Erreur: "), m_config.refusalFallback});
    const std::optional<Answer::Outcome> out = co_await RegisterSave::saveOnce(this, m_saveButton, std::move(steps));
    // actSaved() runs only for an accepted save; an empty or refused outcome ends here.
    if (out && out->ok()) actSaved(out->answer);
}
