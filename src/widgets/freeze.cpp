/*
 * Makes the input widgets below a root unresponsive and later gives them back their earlier state.
 * Freeze::apply walks the widget tree: fields stay enabled but lose focus and input through a
 * shared event filter, while other buttons are disabled. What freezing changed is noted in dynamic
 * properties on each widget, so thawing reverts just that and needs no separate list.
 */
#include "widgets/freeze.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTextEdit>

namespace {
constexpr const char* kFrozen = "veltaroFrozen";
constexpr const char* kMadeReadOnly = "veltaroFrozenReadOnly";
constexpr const char* kMadeOff = "veltaroFrozenOff";
constexpr const char* kFocus = "veltaroFrozenFocus";

// Eats the agent's input to a frozen field; navigation keys and copying stay possible.
class InputEater : public QObject {
public:
    // Returning true stops the event before the widget sees it. Tab, Backtab and the copy shortcut
    // pass, as do event types not listed here, such as painting.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (!watched->property(kFrozen).toBool()) return false;
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::Drop:
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto* k = static_cast<QKeyEvent*>(e);
            return !(k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab || k->matches(QKeySequence::Copy));
        }
        default:
            return false;
        }
    }
};
// One filter serves all frozen widgets, since it holds no state and reads the flag from the
// watched widget.
InputEater* eater() {
    static InputEater* e = new InputEater;
    return e;
}

bool isField(QWidget* w) {
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
           qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) ||
           qobject_cast<QAbstractSpinBox*>(w);
}

void setReadOnly(QWidget* w, bool on) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setReadOnly(on);
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) e->setReadOnly(on);
    if (auto* e = qobject_cast<QTextEdit*>(w)) e->setReadOnly(on);
}
// Widgets without a read-only mode handled here, such as combo boxes and check boxes, report true,
// so freezeField skips setReadOnly and relies on the filter for them.
bool isReadOnly(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->isReadOnly();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return e->isReadOnly();
    if (auto* e = qobject_cast<QTextEdit*>(w)) return e->isReadOnly();
    return true;
}

void freezeField(QWidget* w, bool frozen) {
    // Makes repeated calls harmless. A second freeze would otherwise save NoFocus as the original
    // policy, and thawing could not bring the real one back.
    if (frozen == w->property(kFrozen).toBool()) return;
    w->setProperty(kFrozen, frozen);
    if (frozen) {
        w->installEventFilter(eater());
        w->setProperty(kFocus, int(w->focusPolicy()));
        w->setFocusPolicy(Qt::NoFocus);
        // Only a field that was editable gets the mark, so one that was read-only beforehand stays
        // read-only after thawing.
        if (!isReadOnly(w)) {
            setReadOnly(w, true);
            w->setProperty(kMadeReadOnly, true);
        }
        // An open popup is a window of its own, which the filter on the box does not cover.
        if (auto* box = qobject_cast<QComboBox*>(w)) box->hidePopup();
    } else {
        w->removeEventFilter(eater());
        w->setFocusPolicy(Qt::FocusPolicy(w->property(kFocus).toInt()));
        if (w->property(kMadeReadOnly).toBool()) setReadOnly(w, false);
        w->setProperty(kMadeReadOnly, QVariant());
    }
}

void freezeButton(QWidget* w, bool frozen) {
    if (frozen) {
        // A button that is already disabled gets no mark, so thawing does not enable it by
        // mistake.
        if (w->property(kMadeOff).toBool() || !w->isEnabled()) return;
        w->setEnabled(false);
        w->setProperty(kMadeOff, true);
    } else if (w->property(kMadeOff).toBool()) {
        w->setProperty(kMadeOff, QVariant());
        w->setEnabled(true);
    }
}

// A skipped child takes its whole subtree with it, while fields and buttons are still descended
// into. The field test comes before the button test because check boxes and radio buttons are also
// QAbstractButtons and are to be frozen as fields.
void walk(QWidget* w, bool frozen, const std::function<bool(QWidget*)>& keep) {
    for (QObject* o : w->children()) {
        auto* child = qobject_cast<QWidget*>(o);
        // Dialogs over the screen and the tabs (browsable while frozen) are left alone.
        if (!child || child->isWindow() || qobject_cast<QTabBar*>(child) || (keep && keep(child))) continue;
        if (isField(child))
            freezeField(child, frozen);
        else if (qobject_cast<QAbstractButton*>(child))
            freezeButton(child, frozen);
        walk(child, frozen, keep);
    }
}
} // namespace

namespace Freeze {

// The root itself is not changed, only what lies below it. The same keep rule applies when
// thawing: a frozen widget that it then matches stays frozen.
void apply(QWidget* root, bool frozen, const std::function<bool(QWidget*)>& keep) {
    if (!root) return;
    walk(root, frozen, keep);
}

// A button that was disabled before the freeze carries no mark and reports false.
bool isFrozen(const QWidget* w) {
    return w && (w->property(kFrozen).toBool() || w->property(kMadeOff).toBool());
}

} // namespace Freeze
