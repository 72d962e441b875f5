#pragma once
// The page of every register screen (birth, marriage, death; new, correction, consultation): title bar, the
// sections of its field table, the action buttons, and its state under the screen base.

#include "machinery/screen.h"
#include "widgets/field_table.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <functional>

class QBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace FormKit {

// ---- screen scaffold

// Title bar, a progress indicator while loading, the saving bar, then a scrolling form centred at most 900
// pixels wide (side margins 12 when narrow, 30 otherwise; 20 above and below),
// the sections, and the action buttons centred in a wrapping row. Narrow = width below the break width;
// every ResponsiveRow and ActionButton inside follows it.
class FormPage : public ScreenBase {
    Q_OBJECT
public:
    // Where the action buttons stand: centred below the last section, or in a bar fixed at the bottom of the
    // window (buttons at least 140 x 50 there, hidden while loading).
    enum class Actions { InColumn, FixedBar };
    FormPage(const QString& title, const QColor& colour, int breakWidth = 700, QWidget* parent = nullptr,
             Actions actions = Actions::InColumn);

    struct Section {
        QWidget* header = nullptr;
        QLabel* title = nullptr;
        QFrame* card = nullptr;
    };
    Section addSection(const QString& title, const QList<QWidget*>& children);
    // Lays the form's lines out: each section line opens a bar and a card that holds the lines after it.
    // Lines and sections the form's mode does not show are left out.
    void addLines(Form& form, const QList<Line>& lines);
    // A section laid out by addLines under its id (empty when none).
    Section section(const QString& id) const { return m_sections.value(id); }
    void showSection(const QString& id, bool visible) { showSection(section(id), visible); }
    // Shows or hides a section's bar and card together (alternative sections such as declarant / judgment).
    static void showSection(const Section& section, bool visible);
    // Any other widget in the column (after the sections added so far).
    void addToColumn(QWidget* w);
    // Scrolls the form until w (a field with its message) is in view: a refusal is seen where it is said.
    void reveal(QWidget* w);
    // Reveals the first field of the form, in its order, whose message shows; false when none does.
    bool revealFirstError(const Form& form);
    // A button; with needsLoad it stays off while the last load of the act did not complete.
    ActionButton* addAction(const QString& label, const QString& glyph, const QColor& colour,
                            std::function<void()> onPress, bool needsLoad = false);

    // ---- state, written once for every register screen: the base's State. Loading shows the progress indicator
    // in place of the form; LoadFailed is the load gate's; Done is a new act or a one-time correction saved.
    bool isLoading() const { return state() == State::Loading; }
    // A request of the screen in flight (a Pending token held on it): from the press, after validation, to its
    // outcome shown. Meanwhile the orange bar shows above the form (not during a load), the fields are read-only
    // and every action is off; the title bar and the tabs stay usable.
    bool isSaving() const;
    // A new act saved: the screen does not save it again.
    bool isSaved() const { return state() == State::Done; }
    // A correction sent successfully since the screen opened: it stays set.
    bool correctionSent() const { return m_correctionSent; }
    // Sets it, the typed work being saved.
    void markCorrectionSent();
    // Marks the screen as holding typed work while a field of the form differs from what it was filled with (a
    // load, the last correction sent), from the agent's first edit on (not in consultation, not once the act is
    // saved); addLines and the tabbed page do it for their form.
    void watchEdits(Form& form);
    // The load gate of correction and consultation screens: a failed or partial load says why in red and keeps
    // the needsLoad buttons off until a load completes. `disabled` names what stays off.
    void setLoadFailed(const QString& cause, const QString& disabled);
    void setLoadSucceeded();
    // A load under way: the needsLoad buttons wait for it, without a red line.
    void setLoadPending() { setState(State::Loading); }
    bool isLoaded() const { return state() != State::Loading && state() != State::LoadFailed; }
    // What the back arrow hands back to the screen that opened this one is the base's setResult().

    bool isNarrow() const { return m_narrow; }
    QColor colour() const { return m_colour; }
    QWidget* appBar() const { return m_appBar; }

Q_SIGNALS:
    void narrowChanged(bool narrow);

protected:
    void resizeEvent(QResizeEvent* e) override;
    // A body in place of the scrolling column (the pages of a tabbed form): the saving bar and the load line
    // move above it, the fixed bar stays below.
    void setBody(QWidget* body);
    // The fixed bar shows only while this allows it (and no load runs): a tabbed form shows it on one tab.
    void allowBottomBar(bool allowed);
    // The least size of the action buttons added from now on, whatever the width of the window.
    void setActionFloor(const QSize& floor) { m_actionFloor = floor; }

private:
    void applyNarrow(bool narrow);
    void refreshGated();
    void showBody();
    void setFrozen(bool frozen);
    void showState();
    void followChanges();
    QColor m_colour;
    int m_breakWidth;
    Actions m_actionsPlace;
    QSize m_actionFloor;
    bool m_narrow = false;
    bool m_frozen = false;
    bool m_correctionSent = false;
    QWidget* m_appBar;
    QWidget* m_loadingIndicator;
    QScrollArea* m_scroll;
    QWidget* m_outer;
    QVBoxLayout* m_column;
    SavingBar* m_savingBar;
    QLabel* m_loadError;
    QWidget* m_actions;
    QWidget* m_bottomBar = nullptr;
    QWidget* m_body = nullptr;
    bool m_bottomBarAllowed = true;
    QList<QPointer<ActionButton>> m_gated;
    QList<QPointer<Form>> m_watched;
    QHash<QString, Section> m_sections;
};

} // namespace FormKit
