#pragma once
// The one navigation stack of the window: screens are pushed and hand back a value when closed.

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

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
    // Closes the screen (and any screen above it) with a result.
    void pop(QWidget* screen, QVariant result = {});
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
    QStackedWidget* m_stack;
    QList<QPointer<QWidget>> m_screens;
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
