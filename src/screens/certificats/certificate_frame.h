#pragma once
// The frame of the certificate and family-booklet screens: the skeleton with its title bar, saving bar,
// form and bottom bar; the load of the letterhead and signatories (and, on correction screens, the fill
// from the list's row); the two layout rules; the field kinds; the save, preview and deletion flows.
// A screen derives from CertificateFrame, hands it its field table and lines, and adds its buttons.

#include <QColor>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

#include "machinery/screen.h"
#include "services/certificate_rules.h"
#include "services/doublon_check.h"
#include "services/form_load.h"
#include "services/pdf_entete.h"
#include "widgets/doublon_dialog.h"
#include "widgets/field_table.h"
#include "widgets/notices.h"
#include "widgets/theme.h"

class QLabel;
class QPushButton;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace Certificate {

// The certificates describe their fields and lines with the form kit's FieldSpec and Line.
using FormKit::divider;
using FormKit::fields;
using FormKit::FieldSpec;
using FormKit::Kind;
using FormKit::Line;
using FormKit::section;

enum class Look {
    Card,  // a card at most maxWidth wide, section headers with a green bar
    Plain, // no card, 25 px margin, capital captions, 15 px gaps
    Steps, // white, no saving bar, the stepper and the step's band above the form
};
enum class RowRule {
    Window,   // rows side by side when the window is wider than 900 px
    OwnWidth, // each row side by side when it has at least 480 px
};

// ---- steps, blocks and the registry search

class CertificateFrame;
class RowList;

// What leaving a step does: a save of the step's fields, or a read that fills the next step.
struct StepLeave {
    enum class Kind { Nothing, Save, Read };
    Kind kind = Kind::Nothing;
    QString script;
    CertificateRules::BodyTable body;
    bool multipart = true;      // else form-encoded
    bool answerGivesId = false; // the answer's id_acte names the act for the later steps; none is a failure
    int timeoutMs = 0;
    // Read: fills the form from the answer; "" when the step may be left, else the error shown in red.
    std::function<QString(const HttpResult&, CertificateFrame&)> read;
};
StepLeave saveStep(const QString& script, const CertificateRules::BodyTable& body, bool multipart = true,
                   bool answerGivesId = false);
StepLeave readStep(const QString& script, const CertificateRules::BodyTable& body, int timeoutMs,
                   std::function<QString(const HttpResult&, CertificateFrame&)> read);

// A list of rows on a step (the children, the wives): one card per row, added by the band's (+), removed by the
// card's red button, validated with its step (screens/certificats/row_list.h).
struct RowListSpec {
    QString name;             // object name of the list; the cards are name + "Card" + position from 0
    QList<FieldSpec> fields;  // texts (with a calendar where they hold dates) and drop-downs
    QList<QStringList> lines; // the card's lines of keys, top to bottom; the delete button ends the last one
    QString numberedKey;      // the field whose label is followed by the card's position from 1
    QString validatorText = QStringLiteral("Requis");
    RowRule rowRule = RowRule::OwnWidth;
};

// A list sent as one JSON text: the form's values hold it under `key`, its rows' objects built by `members`.
struct ListText {
    QString key;
    QString rows; // the RowListSpec's name
    CertificateRules::ListMembers members;
};

struct Step {
    QString stepperLabel;
    QString bandTitle;
    QList<Line> lines;
    QList<Line> block;               // the band's (+) shows it, (−) hides it; validated only while shown, always sent
    QString blockHint;               // in its place while it is hidden
    bool blockHintCentred = false;
    std::optional<RowListSpec> rows; // above the lines
    QString rowsHeading;             // a heading line above the rows with their own add button, instead of the band's
    StepLeave leave;
};

// The step indicator: one circle of radius 15 per step, its label under it (bold, black on the current step and
// grey on the others; none when the step has no stepperLabel), joined by lines 2 px thick. A line is lit from
// the step after it on.
enum class StepperLook {
    Reached, // every step up to the current one lit, a check mark on the steps passed (the collective life look)
    Current, // only the current step lit, numbers throughout
    Numbers, // every step up to the current one lit, numbers throughout
};
enum class Footer {
    Centred, // a centred bar of equal buttons
    Right,   // the buttons at the right, as wide as their labels
};

// A row laid out by its own width (480 px) among rows that follow the window.
Line ownWidthRow(const QStringList& keys);
// A correction shares its certificate's fields under some labels of its own.
void relabel(QList<FieldSpec>& specs, const QHash<QString, QString>& labels);
// Whether a row of the list holds one of the act's members that `readings` read, besides its identifier (neither
// absent nor null): a row without any is no act, and a correction built on it would blank the stored one.
bool holdsAct(const QJsonObject& row, const QList<FormLoad::Reading>& readings);
// The cause a correction's load gives for such a row.
QString noActInRow();

// A search of the registers before a save, shown by the duplicate dialog.
struct RegistrySearch {
    QString script;
    CertificateRules::BodyTable body;
    Doublon::Layout layout;
    std::function<Doublon::Texts(int count)> texts;
    // A search that could not be made: the question asked of whoever may override a match (%1 = the error),
    // and the notice shown to anyone else.
    QString failedTitle;
    QString failedQuestion;
    QString failedConfirm;
    QString failedNotice;
};

// Colours of the step screens and of the notices without a colour of their own.
inline const QColor kBrown{0x6D, 0x4C, 0x41};
inline const QColor kIndigo{0x1A, 0x23, 0x7E};
inline const QColor kBlueGrey800{0x37, 0x47, 0x4F};
inline const QColor kGrey400{0xBD, 0xBD, 0xBD};
inline const QColor kDefaultNotice{0x32, 0x32, 0x32};

// The bar of a step creation screen: "PRÉCÉDENT" (one step back, on the later steps, sending nothing), "APERÇU"
// on the last step (grey and off until saved, or hidden until saved) and the main button that leaves the step:
// "SUIVANT", "ENREGISTRER" on the last step, "ENREGISTRÉ" once saved; off while saving or once saved.
struct StepBar {
    QColor mainColour = kIndigo;
    bool previewHiddenUntilSaved = false;
    std::function<void()> preview; // runs once saved; before, the notice asks to save first
    std::function<void()> main;    // the main button's action; none = next()
    bool needsLoad = false;        // the main button and APERÇU wait for a load that completed
};
// The bar of a step correction screen that reads its later steps and sends the whole act at the end: "SUIVANT"
// on the first steps; "PRÉCÉDENT", "APERÇU" and "MODIFIER" on the last; all wait for the load.
struct StepCorrectionBar {
    std::function<void()> next;
    std::function<void()> preview;
    std::function<void()> update;
};

struct Config {
    QString objectName; // the screen's class name
    QString title;      // the fixed title, or the prefix of a correction screen's title
    QString titleField; // correction screens: the field whose text follows the prefix at each redraw
    QColor colour = Theme::primary;
    Look look = Look::Card;
    int maxWidth = 800;
    RowRule rowRule = RowRule::Window;
    QString validatorText = QStringLiteral("Requis");
    QString loadLogLabel;    // the debug line's label when the load fails
    QList<FieldSpec> fields; // the officer drop-downs take itemsFrom "signataires"
    QList<Line> lines;
    // Correction screens: how the list's row fills the form.
    QList<FormLoad::Reading> readings;
    // Step screens: the steps in order (their lines replace `lines`), the stepper's look and the footer.
    QList<Step> steps;
    StepperLook stepper = StepperLook::Reached;
    int stepLineLength = 100;
    int stepLabelGap = 4;                         // between a circle and its label
    QColor stepColour = QColor(0xFF, 0x98, 0x00); // a lit circle or line (orange); unlit ones are grey 300
    Footer footer = Footer::Centred;
    // Said in green when the last step is saved.
    QString savedNotice = QStringLiteral("Enregistré avec succès");
    // The lists of rows that the bodies send, each as one JSON text among the form's values.
    QList<ListText> listTexts;
};

// The two qualities offered on every certificate screen, in this order.
const QStringList& qualites();
// The required drop-downs of the signature: the local signatories' names, and the two qualities.
FieldSpec officerChoice(const QString& label, const QString& icon = {});
FieldSpec qualityChoice(const QString& label, const QString& icon = {});
// The act's identifier as a correction shows it: read-only, under a padlock.
FieldSpec protectedIdField();
// The fields most certificates share, under their usual labels and glyphs.
const QStringList& civilites(); // Monsieur, Madame, Mademoiselle
FieldSpec referenceField(const QString& label = QStringLiteral("N° d'Identifiant de l'acte")); // numero_identifiant
FieldSpec issueDateField(bool today);                                                          // date_delivrance
FieldSpec civiliteField();
FieldSpec holderNameField(); // nom_complet
// The signatory and the quality, with their glyphs.
QList<FieldSpec> signatureFields(const QString& officerLabel,
                                 const QString& qualityLabel = QStringLiteral("En qualité de"));
// The references heading a form: on a creation the number and the date side by side; on a correction the
// protected identifier beside the number, the date below.
QList<Line> referenceLines(const QString& title, bool correction);

// Width above which the window layout is wide, and the width from which a row lays its fields side by side.
constexpr int kWideAbove = 900;
constexpr int kRowSideBySideFrom = 480;

// A row that lays itself out by its own width (the second rule).
class OwnWidthRow : public FormKit::ResponsiveRow {
    Q_OBJECT
public:
    explicit OwnWidthRow(const QList<QWidget*>& children, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* e) override;
};

// A document that a screen previews: the preview window's title, the document script, the body and the
// letterhead's fallbacks.
struct Document {
    QString title;
    QString script;
    CertificateRules::BodyTable body;
    PdfEnteteFallbacks fallbacks = {};
};

// A page holding only a centred progress indicator (named "loadingIndicator").
QWidget* loadingPage(QWidget* parent);

using FormKit::confirmDeletion;
using FormKit::pickDate;

// The texts of a screen's deletion.
struct DeletionTexts {
    QString question; // followed by the name field's text and " ?"
    QString nameField = QStringLiteral("nom_complet");
    QString successNotice; // orange; "" = none
    QString errorPrefix;   // red, before the server's message or the error
    QString refusalFallback = QStringLiteral("Erreur lors de la suppression");
};

// How a request that the screen sends itself is bounded and read.
struct SendOptions {
    int timeoutMs = 0;
    bool http200Only = false;
    QString refusalFallback = QStringLiteral("Erreur serveur");
};

// The notice a certificate change says of its outcome (nullopt: none).
using OutcomeNotice = std::function<std::optional<Notice>(const CertificateRules::Outcome&)>;
// A change posted multipart, as the certificate scripts take it, and read under `options`.
Send::Request<CertificateRules::Outcome> changeRequest(QString script, Fields body, SendOptions options,
                                                       OutcomeNotice notice);
// A success in green with its text, anything else in red with what the server or the way said.
OutcomeNotice savedOrError(const QString& successText);

class CertificateFrame : public ScreenBase {
    Q_OBJECT
public:
    explicit CertificateFrame(Config config, QWidget* parent = nullptr);

