/*
 * Drives what the entry screens of a marriage act have in common: it builds the form, reacts to
 * the officer and the date, and prepares the documents. A derived screen registers its document
 * buttons with gateDocuments(), awaits readReferences(), fills the form and then calls
 * refreshDocuments(). The documents combine the form's current values with the town-hall row and
 * the signatories kept by readReferences(), so these must be read first.
 */
#include "screens/mariage/marriage_page.h"

#include "screens/mariage/month_gate.h"
#include "screens/registres/date_alert.h"
#include "screens/registres/document_openers.h"

using MarriageRules::DateEvent;

// Any screen but the correction, the archive included, uses the new act's documents.
MarriagePage::MarriagePage(MarriageForm::Screen screen, QWidget* parent)
    : FormKit::TabbedFormPage(MarriageForm::look(screen).title, MarriageForm::look(screen).bar,
                              MarriageForm::look(screen).titles, 800, parent),
      m_documents(screen == MarriageForm::Screen::Correction ? MarriageDocuments::Screen::Correction
                                                             : MarriageDocuments::Screen::NewAct) {
    m_form = new FormKit::Form(this, MarriageForm::look(screen).icons, MarriageForm::look(screen).mode);
    // The closure looks up m_form when a check runs, not now, so validators see the values of that
    // moment.
    m_form->add(MarriageForm::fields(screen, [this] { return m_form->values(); }));
    setTabs(m_form, MarriageForm::tabs());

    FormKit::Form& f = *m_form;
    f.onChosen("officier_nom", [this](const QString& name) { _majQualiteDepuisSignataire(name); });
    // The date is checked on what the agent settled, never on a key typed or a month passed over.
    DateAlert::onCommitted(f, "jour_mariage", [this] { onDateEvent(DateEvent::DayLeft); });
    // The month has two listeners: every choice re-judges the document buttons at once, while the
    // date alert waits until the choice has settled.
    f.onChosen("mois_mariage", [this](const QString&) { refreshDocuments(); });
    DateAlert::onSettled(f, "mois_mariage", [this] { onDateEvent(DateEvent::MonthChosen); });
    DateAlert::onCommitted(f, "annee_mariage", [this] { onDateEvent(DateEvent::YearLeft); });
}

// Both queries are awaited through alive(): an empty result means the screen has gone, and the
// coroutine leaves without touching a member again.
QCoro::Task<std::optional<QStringList>> MarriagePage::readReferences() {
    DatabaseHelper& helper = DatabaseHelper::instance();
    const std::optional<QList<Row>> mairies = co_await alive(helper.query(QStringLiteral("mairie_config")));
    if (!mairies) co_return std::nullopt;
    // An empty table is no failure: the documents are then built without a town-hall row.
    m_mairie = mairies->isEmpty() ? std::nullopt : std::optional<Row>(mairies->first());
    const std::optional<QList<Row>> signataires = co_await alive(helper.query(QStringLiteral("signataires")));
    if (!signataires) co_return std::nullopt;
    m_signataires = *signataires;
    const QStringList officers = FormKit::columnTexts(m_signataires, QStringLiteral("nom"));
    m_form->choice(QStringLiteral("officier_nom"))->setItems(officers);
    co_return officers;
}

void MarriagePage::_majQualiteDepuisSignataire(const QString& name) {
    // The name is written along with the quality, so a direct call leaves the two fields in
    // agreement.
    m_form->setValue(QStringLiteral("officier_nom"), name);
    m_form->setValue(QStringLiteral("officier_qualite"), MarriageRules::qualityForOfficer(m_signataires, name));
}

void MarriagePage::onDateEvent(DateEvent event) {
    // The event says which part was just settled, but all three parts are passed since they form
    // one date. No message means nothing to report.
    const std::optional<QString> message = MarriageRules::dateAlert(
        event, m_form->value(QStringLiteral("jour_mariage")), m_form->value(QStringLiteral("mois_mariage")),
        m_form->value(QStringLiteral("annee_mariage")));
    if (message) _alerteDate(*message);
}

// If ask() returns false, the day stays as it was. Month and year are kept in either case.
void MarriagePage::_alerteDate(const QString& message) {
    // Emptying the day from here is no keystroke: it runs no new check.
    if (ask([this, &message] {
            return DateAlert::show(this, message, QStringLiteral("Erreur Date"), QStringLiteral("CORRIGER"),
                                   DateAlert::Style::Plain);
        }))
        DateAlert::clearDay(*m_form, QStringLiteral("jour_mariage"));
}

// The buttons are held as QPointer, so one destroyed with its layout reads as null instead of
// dangling.
void MarriagePage::gateDocuments(const QList<FormKit::ActionButton*>& buttons) {
    // Judged once the act is loaded: the month is empty until then.
    for (FormKit::ActionButton* b : buttons)
        m_documentButtons << b;
}

void MarriagePage::refreshDocuments() {
    if (m_documentButtons.isEmpty()) return;
    MarriageMonthGate::apply(*this, m_documentButtons, m_form->value(QStringLiteral("mois_mariage")));
}

// A screen that registered no buttons is never held back by the month. The document handlers ask
// again at the press, so the answer follows the form's month and not a button's earlier state.
bool MarriagePage::documentsAllowed() const {
    return m_documentButtons.isEmpty() ||
           MarriageMonthGate::allows(*this, m_form->value(QStringLiteral("mois_mariage")));
}

// Takes a fresh snapshot at each call, so edits made between two documents reach the second.
MarriageDocuments::Source MarriagePage::documentSource() {
    MarriageDocuments::Source source;
    source.act = MarriageRules::documentValues(m_form->snapshot());
    source.idMariage = documentId();
    source.mairie = m_mairie;
    source.signataires = m_signataires;
    return source;
}

Fields MarriagePage::_buildBodyData() {
    return MarriageDocuments::copyBody(m_documents, documentSource());
}

void MarriagePage::_afficherCopiePDF() {
    // The month is judged before the entries are validated; failing either stops the copy.
    if (!documentsAllowed()) return;
    if (!m_form->validateEntries()) return;
    MarriageDocuments::_afficherCopiePDF(this, MarriageDocuments::look(m_documents),
                                         [this] { return _buildBodyData(); });
}

// Passes the same two checks as the copy, but its map also depends on the settings of the chosen
// template.
void MarriagePage::_afficherExtraitPDF() {
    if (!documentsAllowed()) return;
    if (!m_form->validateEntries()) return;
    // Built once the template is chosen, which only a live screen hears.
    MarriageDocuments::_afficherExtraitPDF(
        this, MarriageDocuments::look(m_documents), [this](const ExtraitTemplate& choice) {
            return MarriageDocuments::extractBody(m_documents, documentSource(), choice.settings);
        });
}
