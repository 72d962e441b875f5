#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

// A private HOME for one test: a temporary folder with a Documents folder, the XDG overrides
// removed so that every standard location falls under it. Restores the environment on destruction.
class TestEnv {
public:
    TestEnv();
    ~TestEnv();
    TestEnv(const TestEnv&) = delete;
    TestEnv& operator=(const TestEnv&) = delete;

    QString home() const;
    QString documents() const; // $HOME/Documents, already created
    QString data() const;      // $HOME/.local/share/VELTARO, where the local database lives

private:
    QTemporaryDir m_dir;
    QList<QPair<QByteArray, QByteArray>> m_saved; // variable, value; a null value = was unset
};

// Process-wide settings every test expects: French (France) as the default locale.
void initTestProcess();