    // ---- state
    FormKit::Form& form() { return *m_form; }
    const Config& config() const { return m_config; }
    QString idActe() const;
    void setIdActe(const QString& id);
    // Every field's value by key (texts as typed, choices as held), the id field under "id_acte", then `extra`.
    CertificateRules::Values values(const CertificateRules::Values& extra = {}) const;
    // The values a request sends (a search, a preview, a save, a step): the form's snapshot (a field left as it
    // was filled goes as it came; a changed name re-cased first, in its field too, whichever field holds the
    // focus), the rows' lists, then `extra`.
    CertificateRules::Values snapshot(const CertificateRules::Values& extra = {});
    QString text(const QString& key) const;
    // What the server holds of a field: its value as loaded, or as the last accepted request of the screen sent
    // it (the field's origin; "" when neither happened).
    QString heldValue(const QString& key) const { return m_form->has(key) ? m_form->origin(key) : QString(); }
    // The server accepted a request built by `body` from `sent`: what it read of the form is what the server
    // holds now, a value it trimmed trimmed in its field too, so that the screen and its documents show what was
    // stored. Recorded as each request is accepted, a sequence of them included.
    void holdSent(const CertificateRules::BodyTable& body, const CertificateRules::Values& sent);
    bool validate();
    bool isLoading() const { return state() == State::Loading; }
    // A request of the screen is in flight (a save, update, deletion, step, or the search or read before one),
    // or a save's flow is Sending from its press: the form is read-only and the actions that send, delete,
    // switch a mode, change rows or open a document are off until its outcome has been shown.
    bool isSaving() const;
    // Saved, updated or deleted: Done, nothing is left to save.
    bool isSaved() const { return state() == State::Done; }
    // Correction screens: whether the load completed (saving and documents wait for it).
    bool isLoaded() const { return state() != State::Loading && state() != State::LoadFailed; }
    bool isWide() const { return m_wide; }
    const std::optional<Row>& mairie() const { return m_mairie; }
    const QList<Row>& signataires() const { return m_signataires; }

