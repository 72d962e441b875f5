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

#include "services/certificate_rules.h"
#include "services/form_load.h"
#include "services/pdf_entete.h"
#include "widgets/form_kit.h"
#include "widgets/theme.h"

class QLabel;
class QLineEdit;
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
};
enum class RowRule {
    Window,   // rows side by side when the window is wider than 900 px
    OwnWidth, // each row side by side when it has at least 480 px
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
};

// The two qualities offered on every certificate screen, in this order.
const QStringList& qualites();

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

class CertificateFrame : public QWidget {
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
    QString text(const QString& key) const;
    bool validate();
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    bool isSaved() const { return m_saved; }
    void setSaved(bool saved);
    // Correction screens: whether the last load completed (saving and documents wait for it).
    bool isLoaded() const { return m_loaded; }
    bool isWide() const { return m_wide; }
    const std::optional<Row>& mairie() const { return m_mairie; }
    const QList<Row>& signataires() const { return m_signataires; }

    // ---- building
    // A bottom-bar button (equal widths, side by side).
    FormKit::ActionButton* addButton(const QString& objectName, const QString& label, const QString& glyph,
                                     const QColor& colour, std::function<void()> onPress);
    // The button that shows the spinner while the saving flag is set.
    void setBusyButton(FormKit::ActionButton* button, const QString& glyph);
    // A row of widgets that follows the screen's row rule.
    QWidget* row(const QList<QWidget*>& children);
    // Title, saving bar, busy button and the screen's own buttons (refreshActions) drawn anew.
    void redraw();

    // ---- flows
    // Reads the first town-hall row and every signatory; with a row of the list, fills the form from it.
    // A failure is logged with the screen's label; on a correction screen it is also shown in red and keeps
    // saving and documents off. Returns whether the load completed.
    QCoro::Task<bool> load(std::optional<QJsonObject> acte = std::nullopt);
    // The save flow: validate, post the body multipart without time-out, keep the answer's id_acte, set the
    // saved flag and say so in green; a refusal or failure in red. Returns whether the server saved it.
    // `extra` adds values the form does not hold (a fixed act type, a tick as "1"/"0").
    QCoro::Task<bool> save(QString script, CertificateRules::BodyTable body, QString refusalFallback,
                           CertificateRules::Values extra = {});
    // Posts a multipart body with the saving flag set; nullopt when the screen closed meanwhile.
    QCoro::Task<std::optional<CertificateRules::Outcome>> send(QString script, Fields body, SendOptions options);
    // The letterhead of the current form, the officer read from officerField.
    PdfEntete entete(const PdfEnteteFallbacks& fallbacks,
                     const QString& officerField = QStringLiteral("officier_signataire")) const;
    // Builds the body from the form as it stands and opens the full-window preview of the document script.
    // `extra` adds values the form does not hold (an opening sentence, a mode).
    void preview(const QString& title, const QString& script, const CertificateRules::BodyTable& body,
                 const PdfEnteteFallbacks& fallbacks, const CertificateRules::Values& extra = {},
                 const QString& officerField = QStringLiteral("officier_signataire"));
    // The deletion of the act from a correction screen: confirmation, post, notices, closing with true.
    QCoro::Task<void> deleteActe(DeletionTexts texts);
    // Closes the screen through the navigator with a result.
    void closeWith(const QVariant& result);

protected:
    // The screen's own buttons: enabled states and labels, after every redraw.
    virtual void refreshActions() {}
    void resizeEvent(QResizeEvent* e) override;

private:
    void buildForm();
    QWidget* buildSectionTitle(const QString& title) const;
    // The row's values by the screen's readings; the first member that could not be read otherwise.
    FormLoad::Loaded fillFromActe(const QJsonObject& acte);
    void setLoading(bool loading);
    void setSaving(bool saving);
    void applyWidth();

    Config m_config;
    FormKit::Form* m_form = nullptr;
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
    bool m_loading = false;
    bool m_saving = false;
    bool m_saved = false;
    bool m_loaded = false;
    bool m_wide = false;
};

} // namespace Certificate
