#pragma once
// A register's new-act screen (birth, death): the local reference data read at opening, the act's type showing
// the declarant or the judgment, the officer rule, the date alert that empties the day, the duplicate check and
// its dialog, the save and its button. Each register gives its keys, scripts and texts as data and keeps its
// fields, its date triggers and its documents.

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

#include "machinery/screen.h"
#include "screens/registres/form_page.h"
#include "services/api.h"
#include "services/database_helper.h"
#include "services/doublon_check.h"
#include "services/local_refs.h"
#include "widgets/doublon_dialog.h"

namespace RegisterEntry {

struct Config {
    LocalRefs::Extrait extrait = LocalRefs::Extrait::First; // the settings row the documents start with
    QString readErrorLabel;                                 // the debug line's label when the local read failed
    QString dayKey;                                         // emptied when the agent accepts a date alert
    QString doublonScript;
    std::function<Fields(const FormValues::Values&, int mairieId)> doublonBody;
    Doublon::Layout doublonLayout;
    Doublon::Texts doublonTexts;
    QString saveScript;
    QString refusalFallback = QStringLiteral("Erreur serveur");
    QString savedNotice;
};

// A document button's label, glyph and colour.
struct Look {
    QString label;
    QString glyph;
    QColor colour;
};

} // namespace RegisterEntry

class RegisterEntryPage : public FormKit::FormPage {
    Q_OBJECT
public:
    bool isArchive() const { return m_isArchive; }
    FormKit::Form* form() const { return m_form; }
    // The save's fields as the form holds them now, its names re-cased.
    Fields saveFields() { return saveBody(m_form->snapshot()); }
    // The save's fields made of these values (a snapshot of the form).
    virtual Fields saveBody(const FormKit::Values& values) const = 0;

protected:
    // The form's icons are blue-grey in archive entry.
    RegisterEntryPage(const QString& title, const QColor& colour, bool isArchive, RegisterEntry::Config config,
                      QWidget* parent);

    // The extract, copy and save buttons, in that order (extraitButton, copieButton, saveButton).
    void addEntryActions(const RegisterEntry::Look& extrait, std::function<void()> onExtrait,
                         const RegisterEntry::Look& copie, std::function<void()> onCopie, const QColor& saveColour);
    // The act's type shows the "declarant" or the "jugement" section; outside archive entry, choosing an officer
    // fills the quality.
    void bindTypeAndOfficer();
    void setTypeActe(const QString& type);

    // Reads the local reference data, fills the centres and officers (the first of each chosen) and ends the
    // loading; a failed read keeps what was read and goes to the debug log.
    QCoro::Task<void> readReferences();
    // After the rows are kept, before the lists are filled.
    virtual void referencesRead() {}
    // The server's answer to a successful save.
    virtual void actSaved(const QJsonObject& answer) { Q_UNUSED(answer) }

    // A document is asked for only with real dates and hours; the first one refused is shown.
    bool entriesSendable();
    void _majQualiteDepuisSignataire(const QString& name);
    void _alerteDate(const QString& message);
    // The duplicate check of these values (the snapshot the save will send).
    Send::Request<QJsonArray> _verifierDoublon(const FormKit::Values& values) const;
    bool _afficherDialogDoublon(const QJsonArray& records);
    QCoro::Task<void> _sauvegarderActe();

    const bool m_isArchive;
    const RegisterEntry::Config m_config;
    FormKit::Form* m_form = nullptr;
    FormKit::ActionButton* m_saveButton = nullptr;
    QList<Row> m_signataires;
    std::optional<Row> m_mairie;
    std::optional<Row> m_extrait;
};