    // ---- building
    // A bottom-bar button (equal widths, side by side).
    FormKit::ActionButton* addButton(const QString& objectName, const QString& label, const QString& glyph,
                                     const QColor& colour, std::function<void()> onPress);
    // The button that shows the spinner while the saving flag is set.
    void setBusyButton(FormKit::ActionButton* button, const QString& glyph);
    // The buttons of a step screen, refreshed at every redraw.
    void addStepBar(StepBar bar);
    // Once a step correction's update was accepted (Done), "MODIFIER" reads "MODIFIÉ" and stays off.
    void addStepCorrectionBar(StepCorrectionBar bar);
    // A row of widgets that follows the screen's row rule.
    QWidget* row(const QList<QWidget*>& children);
    // Title, saving bar, busy button and the screen's own buttons (refreshActions) drawn anew.
    void redraw();

    // ---- flows
    // Reads the first town-hall row and every signatory; with a row of the list, fills the form from it.
    // A failure is logged with the screen's label; on a correction screen it is also shown in red and keeps
    // saving and documents off. Returns whether the load completed.
    QCoro::Task<bool> load(std::optional<QJsonObject> acte = std::nullopt);
    // The save flow: validate, post the body multipart without time-out, keep the answer's id_acte, become
    // Done and say so in green; a refusal or failure in red. Returns whether the server saved it.
    // `extra` adds values the form does not hold (a fixed act type, a tick as "1"/"0").
    QCoro::Task<bool> save(QString script, CertificateRules::BodyTable body, QString refusalFallback,
                           CertificateRules::Values extra = {});
    // Sends a creation's save as stated (built by `body` from `sent`); a success keeps the act its answer names,
    // records what the server holds and the screen is Done: its fields read-only from then on. True only on a
    // screen that stayed.
    QCoro::Task<bool> store(Send::Request<CertificateRules::Outcome> request, CertificateRules::BodyTable body,
                            CertificateRules::Values sent);
    // The letterhead of the current form, the officer read from officerField.
    PdfEntete entete(const PdfEnteteFallbacks& fallbacks,
                     const QString& officerField = QStringLiteral("officier_signataire")) const;
    // Builds the body from the form as it stands and opens the full-window preview of the document script;
    // nothing while a request of the screen is in flight. `extra` adds values the form does not hold.
    void preview(const QString& title, const QString& script, const CertificateRules::BodyTable& body,
                 const PdfEnteteFallbacks& fallbacks, const CertificateRules::Values& extra = {},
                 const QString& officerField = QStringLiteral("officier_signataire"));
    void preview(const Document& document, const CertificateRules::Values& extra = {});
    // The deletion of the act from a correction screen: confirmation, post, notices, closing with true.
    QCoro::Task<void> deleteActe(DeletionTexts texts);
    // Sends a correction's change that closes the screen with true once accepted, so that the list that opened
    // it reloads, even when the agent left before the answer.
    QCoro::Task<void> changeAndClose(Send::Request<CertificateRules::Outcome> request);

