#pragma once
// What the benchmarks share: a private HOME, the application set up quiet, a paint counter and the trial
// server they ask.

#include <QEvent>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace Bench {

// Before the application: HOME at `home`, so that the local database opens under it and nothing else is
// touched, and Qt's offscreen platform unless one is asked for.
void usePrivateHome(const QTemporaryDir& home);
// After it: its name, the French locale and the theme, and no log on the output.
void setUpApplication(const QString& name);

// Counts the paintings of the widgets it filters.
class PaintCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
};

// Starts the trial server seeded with `acts` acts per register and points the workstation at it, signed in as
// an administrator. False when it did not start.
bool startTrialServer(QProcess& server, const QString& dir, int acts);

} // namespace Bench
