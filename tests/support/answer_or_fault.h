#pragma once
// A script's answer in the rows of a table that mixes answers written out with the shared bad answers.

#include "fake_server.h"
#include "faults.h"

#include <QByteArray>
#include <QString>

// The script answers `body` with `status`, or as the shared fault case `fault` when the row names one.
inline void answerOrFault(FakeServer& server, const QString& script, const QString& fault, const QByteArray& body,
                          int status = 200) {
    if (fault.isEmpty())
        server.setJsonText(script, body, status);
    else
        applyFault(server, script, fault);
}
