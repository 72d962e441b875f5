#include "machinery/freeze.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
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
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (!watched->property(kFrozen).toBool()) return false;
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::ContextMenu:
        case QEvent::Drop:
            return true;
        case QEvent::Wheel:
            // Not for the field, but not eaten either: ignored, it goes on to what holds it (the form scrolls).
            e->ignore();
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
bool isReadOnly(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->isReadOnly();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return e->isReadOnly();
    if (auto* e = qobject_cast<QTextEdit*>(w)) return e->isReadOnly();
    return true;
}

void freezeField(QWidget* w, bool frozen) {
    if (frozen == w->property(kFrozen).toBool()) return;
    w->setProperty(kFrozen, frozen);
    if (frozen) {
        w->installEventFilter(eater());
        w->setProperty(kFocus, int(w->focusPolicy()));
        w->setFocusPolicy(Qt::NoFocus);
        if (!isReadOnly(w)) {
            setReadOnly(w, true);
            w->setProperty(kMadeReadOnly, true);
        }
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
        if (w->property(kMadeOff).toBool() || !w->isEnabled()) return;
        w->setEnabled(false);
        w->setProperty(kMadeOff, true);
    } else if (w->property(kMadeOff).toBool()) {
        w->setProperty(kMadeOff, QVariant());
        w->setEnabled(true);
    }
}

// Whether w, inside root, is left usable by the freeze (a tab bar, or inside a kept widget).
bool kept(QWidget* root, QWidget* w, const std::function<bool(QWidget*)>& keep) {
    for (QWidget* cur = w; cur && cur != root; cur = cur->parentWidget())
        if (qobject_cast<QTabBar*>(cur) || (keep && keep(cur))) return true;
    return false;
}

// The button that had the focus when the freeze turned it off.
class FocusHolder : public QObject {
public:
    using QObject::QObject;
    QPointer<QWidget> before;
};
constexpr const char* kHolder = "veltaroFrozenFocusHolder";

// A focused button turned off hands the focus on to the next widget that takes it, the title bar's back arrow
// often: one Space would then leave the screen. The root holds it instead (no key acts there) until the thaw
// gives it back. A field keeps it: frozen, it takes no key.
void parkFocus(QWidget* root, const std::function<bool(QWidget*)>& keep) {
    QWidget* focus = root->window()->focusWidget();
    if (!focus || focus == root || !root->isAncestorOf(focus) || !qobject_cast<QAbstractButton*>(focus) ||
        !focus->isEnabled() || kept(root, focus, keep))
        return;
    auto* holder = root->findChild<FocusHolder*>(QLatin1String(kHolder), Qt::FindDirectChildrenOnly);
    if (!holder) {
        holder = new FocusHolder(root);
        holder->setObjectName(QLatin1String(kHolder));
    }
    holder->before = focus;
    root->setFocus(Qt::OtherFocusReason);
}

// Back to the button, unless the agent put the focus elsewhere meanwhile.
void restoreFocus(QWidget* root) {
    auto* holder = root->findChild<FocusHolder*>(QLatin1String(kHolder), Qt::FindDirectChildrenOnly);
    if (!holder) return;
    QPointer<QWidget> before = holder->before;
    holder->before = nullptr;
    if (before && root->window()->focusWidget() == root && before->isEnabled() && before->isVisibleTo(root))
        before->setFocus(Qt::OtherFocusReason);
}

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

void apply(QWidget* root, bool frozen, const std::function<bool(QWidget*)>& keep) {
    if (!root) return;
    if (frozen) parkFocus(root, keep);
    walk(root, frozen, keep);
    if (!frozen) restoreFocus(root);
}

bool isFrozen(const QWidget* w) {
    return w && (w->property(kFrozen).toBool() || w->property(kMadeOff).toBool());
}

} // namespace Freeze