    // ---- steps
    int step() const { return m_step; }
    bool isBlockShown() const { return m_blockShown; }
    void setBlockShown(bool shown);
    // Shows another step; going back sends nothing.
    void goToStep(int index);
    // Leaves the current step as it declares: validates it, then runs its save or its read, built from the values
    // at the press. The saves of the earlier steps `resendFirst` go first with the same values (the booklet's
    // correction sends its officer again). The outcome applies to the step that was sent, whichever step the
    // agent went back to meanwhile: a save of the last step makes the screen Done and says so in green. True when
    // the step may be left (only on a screen that stayed).
    QCoro::Task<bool> leaveStep(QList<int> resendFirst = {});
    // leaveStep(), then the step after the one that was left, unless the agent went back meanwhile.
    QCoro::Task<bool> next(QList<int> resendFirst = {});
    // The list of rows of that name; nullptr when no step holds one.
    RowList* rowList(const QString& name) const;
    // Runs a registry search built from `sent` (the snapshot the save will send) before a save; true when the
    // save may go on (no match, or an override). A search that could not be made lets only whoever may override
    // a match go on, after a question. The screen is Sending from the search on, its dialog included: on true
    // the save follows, on false the screen is Ready again.
    QCoro::Task<bool> searchBeforeSave(RegistrySearch search, CertificateRules::Values sent);

protected:
    // The screen's own buttons: enabled states and labels, after every redraw.
    virtual void refreshActions() {}
    void resizeEvent(QResizeEvent* e) override;
    // Screens that read more than the frame's load keep the progress indicator up until they are done:
    // Loading, then Ready unless the load failed meanwhile.
    void setLoading(bool loading);

