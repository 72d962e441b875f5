/*
 * Drives the HTTP layer, the JSON readers and the password digest, mostly against a fake server on
 * the local machine. A typical test prepares an answer for a script name, waits for the request's
 * coroutine to finish, then looks at both ends: what the server recorded and what HttpResult
 * reports. The configured address, the network state and the time-out scale are shared by the
 * whole process, so init() sets them up and cleanup() drops the connections and the address after
 * every test.
 */
#include "fake_server.h"
#include "faults.h"
#include "services/answer.h"
#include "services/api.h"
#include "services/app_config.h"
#include "services/json_read.h"
#include "services/text_utils.h"
#include "test_base.h"
#include "test_env.h"
#include "test_registry.h"

#include <QCoro/QCoroTask>
#include <QJsonDocument>
#include <QTest>
#include <memory>

class TestApi : public TestBase {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // New for each test, so its counts and recorded requests start from nothing.
    std::unique_ptr<FakeServer> server;

    // Api::url() builds on the address saved here, so this must come before a request that is
    // meant to reach the server.
    void pointAt(const FakeServer& s) { QVERIFY(QCoro::waitFor(AppConfig::saveIP(s.address()))); }

private Q_SLOTS:
    void init() {
        env = std::make_unique<TestEnv>();
        server = std::make_unique<FakeServer>();
        pointAt(*server);
        Api::setTimeoutScale(1.0);
    }
    // Undoes init() from the outside in: connections go before the server they lead to, and the
    // configuration is reset while the environment is still there.
    void cleanup() {
        Api::resetNetwork();
        server.reset();
        AppConfig::resetForTests();
        env.reset();
    }

    void formBodyKeepsOrderAndSpecialCharacters() {
        server->setJson("save.php", QJsonObject{{"status", "success"}});
        // Holds what a careless encoder would spoil: an accent, "+", "/" and "=" in a value, "&"
        // inside a key, an empty value, and the key "nom" twice. A map would lose the second
        // "nom", so the fields are an ordered list and are compared as one.
        const Fields fields{
            {"nom", "OUÉDRAOGO Awa"}, {"logo_base64", "ab+c/d=="}, {"a&b", "x=y&z"}, {"vide", ""}, {"nom", "deux"}};
        const HttpResult r = QCoro::waitFor(Api::postForm(Api::url("save.php"), fields));
        QVERIFY(r.http200());
        const RecordedRequest req = server->last("save.php");
        QCOMPARE(req.method, QString("POST"));
        QVERIFY(req.contentType.startsWith("application/x-www-form-urlencoded"));
        QCOMPARE(req.fields, fields);
    }

    void queryIsEncodedByHand() {
        server->setJson("get.php", QJsonObject{{"status", "success"}});
        // In a query a bare "+" is commonly decoded as a space, so "a+b é" comes back intact only
        // if the plus itself was escaped.
        const QString q = Api::encodeQuery({{"nom", "a+b é"}, {"mairie_id", "1"}});
        QCoro::waitFor(Api::get(Api::url("get.php?" + q)));
        const RecordedRequest req = server->last("get.php");
        QCOMPARE(req.queryValue("nom"), QString("a+b é"));
        QCOMPARE(req.queryValue("mairie_id"), QString("1"));
    }

    void multipartTextAndFile() {
        server->setJson("up.php", QJsonObject{{"status", "success"}});
        // The length is given outright, and the nine bytes include line ends and a first byte that
        // is not valid UTF-8. They come back equal only if the file part is sent untouched.
        FilePart file{"logo", "logo.png", QByteArray("\x89PNG\r\n\x1a\n+", 9)};
        const Fields fields{{"mairie_id", "1"}, {"nom_mairie", "Mairie de Pô"}, {"region", "Centre-Sud"}};
        QVERIFY(QCoro::waitFor(Api::postMultipart(Api::url("up.php"), fields, file)).http200());
        const RecordedRequest req = server->last("up.php");
        QVERIFY(req.contentType.startsWith("multipart/form-data"));
        QCOMPARE(req.fields, fields);
        QCOMPARE(req.files.size(), 1);
        QCOMPARE(req.files.first().name, QString("logo"));
        QCOMPARE(req.files.first().fileName, QString("logo.png"));
        // The type stays generic although the file name ends in .png: it is not derived from the
        // name.
        QCOMPARE(req.files.first().contentType, QString("application/octet-stream"));
        QCOMPARE(req.files.first().data, file.data);
    }

