#pragma once

#include <QList>
#include <QString>

#include <functional>

class FakeServer;

// The shared bad answers one request is run against, in one data-driven test.
struct FaultCase {
    enum class Kind {
        Failure,    // no usable answer: every request fails on it
        UnusableId, // a "success" whose id_acte names no act ("", 0, true, a list)
        WrongKinds, // a "success" whose members (message, data, records, id_acte...) have the wrong kinds
        Held,       // an answer that never comes while the screen waits (the test leaves the screen)
    };
    QString name;
    Kind kind = Kind::Failure;
    std::function<void(FakeServer&, const QString& script)> apply;
    // Whether every request must fail on it; the odd successes fail only a request that reads what they spoil.
    bool expectsFailure() const { return kind == Kind::Failure; }
};

// What a request reads of a success beyond its status, which decides whether an odd success fails it.
enum class FaultReads {
    Status,  // the status and the message only: an odd success is a success
    Members, // a list or a record: members of the wrong kinds are a failure
    Id,      // an id_acte that names the act: an unusable id or members of the wrong kinds are a failure
};

// Delay of the "timeout" case: tests give the request a shorter time-out than this.
inline constexpr int kFaultTimeoutDelayMs = 3000;
// Its delay for a request without a time-out of its own: late, with no bound to outlast.
inline constexpr int kLateAnswerDelayMs = 300;

// Answered at once or late: "unreachable", "timeout", "http500_html", "empty_body", "not_json", "json_null",
// "json_array", "json_wrong_kinds", "status_error_no_message", "http500_json" (failures); "success_id_empty",
// "success_id_zero", "success_id_true", "success_id_list" (unusable ids); "success_wrong_kinds".
QList<FaultCase> faultCases();
// "never_answers": the script's answer is held until the server stops.
FaultCase heldFaultCase();
// For a _data() function: a QString column "fault" and one row per answered case (the held one is run by
// tests that leave the screen, see leaveWhileHeld in screen_world.h).
void addFaultRows();
// The named case (answered or held); an unknown name fails the test and gives a failure case.
FaultCase faultCase(const QString& faultName);
// Whether the named case must fail a request that reads `reads` of a success.
bool faultFails(const QString& faultName, FaultReads reads);
// Applies the named case to `script` ("unreachable" stops the whole server); an unknown name fails the test.
// `hasTimeout` false: the request has no time-out of its own, and the "timeout" case answers it after
// kLateAnswerDelayMs.
void applyFault(FakeServer& server, const QString& script, const QString& faultName, bool hasTimeout = true);
