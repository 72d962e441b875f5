// Self-test of the shared harness, driven by a bare QNetworkAccessManager.
#include "fake_server.h"
#include "faults.h"
#include "test_base.h"
#include "test_env.h"
#include "test_registry.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTest>

#include <httplib.h>

#include <memory>

namespace {

// What a test keeps of a reply once the reply itself is gone. Without an HTTP answer the status
// attribute is an invalid QVariant, which converts to 0, so status 0 means that no status line
// came.
struct Outcome {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QByteArray contentType;
};

// Turns an asynchronous reply into a plain result by running a local event loop until it finishes.
// It takes the reply over: deleteLater() is called on it here, so a caller must not touch the
// pointer afterwards.
Outcome finish(QNetworkReply* reply) {
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // finished is emitted once; entering the loop for a reply that had already finished would wait
    // forever.
    if (!reply->isFinished()) loop.exec();
    // An aborted or failed reply may be closed, and reading a closed device only yields a warning,
    // hence the isOpen() test.
    Outcome o{reply->error(), reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
              reply->isOpen() ? reply->readAll() : QByteArray(),
              reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()};
    reply->deleteLater();
    return o;
}

// The URL is taken as already encoded, so the escapes written in a test reach the server
// unchanged. The transfer time-out aborts a stalled request with OperationCanceledError; the
// default of 60 s keeps a silent server from hanging a test, and the time-out tests pass a short
// one.
QNetworkRequest request(const QString& url, int timeoutMs = 60000) {
    QNetworkRequest r{QUrl::fromEncoded(url.toUtf8(), QUrl::StrictMode)};
    r.setTransferTimeout(timeoutMs);
    return r;
}

// Escapes everything but the unreserved characters, as UTF-8 bytes: "a+b" becomes "a%2Bb", so a
// '+' meant literally cannot be read back as a space.
QByteArray enc(const QString& s) {
    return QUrl::toPercentEncoding(s);
}

using Pairs = QList<QPair<QString, QString>>;

} // namespace

class TestHarness : public TestBase {
    Q_OBJECT

private slots:

    // Posts a hand-built form body and checks that the recorded request gives back the same pairs,
    // in the same order, as well as the raw bytes.
    void formFieldsKeepOrderAndPhpDecoding() {
        FakeServer server;
        QNetworkAccessManager nam;
        server.setJson("save.php", QJsonObject{{"status", "success"}});
        // Each pair has its trap: a literal '+', an accent, separators inside a key and a value,
        // an empty value, and a second "zeta" that a map would merge with the first.
        const Pairs sent{{"zeta", "a+b"}, {"nom", "Ouédraogo"}, {"et&égal", "x&y=z"}, {"vide", ""}, {"zeta", "2"}};
        QByteArray body;
        // Builds "zeta=a%2Bb&nom=Ou%C3%A9draogo&et%26%C3%A9gal=x%26y%3Dz&vide=&zeta=2"; the '&' is
        // put before each pair except the first.
        for (const auto& [k, v] : sent)
            body += (body.isEmpty() ? "" : "&") + enc(k) + '=' + enc(v);
        body += "&espace=un+deux"; // a raw '+' is a space, as PHP reads it
        QNetworkRequest req = request(server.url("save.php"));
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        const Outcome o = finish(nam.post(req, body));
        QCOMPARE(o.status, 200);
        QCOMPARE(o.body, QByteArray(R"({"status":"success"})"));

        const RecordedRequest r = server.last("save.php");
        QCOMPARE(r.method, QString("POST"));
        QCOMPARE(r.path, QString("/veltaro/api/save.php"));
        QCOMPARE(r.body, body);
        QVERIFY(r.contentType.startsWith("application/x-www-form-urlencoded"));
        Pairs expected = sent;
        expected.append(qMakePair(QString("espace"), QString("un deux")));
        QCOMPARE(r.fields, expected);
        QCOMPARE(r.fieldKeys(), (QStringList{"zeta", "nom", "et&égal", "vide", "zeta", "espace"}));
        // With a repeated key, field() gives the first value: "a+b", not the later "2".
        QCOMPARE(r.field("zeta"), QString("a+b"));
        // A field sent empty gives an empty but non-null string, while an absent one gives a null
        // string. Tests can thus tell "sent blank" from "not sent".
        QVERIFY(!r.field("vide").isNull());
        QVERIFY(r.field("absent").isNull());
        QVERIFY(r.files.isEmpty());
    }

