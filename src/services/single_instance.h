#pragma once
// One workstation per user profile: two would share the local database and the preferences.

#include <QLockFile>
#include <QObject>
#include <QString>

class QLocalServer;

// The first start holds a lock beside the profile's preferences and listens for later starts; a later start
// finds the lock taken, asks the first to come forward and stops. A lock left by a process that died is taken
// over.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // profileDir: the folder of the profile's preferences.
    explicit SingleInstance(const QString& profileDir, QObject* parent = nullptr);
    ~SingleInstance() override;
    // Whether this process is now the profile's workstation.
    bool acquire();
    // From a later start: asks the profile's workstation to come forward; false when none answered.
    bool callFirst();
    // What a later start says, once it asked the first to come forward (broughtForward: the first answered).
    static QString alreadyOpenMessage(bool broughtForward);

Q_SIGNALS:
    // A later start asked for the window.
    void anotherStart();

private:
    QString m_name;
    QLockFile m_lock;
    QLocalServer* m_server = nullptr;
};
