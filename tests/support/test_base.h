#pragma once
// The base of every test class. Its slots run around every test of the class: a class that needs more
// overrides one and calls the base's first.

#include <QObject>

class TestBase : public QObject {
    Q_OBJECT

protected Q_SLOTS:
    // Once per process: the process-wide values every test expects (the default locale).
    virtual void initTestCase();
    // Around each test: each test builds its own world (a private HOME, its fake server) and ends it.
    virtual void init();
    virtual void cleanup();
};
