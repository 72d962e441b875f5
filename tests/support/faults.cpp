#include "faults.h"

#include "fake_server.h"

#include <QTest>

QList<FaultCase> faultCases() {
    return {
        {"unreachable", [](FakeServer& s, const QString&) { s.stop(); }},
        {"timeout",
         [](FakeServer& s, const QString& script) {
             FakeAnswer a = FakeServer::jsonText(R"({"status":"success","message":"trop tard"})");
             a.delayMs = kFaultTimeoutDelayMs;
             s.setAnswer(script, a);
         }},
        {"http500_html",
         [](FakeServer& s, const QString& script) {
             FakeAnswer a;
             a.status = 500;
             a.contentType = "text/html; charset=UTF-8";
             a.body = "<html><head><title>500 Internal Server Error</title></head>"
                      "<body><h1>Internal Server Error</h1></body></html>";
             s.setAnswer(script, a);
         }},
        {"empty_body", [](FakeServer& s, const QString& script) { s.setJsonText(script, QByteArray()); }},
        {"not_json",
         [](FakeServer& s, const QString& script) {
             s.setJsonText(script, "<html><body><b>Warning</b>: mysqli_connect(): erreur</body></html>");
         }},
        {"json_array", [](FakeServer& s, const QString& script) { s.setJsonText(script, "[]"); }},
        {"json_wrong_kinds",
         [](FakeServer& s, const QString& script) {
             s.setJsonText(script, R"({"status":1,"message":{},"data":"x","records":7,"user":[]})");
         }},
        {"status_error_no_message",
         [](FakeServer& s, const QString& script) { s.setJsonText(script, R"({"status":"error"})"); }},
        {"http500_json",
         [](FakeServer& s, const QString& script) {
             s.setJsonText(script, R"({"status":"error","message":"Erreur serveur"})", 500);
         }},
    };
}

void addFaultRows() {
    QTest::addColumn<QString>("fault");
    for (const FaultCase& c : faultCases())
        QTest::newRow(c.name.toUtf8().constData()) << c.name;
}

void applyFault(FakeServer& server, const QString& script, const QString& faultName) {
    for (const FaultCase& c : faultCases()) {
        if (c.name == faultName) {
            c.apply(server, script);
            return;
        }
    }
    QTest::qFail(qPrintable(QStringLiteral("cas de panne inconnu : %1").arg(faultName)), __FILE__, __LINE__);
}