    // A part of the load that the screen reads itself failed: said in red, LoadFailed, saving and documents
    // stay off.
    void showLoadFailure(const QString& cause);

private:
    // The red line above the form and the notice of a load that failed.
    void showLoadLine(const QString& cause);
    // Sends step `index`'s save built from `sent`; a failure is logged and, like a refusal, said in red. On
    // success keeps the act the answer names (when the step says so; an answer that names none is a failure).
    QCoro::Task<bool> sendStep(int index, CertificateRules::Values sent);
    Send::Request<CertificateRules::Outcome> stepRequest(int index, const CertificateRules::Values& sent) const;
    // Read-only form and rows while a request runs; the frame's buttons follow at the redraw.
    void freeze(bool frozen);
    // Every input of the form and its rows marks the work unsaved when the agent changes it.
    void watchEdits();
    // An edit of the agent's, in the rows' cards (or their number) or in the frame's form.
    void markEdited(bool rows);
    void buildForm();
    void addLines(QVBoxLayout* layout, const QList<Line>& lines);
    QWidget* buildStepper();
    QWidget* buildBand();
    // A bold title with a green add button and a rule, above a step's rows.
    QWidget* buildRowsHeading(const QString& title, RowList* rows);
    void buildSteps(QVBoxLayout* into);
    void refreshSteps();
    void refreshStepBars();
    // The keys the current step validates: its fields, and the block's while it is shown.
    QStringList stepKeys() const;
    QWidget* buildSectionTitle(const QString& title) const;
    // The row's values by the screen's readings; the first member that could not be read otherwise.
    FormLoad::Loaded fillFromActe(const QJsonObject& acte);
    // `form` with the lists of rows and `extra`.
    CertificateRules::Values withLists(CertificateRules::Values form, const CertificateRules::Values& extra) const;
    void applyWidth();

    Config m_config;
    FormKit::Form* m_form = nullptr;
    bool m_rowsEdited = false;
    QLabel* m_title = nullptr;
    QStackedWidget* m_body = nullptr;
    QWidget* m_savingBar = nullptr;
    QWidget* m_formArea = nullptr; // the card or the plain column
    QVBoxLayout* m_formLayout = nullptr;
    QWidget* m_bottomBar = nullptr;
    QWidget* m_buttons = nullptr;
    QLabel* m_loadError = nullptr;
    QList<FormKit::ResponsiveRow*> m_windowRows;
    FormKit::ActionButton* m_busyButton = nullptr;
    QString m_busyGlyph;
    std::optional<Row> m_mairie;
    QList<Row> m_signataires;
    bool m_wide = false;
    // Step screens.
    int m_step = 0;
    bool m_blockShown = false;
    QScrollArea* m_formScroll = nullptr;
    QStackedWidget* m_stepStack = nullptr;
    QLabel* m_bandTitle = nullptr;
    QPushButton* m_blockToggle = nullptr;
    QPushButton* m_addRowButton = nullptr;
    QWidget* m_band = nullptr;
    bool m_barNeedsLoad = false;
    QList<RowList*> m_rowLists; // by step; nullptr for a step without rows
    bool m_previewHiddenUntilSaved = false;
    FormKit::ActionButton* m_previousButton = nullptr;
    FormKit::ActionButton* m_previewButton = nullptr;
    FormKit::ActionButton* m_mainButton = nullptr;   // creation: leaves the step
    FormKit::ActionButton* m_nextButton = nullptr;   // correction: reads the next step
    FormKit::ActionButton* m_updateButton = nullptr; // correction: sends the act
    QList<QWidget*> m_blocks;
    QList<QLabel*> m_blockHints;
    QList<QLabel*> m_stepCircles;
    QList<QLabel*> m_stepLabels;
    QList<QWidget*> m_stepLines;
};

} // namespace Certificate