    void outcomesAreToldApart() {
        FakeAnswer slow = FakeServer::json(QJsonObject{{"status", "success"}});
        slow.delayMs = 1500;
        server->setAnswer("slow.php", slow);
        // The answer is held back for 1500 ms and the limit is 200 ms, so the request gives up
        // long before.
        HttpResult r = QCoro::waitFor(Api::get(Api::url("slow.php"), 200));
        QCOMPARE(r.failure, HttpResult::Failure::Timeout);
        QVERIFY(!r.http200());

        server->setAnswer("page.php", {500, "<html><body>Fatal error</body></html>", "text/html"});
        r = QCoro::waitFor(Api::get(Api::url("page.php")));
        // An HTTP error is still an answer: the status is kept, and it is the HTML body that
        // yields no JSON.
        QVERIFY(r.answered());
        QCOMPARE(r.status, 500);
        QVERIFY(!r.json());

        // Forgets the address, so the request fails before there is anywhere to send it.
        AppConfig::resetForTests();
        r = QCoro::waitFor(Api::get(Api::url("login.php")));
        QCOMPARE(r.failure, HttpResult::Failure::NoAddress);

        // The address is put back first, otherwise the next failure would be NoAddress again.
        // Dropping the open connections then forces a new attempt on a port where nobody listens
        // any more.
        pointAt(*server);
        Api::resetNetwork();
        server->stop();
        r = QCoro::waitFor(Api::get(Api::url("login.php"), 2000));
        QCOMPARE(r.failure, HttpResult::Failure::ConnectionRefused);
        QVERIFY(!r.describe().isEmpty());
    }

    void bodyDecodedByCharset() {
        // The single byte E9 is "é" in ISO-8859-1 and would be invalid alone in UTF-8, so the
        // declared charset must be obeyed. The literal is split because the "f" of "fecture" is a
        // hex digit and would be taken into the escape.
        server->setAnswer("latin.php", {200,
                                        QByteArray("{\"nom\":\"Pr\xe9"
                                                   "fecture\"}"),
                                        "application/json; charset=ISO-8859-1"});
        // With no charset declared, the two bytes C3 A9 must be read as UTF-8.
        server->setAnswer("plain.php", {200,
                                        QByteArray("{\"nom\":\"Pr\xc3\xa9"
                                                   "fecture\"}"),
                                        "application/json"});
        for (const char* script : {"latin.php", "plain.php"}) {
            const HttpResult r = QCoro::waitFor(Api::get(Api::url(script)));
            const auto o = r.jsonObject();
            QVERIFY(o);
            QCOMPARE(o->value("nom").toString(), QString("Préfecture"));
        }
    }

