#pragma once

#include <QList>
#include <QString>

#include <functional>

class FakeServer;

// The shared bad answers one request is run against, in one data-driven test.
struct FaultCase {
    QString name;
    std::function<void(FakeServer&, const QString& script)> apply;
};

// Delay of the "timeout" case: tests give the request a shorter time-out than this.
inline constexpr int kFaultTimeoutDelayMs = 3000;

// "unreachable", "timeout", "http500_html", "empty_body", "not_json", "json_array", "json_wrong_kinds",
// "status_error_no_message", "http500_json".
QList<FaultCase> faultCases();
// For a _data() function: a QString column "fault" and one row per case.
void addFaultRows();
// Applies the named case to `script` ("unreachable" stops the whole server); an unknown name fails the test.
void applyFault(FakeServer& server, const QString& script, const QString& faultName);