namespace Certificate {

// ---- the one-form screens: a certificate entered on one form, and the correction of one

// From when the APERÇU of a certificate being entered opens the document.
enum class PreviewFrom {
    Start,      // at once
    Saved,      // once saved
    Identified, // once saved or holding an act identifier
};

struct EntrySpec {
    // The save: script, body, and the message of a refusal that gives none.
    QString saveScript;
    CertificateRules::BodyTable saveBody;
    QString refusalFallback = QStringLiteral("Erreur serveur");
    // "ENREGISTRER" reads "MODIFIER" once the act has an identifier, instead of "ENREGISTRÉ" once saved.
    bool modifyOnceIdentified = false;
    Document document;
    PreviewFrom previewFrom = PreviewFrom::Start;
    bool previewValidates = true; // the form is validated before the document opens
    bool asksToSave = false; // an APERÇU too early says "⚠️ Veuillez enregistrer avant l'aperçu"; else nothing
    std::optional<QColor> previewOffColour; // APERÇU's colour until it may open; none: it keeps its colour
};

// A certificate entered on one form: "APERÇU" and "ENREGISTRER" (the busy one) in the bottom bar. The screen's
// constructor starts the load with _initialiserPage().
class CertificateEntry : public CertificateFrame {
    Q_OBJECT
public:
    CertificateEntry(Config config, EntrySpec entry, QWidget* parent = nullptr);

    // The frame's load; a screen that reads more before showing its form does it after.
    virtual QCoro::Task<void> _initialiserPage();
    // The frame's save with the screen's script and body.
    virtual QCoro::Task<void> _sauvegarder();
    void _afficherApercuPDF();

protected:
    void refreshActions() override;
    // Whether APERÇU may open the document now.
    virtual bool previewable() const;
    // The document APERÇU opens, and values its body takes that the form does not hold.
    virtual Document previewDocument() const { return m_entry.document; }
    virtual CertificateRules::Values previewExtra() const { return {}; }

private:
    EntrySpec m_entry;
    FormKit::ActionButton* m_previewButton = nullptr;
    FormKit::ActionButton* m_saveButton = nullptr;
};

// The update of a one-form correction.
struct CorrectionUpdate {
    QString script;
    CertificateRules::BodyTable body;
    SendOptions options;
    QString successNotice; // green
    bool closesOnSuccess = false;
    // An answer that is not a success says "❌ Erreur : " and the message, a refusal and a failure each in its colour.
    QColor refusalColour = Theme::error;
    QColor failureColour = Theme::error;
    bool logsFailure = false; // a failure also goes to the debug log
};

struct CorrectionSpec {
    std::optional<DeletionTexts> deletion; // none: no "SUPPRIMER"
    Document document;
    CorrectionUpdate update;
    QString updateGlyph = QStringLiteral("💾");
};

// The correction of a one-form certificate, opened with the list's row: "SUPPRIMER" (when it deletes), "APERÇU"
// and "MODIFIER" (the busy one), all waiting for a load that completed; the load starts at construction.
class CertificateCorrection : public CertificateFrame {
    Q_OBJECT
public:
    CertificateCorrection(Config config, CorrectionSpec correction, QJsonObject acteData, QWidget* parent = nullptr);

    const QJsonObject& acteData() const { return m_acteData; }
    QCoro::Task<void> _chargerEtRemplir();
    QCoro::Task<void> _sauvegarderModification();
    void _afficherApercuPDF();
    QCoro::Task<void> _supprimerActe();

protected:
    void refreshActions() override;
    // Runs before the update, from the snapshot it will send: true when it may go on. A check that goes on
    // leaves the screen Sending for the update to follow; one that stops leaves it Ready.
    virtual QCoro::Task<bool> beforeUpdate(CertificateRules::Values sent);

private:
    CorrectionSpec m_correction;
    QJsonObject m_acteData;
    FormKit::ActionButton* m_deleteButton = nullptr;
    FormKit::ActionButton* m_previewButton = nullptr;
    FormKit::ActionButton* m_updateButton = nullptr;
};

} // namespace Certificate