    // Only a GET within the server's origin follows a redirect: no other address receives anything, and a
    // POST's body is neither sent again nor turned into a GET.
    void redirectsStayHome_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("followed");
        // Five statuses, three methods and six targets make 90 rows. Ten of them are followed: a
        // GET to either same-origin target, for each status.
        for (const int status : {301, 302, 303, 307, 308}) {
            for (const QString method : {"GET", "POST", "multipart"}) {
                for (const QString target : {"other host", "other port", "other name, same server", "other scheme",
                                             "same origin", "same origin, relative"}) {
                    const bool followed = method == "GET" && target.startsWith("same origin");
                    QTest::addRow("%d %s to %s", status, qPrintable(method), qPrintable(target))
                        << status << method << target << followed;
                }
            }
        }
    }
    void redirectsStayHome() {
        QFETCH(int, status);
        QFETCH(QString, method);
        QFETCH(QString, target);
        QFETCH(bool, followed);
        FakeServer elsewhere;
        const QString path = "/veltaro/api/there.php";
        const QString home = "http://127.0.0.1:" + QString::number(server->port());
        const QString location =
            target == "other host"                ? "http://localhost:" + QString::number(elsewhere.port()) + path
            : target == "other port"              ? elsewhere.url("there.php")
            : target == "other name, same server" ? "http://localhost:" + QString::number(server->port()) + path
            : target == "other scheme"            ? "https://127.0.0.1:" + QString::number(server->port()) + path
            : target == "same origin"             ? home + path
                                                  : path;
        FakeAnswer moved;
        moved.status = status;
        moved.body = "<html>Moved</html>";
        moved.contentType = "text/html";
        moved.location = location.toUtf8();
        server->setAnswer("login.php", moved);
        // Both servers would answer the new address with success, so a redirect followed by
        // mistake shows up in the counts and in the result.
        const QJsonObject there{{"status", "success"}, {"ici", "ailleurs"}};
        server->setJson("there.php", there);
        elsewhere.setJson("there.php", there);

        const Fields fields{{"identifiant", "admin"}, {"password", "0123abcd"}, {"mairie_id", "1"}};
        const QString url = Api::url("login.php");
        const HttpResult r = method == "GET"    ? QCoro::waitFor(Api::get(url, 5000))
                             : method == "POST" ? QCoro::waitFor(Api::postForm(url, fields, 5000))
                                                : QCoro::waitFor(Api::postMultipart(url, fields, std::nullopt, 5000));
        QCOMPARE(elsewhere.requests().size(), 0);
        // A POST goes once; Qt may ask a GET again on a connection the server closed meanwhile.
        if (method == "GET")
            QVERIFY(server->count("login.php") >= 1);
        else
            QCOMPARE(server->count("login.php"), 1);
        if (followed) {
            QVERIFY(r.http200());
            QCOMPARE(r.jsonObject(), std::optional<QJsonObject>(there));
            QCOMPARE(server->count("there.php"), 1);
            QCOMPARE(server->last("there.php").method, QString("GET"));
            return;
        }
        // A redirect that is not followed becomes a failure of its own, and the HTML sent with it
        // is dropped, so no caller can take it for an answer.
        QCOMPARE(server->count("there.php"), 0);
        QCOMPARE(r.failure, HttpResult::Failure::Redirected);
        QVERIFY(r.body.isEmpty());
        // The message names a full address even when the server sent only a path:
        // "/veltaro/api/there.php" is shown with the scheme, host and port in front.
        const QString said = QString("le serveur a répondu par une redirection vers une autre adresse (%1)")
                                 .arg(location.startsWith('/') ? home + path : location);
        QCOMPARE(r.describe(), said);
        // A screen's own text for a lost connection does not hide where the answer pointed.
        Answer::Rule rule;
        rule.failureText = "Erreur de connexion";
        QCOMPARE(Answer::read(r, rule).text, said);
    }

    // Every bad answer comes back as a value the caller can test; nothing throws or crashes. The odd successes
    // are successes by their status; their members read as nothing.
    void faultTable_data() { addFaultRows(); }
    void faultTable() {
        QFETCH(QString, fault);
        // Drops any connection still open, so the request has to connect anew and meet the fault.
        if (fault == "unreachable") Api::resetNetwork();
        applyFault(*server, "x.php", fault);
        // The short limit of 500 ms keeps the rows that never answer in time from slowing the run.
        const HttpResult r = QCoro::waitFor(Api::postForm(Api::url("x.php"), {{"a", "b"}}, 500));
        const auto o = r.jsonObject();
        // Success takes three things together: HTTP 200, a body that is a JSON object, and a
        // status member that says so.
        const bool success = r.http200() && o && Json::isSuccess(*o);
        QCOMPARE(success, !faultCase(fault).expectsFailure());
        if (!o) return;
        // The result is ignored on purpose: for each fault that still gives an object, reading the
        // message merely has to return.
        Json::message(*o, "défaut");
        // Members of the wrong JSON kind count as absent: the message falls back to the default
        // and the identifier gives no text, rather than a forced conversion.
        if (faultCase(fault).kind == FaultCase::Kind::WrongKinds) {
            QCOMPARE(Json::message(*o, "défaut"), QString("défaut"));
            QVERIFY(!Json::text(o->value("id_acte")));
        }
    }

    void jsonReaders_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("integer");
        QTest::newRow("string") << QByteArray(R"({"v":"12"})") << "12" << qint64(12);
        QTest::newRow("number") << QByteArray(R"({"v":12})") << "12" << qint64(12);
        QTest::newRow("real") << QByteArray(R"({"v":12.5})") << "12.5" << qint64(-1);
        QTest::newRow("bool") << QByteArray(R"({"v":true})") << "true" << qint64(-1);
        QTest::newRow("null") << QByteArray(R"({"v":null})") << "<none>" << qint64(-1);
        QTest::newRow("absent") << QByteArray(R"({})") << "<none>" << qint64(-1);
        QTest::newRow("object") << QByteArray(R"({"v":{}})") << "<none>" << qint64(-1);
        QTest::newRow("text not digits") << QByteArray(R"({"v":"12a"})") << "12a" << qint64(-1);
    }
    void jsonReaders() {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        QFETCH(qint64, integer);
        // An absent key gives an undefined value, which Qt keeps distinct from null; both must
        // read as nothing.
        const QJsonValue v = QJsonDocument::fromJson(json).object().value("v");
        QCOMPARE(Json::text(v).value_or("<none>"), text);
        QCOMPARE(Json::integer(v).value_or(-1), integer);
    }

    // The digest trims its input, so blanks around a password do not change it. The screen tests
    // compute their expected digests with this same function, so the literal below is what would
    // reveal a change of algorithm or of hex format.
    void passwordDigest() {
        const QString digest = TextUtils::sha256Hex("  secret ");
        QCOMPARE(digest, TextUtils::sha256Hex("secret"));
        QCOMPARE(digest, QString("2bb80d537b1da3e38bd30361aa855686bde0eacd7162fef6a25fe97bf527a25b"));
    }
};

// These tests need no widgets, so the variant without a GUI is used.
VELTARO_TEST_GUILESS_MAIN(TestApi)
#include "test_api.moc"
