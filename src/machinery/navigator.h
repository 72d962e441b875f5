#pragma once
// The one navigation stack of the window: screens are pushed and hand back a value when closed.

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

class QDialog;
class QStackedWidget;

class Navigator : public QObject {
    Q_OBJECT
public:
    explicit Navigator(QStackedWidget* stack, QObject* parent = nullptr);
    ~Navigator() override;
    static Navigator* instance();

    // Shows the screen on top (taking ownership) and resumes with what pop() hands back
    // once the screen is gone (an invalid QVariant when closed without a value).
    QCoro::Task<QVariant> push(QWidget* screen);
    // Same, without waiting.
    void open(QWidget* screen);
    // Closes the screen (and any screen above it) with a result, without asking.
    void pop(QWidget* screen, QVariant result = {});
    // The agent leaves the screen (back arrow, Escape): asks first when an outcome is pending or typed work is
    // not saved. With an outcome pending and "QUITTER", the screen goes off the stack but lives on, hidden,
    // until its outcomes are done; only then is it deleted and does the push() awaiting it resume. A screen
    // with only a check in flight leaves at once, marked left. True when the screen left.
    bool leave(QWidget* screen);
    // Closes the screen with a result once no preview of it is open (at once when none is).
    void popWhenNoPreview(QWidget* screen, QVariant result = {});
    // The window's close: asks when a screen of the stack (or one left while awaiting its outcome) has an
    // outcome pending or typed work not saved. True when the window may close; `asked` tells whether it asked.
    bool mayCloseWindow(bool* asked = nullptr);
    // "Quitter sans enregistrer ?": true when the agent chose QUITTER (a dialog that holds typed work asks it too).
    static bool askUnsaved(QWidget* over);
    // A dialog's cancel that would drop typed work asks that first, one question at a time: true when the dialog
    // may close (nothing typed, or QUITTER); false when the agent stays, a question is already open over it, or the
    // dialog went while it asked.
    static bool mayDropTyped(QDialog* dialog, bool typed);
    // The question of mayDropTyped is open over the dialog.
    static bool isAskingOver(const QDialog* dialog);
    // Drops the whole stack and shows this screen alone.
    void replaceAll(QWidget* screen);

    QWidget* current() const;
    int depth() const;
    QWidget* window() const;
    QStackedWidget* stack() const { return m_stack; }

Q_SIGNALS:
    void currentChanged(QWidget* screen);

private:
    void add(QWidget* screen, class ScreenEntry* entry);
    void setResult(QWidget* screen, const QVariant& result);
    void detach(QWidget* screen);
    void showTop();
    QStackedWidget* m_stack;
    QList<QPointer<QWidget>> m_screens;
    QList<QPointer<QWidget>> m_leaving; // left while awaiting an outcome: hidden, deleted at its end
};

// Lives beside a pushed screen and fires once the screen is destroyed.
class ScreenEntry : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QVariant result;
Q_SIGNALS:
    void closed(QVariant result);
};