    // Sends two text parts, a file and a third text part, so the order of the text fields has to
    // survive a file standing among them.
    void multipartKeepsOrderAndFile() {
        FakeServer server;
        QNetworkAccessManager nam;
        server.setJson("upload.php", QJsonObject{{"status", "success"}});
        auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        const Pairs sent{{"z_champ", "Kaboré"}, {"a_champ", "1+1=2 & plus"}, {"m_champ", "ligne 1\r\nligne 2"}};
        const auto addText = [multi](const QString& name, const QString& value) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader, QString("form-data; name=\"%1\"").arg(name));
            part.setBody(value.toUtf8());
            multi->append(part);
        };
        addText(sent[0].first, sent[0].second);
        addText(sent[1].first, sent[1].second);
        QHttpPart file;
        // The explicit length is needed because the data holds a zero byte, where a length counted
        // from the literal would stop. The line starting with "--" looks like a multipart
        // delimiter and must stay part of the file.
        const QByteArray pdf = QByteArray("%PDF-1.4\r\n--pas une limite\r\n\0\xff fin", 33);
        file.setHeader(QNetworkRequest::ContentDispositionHeader, R"(form-data; name="fichier"; filename="acte.pdf")");
        file.setHeader(QNetworkRequest::ContentTypeHeader, "application/pdf");
        file.setBody(pdf);
        multi->append(file);
        addText(sent[2].first, sent[2].second);
        QNetworkReply* reply = nam.post(request(server.url("upload.php")), multi);
        // The manager reads the multipart while it uploads, so it must live as long as the reply.
        // As the reply's child it is freed when finish() has the reply deleted.
        multi->setParent(reply);
        QCOMPARE(finish(reply).status, 200);

        const RecordedRequest r = server.last("upload.php");
        QVERIFY(r.contentType.startsWith("multipart/form-data"));
        QVERIFY(r.body.contains("acte.pdf"));
        // Text parts are taken literally, without form decoding: "1+1=2 & plus" keeps its '+' and
        // '&', and the line break inside "m_champ" survives. The file is listed in files and not
        // among the fields.
        QCOMPARE(r.fields, sent);
        QCOMPARE(r.files.size(), 1);
        QCOMPARE(r.files[0].name, QString("fichier"));
        QCOMPARE(r.files[0].fileName, QString("acte.pdf"));
        QCOMPARE(r.files[0].contentType, QString("application/pdf"));
        QCOMPARE(r.files[0].data, pdf);
    }

    // No answer is set for this script, so the client gets a 404, yet the request is recorded and
    // can be examined like one that was answered.
    void queryIsDecodedInOrder() {
        FakeServer server;
        QNetworkAccessManager nam;
        const Outcome o =
            finish(nam.get(request(server.apiBase() + "/liste.php?b=1&a=%C3%A9&c=x%2By&d=un+deux&e=%26%3D&f")));
        QCOMPARE(o.status, 404);
        const RecordedRequest r = server.last("liste.php");
        QCOMPARE(r.method, QString("GET"));
        QCOMPARE(r.script, QString("liste.php"));
        // "%C3%A9" gives "é", "x%2By" gives "x+y", "un+deux" gives "un deux" and "%26%3D" gives
        // "&=". Splitting must therefore come before decoding. The bare "f", without '=', counts
        // as a key with an empty value.
        QCOMPARE(r.query, (Pairs{{"b", "1"}, {"a", "é"}, {"c", "x+y"}, {"d", "un deux"}, {"e", "&="}, {"f", ""}}));
        QCOMPARE(r.queryValue("c"), QString("x+y"));
        QVERIFY(r.fields.isEmpty());
    }

    void unknownScriptAnswers404() {
        FakeServer server;
        QNetworkAccessManager nam;
        server.setJson("connu.php", QJsonObject{{"status", "success"}});
        const Outcome o = finish(nam.get(request(server.url("inconnu.php"))));
        QCOMPARE(o.status, 404);
        QCOMPARE(o.body, QByteArray(R"({"status":"error","message":"script inconnu"})"));
        QCOMPARE(o.contentType, QByteArray("application/json"));
        // Unknown scripts are counted too, whereas a script that is configured but was not called
        // stays at 0 and last() gives a null request for it.
        QCOMPARE(server.count("inconnu.php"), 1);
        QCOMPARE(server.count("connu.php"), 0);
        QVERIFY(server.last("connu.php").isNull());
    }

    void sequenceRepeatsItsLastAnswer() {
        FakeServer server;
        QNetworkAccessManager nam;
        server.setSequence("etape.php",
                           {FakeServer::jsonText("1"), FakeServer::jsonText("2", 500), FakeServer::jsonText("3")});
        QList<int> statuses;
        QByteArrayList bodies;
        for (int i = 0; i < 5; ++i) {
            const Outcome o = finish(nam.get(request(server.url("etape.php"))));
            statuses << o.status;
            bodies << o.body;
        }
        // Five requests meet three answers: the first three are used in turn, then "3" serves the
        // fourth and fifth. Each keeps its own status, so the 500 goes with "2" alone.
        QCOMPARE(bodies, (QByteArrayList{"1", "2", "3", "3", "3"}));
        QCOMPARE(statuses, (QList<int>{200, 500, 200, 200, 200}));
        QCOMPARE(server.count("etape.php"), 5);
        server.clearRequests();
        QCOMPARE(server.requests().size(), 0);
    }

    void fullPathWinsOverScriptAndHandlerSeesRequest() {
        FakeServer server;
        QNetworkAccessManager nam;
        // Raw text rather than a QJsonObject, which would write its keys sorted: "b" before "a"
        // shows that the body goes out exactly as given.
        server.setJsonText("info.php", R"({"b":1,"a":2})");
        server.setJsonText("/autre/info.php", R"({"chemin":"complet"})");
        // The handler computes its answer from the recorded request, so the reply proves that the
        // method and the decoded query are already filled in when it runs.
        server.setHandler("echo.php", [](const RecordedRequest& r) {
            FakeAnswer a;
            a.contentType = "text/plain; charset=UTF-8";
            a.body = (r.method + ' ' + r.queryValue("nom")).toUtf8();
            return a;
        });
        QCOMPARE(finish(nam.get(request(server.url("info.php")))).body, QByteArray(R"({"b":1,"a":2})"));
        QCOMPARE(finish(nam.get(request(QString("http://%1/autre/info.php").arg(server.address())))).body,
                 QByteArray(R"({"chemin":"complet"})"));
        const Outcome echo = finish(nam.get(request(server.url("echo.php?nom=Zoungrana%20%C3%89"))));
        QCOMPARE(echo.body, QString("GET Zoungrana É").toUtf8());
        QCOMPARE(echo.contentType, QByteArray("text/plain; charset=UTF-8"));
        // Counting by script name takes in both folders, hence 2; counting by full path takes only
        // the request made to that path, hence 1.
        QCOMPARE(server.count("info.php"), 2);
        QCOMPARE(server.count("/autre/info.php"), 1);
    }

    void delayIsHonouredAndCutByTimeout() {
        FakeServer server;
        QNetworkAccessManager nam;
        FakeAnswer slow = FakeServer::jsonText(R"({"status":"success"})");
        slow.delayMs = 400;
        server.setAnswer("lent.php", slow);
        QElapsedTimer timer;
        timer.start();
        // The answer must arrive in spite of its 400 ms delay; the floor checked next is slightly
        // lower, which leaves room for timer granularity.
        QCOMPARE(finish(nam.get(request(server.url("lent.php")))).status, 200);
        // A floor, not a ceiling: load can only lengthen the wait.
        QVERIFY2(timer.elapsed() >= 380, qPrintable(QString::number(timer.elapsed())));
        // The client's time-out is far shorter than the delay, so that no stall of a loaded machine lets the
        // answer come first.
        slow.delayMs = 20000;
        server.setAnswer("tres_lent.php", slow);
        const Outcome cut = finish(nam.get(request(server.url("tres_lent.php"), 100)));
        QCOMPARE(cut.error, QNetworkReply::OperationCanceledError);
    }

    void stopInterruptsALongDelay() {
        FakeServer server;
        auto nam = std::make_unique<QNetworkAccessManager>();
        server.hold("bloque.php"); // an answer that never comes: only stop() can end the request
        QNetworkReply* reply = nam->get(request(server.url("bloque.php")));
        // The request must have reached the server before the client goes away; otherwise stop()
        // could run with nothing held and the test would prove nothing.
        QVERIFY(server.waitForHeld("bloque.php"));
        nam.reset(); // aborts the reply, as tests drop the client's manager before stopping
        // The reply was a child of the manager and died with it, so the pointer must not be used
        // from here on.
        Q_UNUSED(reply);
        // A stop that waited for the answer would never return (the test's own time-out says so).
        server.stop();
        QCOMPARE(server.heldCount("bloque.php"), 0);
    }

    void stopEndsKeptAliveConnections() {
        FakeServer server;
        QNetworkAccessManager nam; // kept: its idle connection must not hold stop() up
        server.setJson("ping.php", QJsonObject{{"status", "success"}});
        QCOMPARE(finish(nam.get(request(server.url("ping.php")))).status, 200);
        QElapsedTimer timer;
        timer.start();
        server.stop();
        // Left to itself, the server would hold the idle connection until its keep-alive time-out: printed, a
        // loaded machine must not fail it.
        qInfo("stop() with a kept-alive connection: %lld ms (keep-alive time-out %d s)", timer.elapsed(),
              int(CPPHTTPLIB_KEEPALIVE_TIMEOUT_SECOND));
        // The same manager asks again after the stop: a refused connection shows that the
        // listening socket is closed, not merely the idle connection.
        QCOMPARE(finish(nam.get(request(server.url("ping.php")))).error, QNetworkReply::ConnectionRefusedError);
    }

    // Qt resends once a request whose connection closed before any answer, hence ">= 1".
    void noAnswerClosesWithoutHttpAnswer() {
        FakeServer server;
        QNetworkAccessManager nam;
        FakeAnswer none;
        none.noAnswer = true;
        server.setAnswer("muet.php", none);
        const Outcome o = finish(nam.get(request(server.url("muet.php"))));
        QCOMPARE(o.error, QNetworkReply::RemoteHostClosedError);
        // No status line was received, so the missing attribute reads as 0.
        QCOMPARE(o.status, 0);
        // The request is recorded even though its connection is closed unanswered.
        QVERIFY(server.count("muet.php") >= 1);
        // The server keeps answering other connections.
        server.setJson("muet.php", QJsonObject{{"status", "success"}});
        QCOMPARE(finish(nam.get(request(server.url("muet.php")))).status, 200);
    }

    void faultTable_data() { addFaultRows(); }
    void faultTable() {
        QFETCH(QString, fault);
        FakeServer server;
        QNetworkAccessManager nam;
        // A good answer is set first and the fault applied over it, so a fault that did nothing
        // would show up as a plain success in the rows that expect otherwise.
        server.setJson("cible.php", QJsonObject{{"status", "success"}});
        applyFault(server, "cible.php", fault);
        // Only the time-out row is cut, well before the fault's delay; the others wait for their answer.
        const Outcome o =
            finish(nam.get(request(server.url("cible.php"), fault == "timeout" ? kFaultTimeoutDelayMs / 10 : 60000)));
        // The exact status and body of the faults that can be compared literally; the branches
        // below handle the others by error code, by prefix or by the spoilt id.
        const QHash<QString, QPair<int, QByteArray>> answers{
            {"http500_json", {500, R"({"status":"error","message":"Erreur serveur"})"}},
            {"empty_body", {200, ""}},
            {"json_null", {200, "null"}},
            {"json_array", {200, "[]"}},
            {"json_wrong_kinds", {200, R"({"status":1,"message":{},"data":"x","records":7,"user":[]})"}},
            {"status_error_no_message", {200, R"({"status":"error"})"}},
        };
        if (fault == "unreachable") {
            QCOMPARE(o.error, QNetworkReply::ConnectionRefusedError);
        } else if (fault == "timeout") {
            QCOMPARE(o.error, QNetworkReply::OperationCanceledError);
        } else if (fault == "http500_html") {
            QCOMPARE(o.status, 500);
            QVERIFY(o.contentType.startsWith("text/html"));
            QVERIFY(o.body.startsWith("<html>"));
        } else if (fault == "not_json") {
            QCOMPARE(o.status, 200);
            QVERIFY(o.body.startsWith("<html>"));
        } else if (!faultCase(fault).expectsFailure()) {
            // The odd successes: a JSON object that says "success", with the id or the members spoilt.
            QCOMPARE(o.status, 200);
            const QJsonObject answer = QJsonDocument::fromJson(o.body).object();
            QCOMPARE(answer.value("status").toString(), QString("success"));
            const QJsonValue id = answer.value("id_acte");
            QVERIFY(!id.isUndefined());
            // The id must be present yet unusable: 0, null or "abc" (which parses as 0) pass this
            // check, while 12 or "12" would fail it as good ids.
            QVERIFY(!(id.isDouble() && id.toDouble() >= 1) && !(id.isString() && id.toString().toLongLong() >= 1));
        } else {
            // A fault added to the rows but handled by no branch and missing from the table fails
            // here under its own name, rather than comparing against a default entry.
            QVERIFY2(answers.contains(fault), qPrintable(fault));
            QCOMPARE(o.status, answers[fault].first);
            QCOMPARE(o.body, answers[fault].second);
        }
    }

    // Checks both halves of TestEnv's work: the redirection while it lives, and the return of the
    // earlier environment when the inner block destroys it.
    void testEnvOwnsHome() {
        const QByteArray before = qgetenv("HOME");
        const bool hadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
        // Gives the variable a known value, so that its removal inside the block and its return
        // afterwards can both be seen, whatever the machine had set.
        qputenv("XDG_CONFIG_HOME", "/nulle/part");
        QString home;
        {
            TestEnv env;
            home = env.home();
            QCOMPARE(QDir::homePath(), home);
            QCOMPARE(qgetenv("HOME"), QFile::encodeName(home));
            QVERIFY(!qEnvironmentVariableIsSet("XDG_CONFIG_HOME"));
            QVERIFY(QDir(env.documents()).exists());
            // Asks Qt rather than the variables, since the program finds its folders through
            // QStandardPaths and a redirection Qt did not follow would be useless.
            QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), env.documents());
            QVERIFY(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation).startsWith(home));
            QCOMPARE(QLocale().language(), QLocale::French);
        }
        QCOMPARE(qgetenv("HOME"), before);
        QCOMPARE(qgetenv("XDG_CONFIG_HOME"), QByteArray("/nulle/part"));
        QVERIFY(!QDir(home).exists());
        // Puts back what the machine had. A variable that was unset is unset again, because
        // setting it to an empty value would not be the same state.
        if (hadConfigHome)
            qputenv("XDG_CONFIG_HOME", configHome);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
};

VELTARO_TEST_GUILESS_MAIN(TestHarness)
#include "test_harness.moc"
