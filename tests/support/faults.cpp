/*
 * Builds the bad answers that request tests are run against, and decides which of them a given
 * request must fail on. A case pairs a name with a function that prepares one script of the fake
 * server. Test tables carry just the name, and the case is looked up again by that name when the
 * row runs. The list is built afresh at each call, so the cases share no state between rows.
 */
#include "faults.h"

#include "fake_server.h"

#include <QTest>

namespace {
// The body is captured by value because the returned case outlives this call's argument. It is
// sent with the default status 200, so what is wrong shows in the body and not in the HTTP status.
FaultCase answering(const QString& name, FaultCase::Kind kind, const QByteArray& body) {
    return {name, kind, [body](FakeServer& s, const QString& script) { s.setJsonText(script, body); }};
}
// The "timeout" case's answer: a success that comes late, after a time-out that is shorter, if any.
FakeAnswer lateAnswer(int delayMs) {
    FakeAnswer a = FakeServer::jsonText(R"({"status":"success","message":"trop tard"})");
    a.delayMs = delayMs;
    return a;
}
} // namespace

QList<FaultCase> faultCases() {
    using Kind = FaultCase::Kind;
    return {
        {"unreachable", Kind::Failure, [](FakeServer& s, const QString&) { s.stop(); }},
        {"timeout", Kind::Failure,
         [](FakeServer& s, const QString& script) { s.setAnswer(script, lateAnswer(kFaultTimeoutDelayMs)); }},
        {"http500_html", Kind::Failure,
         [](FakeServer& s, const QString& script) {
             FakeAnswer a;
             a.status = 500;
             a.contentType = "text/html; charset=UTF-8";
             a.body = "<html><head><title>500 Internal Server Error</title></head>"
                      "<body><h1>Internal Server Error</h1></body></html>";
             s.setAnswer(script, a);
         }},
        answering("empty_body", Kind::Failure, QByteArray()),
        answering("not_json", Kind::Failure, "<html><body><b>Warning</b>: mysqli_connect(): erreur</body></html>"),
        answering("json_null", Kind::Failure, "null"),
        answering("json_array", Kind::Failure, "[]"),
        answering("json_wrong_kinds", Kind::Failure, R"({"status":1,"message":{},"data":"x","records":7,"user":[]})"),
        answering("status_error_no_message", Kind::Failure, R"({"status":"error"})"),
        {"http500_json", Kind::Failure,
         [](FakeServer& s, const QString& script) {
             // Valid JSON under a 500: a client that looks only at the body still finds an error
             // status and a message, unlike with the HTML page above.
             s.setJsonText(script, R"({"status":"error","message":"Erreur serveur"})", 500);
         }},
        answering("success_id_empty", Kind::UnusableId, R"({"status":"success","message":"Enregistré","id_acte":""})"),
        answering("success_id_zero", Kind::UnusableId, R"({"status":"success","message":"Enregistré","id_acte":0})"),
        answering("success_id_true", Kind::UnusableId,
                  R"({"status":"success","message":"Enregistré","id_acte":true})"),
        answering("success_id_list", Kind::UnusableId,
                  R"({"status":"success","message":"Enregistré","id_acte":[12]})"),
        // Every member a script of this system reads, each of a kind it does not take.
        answering("success_wrong_kinds", Kind::WrongKinds,
                  R"({"status":"success","message":{"texte":"ok"},"id_acte":{"id":12},"data":"x","records":7,)"
                  R"("user":[],"users":"x","next_id":[],"logo_url":{},"mairie":[],"signataires":"x",)"
                  R"("centres":3,"extrait_config":"x","stats":"x","nb_naissances":[],"nb_mariages":{},)"
                  R"("nb_deces":"x","total":[]})"),
    };
}

FaultCase heldFaultCase() {
    return {"never_answers", FaultCase::Kind::Held, [](FakeServer& s, const QString& script) { s.hold(script); }};
}

void addFaultRows() {
    QTest::addColumn<QString>("fault");
    for (const FaultCase& c : faultCases())
        QTest::newRow(c.name.toUtf8().constData()) << c.name;
}

FaultCase faultCase(const QString& faultName) {
    for (const FaultCase& c : faultCases())
        if (c.name == faultName) return c;
    // The held case is not in faultCases(), so that tables built from the list do not run it; it
    // has to be matched separately here.
    if (faultName == heldFaultCase().name) return heldFaultCase();
    // qFail records the failure but does not by itself end the test function, so a case that does
    // nothing is still returned and the caller has an `apply` it can call.
    QTest::qFail(qPrintable(QStringLiteral("cas de panne inconnu : %1").arg(faultName)), __FILE__, __LINE__);
    return {faultName, FaultCase::Kind::Failure, [](FakeServer&, const QString&) {}};
}

// For example, "success_id_zero" fails a request that reads Id but not one that reads Members,
// while "success_wrong_kinds" fails both and spares only one that reads Status.
bool faultFails(const QString& faultName, FaultReads reads) {
    switch (faultCase(faultName).kind) {
    case FaultCase::Kind::Failure:
    case FaultCase::Kind::Held:
        return true;
    case FaultCase::Kind::UnusableId:
        return reads == FaultReads::Id;
    case FaultCase::Kind::WrongKinds:
        return reads != FaultReads::Status;
    }
    return true;
}

// Without a time-out, "timeout" is answered after 300 ms instead of 3000, which spares the test a
// long wait that no limit would cut short. Every other case is the same either way.
void applyFault(FakeServer& server, const QString& script, const QString& faultName, bool hasTimeout) {
    if (!hasTimeout && faultName == QLatin1String("timeout"))
        return server.setAnswer(script, lateAnswer(kLateAnswerDelayMs));
    faultCase(faultName).apply(server, script);
}
