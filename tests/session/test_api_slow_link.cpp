// A slow link: a silence bound lets a long answer that keeps arriving come whole and still cuts a server
// that does not answer or stops sending; a whole-request bound cuts both. The list of miscellaneous acts
// opens over such a link.
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/divers/liste_actes_divers.h"
#include "services/api.h"
#include "test_registry.h"

#include <QTest>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// The bounds of these tests once scaled: 15 s become 1 s, well above the pauses of a steady download.
constexpr int kBoundMs = 15000;
constexpr double kScale = 1.0 / 15;
// A steady download lasts three bounds: 60 pieces, one every 50 ms.
constexpr int kPieces = 60;
constexpr auto kPause = std::chrono::milliseconds(50);

// How the test server answers.
enum class Link {
    Steady,      // headers, then the body piece by piece without a long pause
    Silent,      // nothing at all
    HeadersOnly, // the headers, then nothing
    Stalls,      // the headers and a first piece, then nothing
};

// A server on a free port whose every script answers `body` as the link says; its waits end when it stops.
class SlowServer {
public:
    SlowServer(Link link, QByteArray body) : m_link(link), m_body(std::move(body)) {
        m_server.Get(R"(/veltaro/api/.*)", [this](const httplib::Request&, httplib::Response& res) { answer(res); });
        // Bound and listening from here: connections wait in the queue until the thread serves them.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    ~SlowServer() {
        Api::resetNetwork();
        m_stopping = true;
        m_server.stop();
        m_thread.join();
    }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QString url(const QString& script) const {
        return QStringLiteral("http://%1/veltaro/api/%2").arg(address(), script);
    }

private:
    // Waits until the server stops (or 20 s pass): the test has its outcome long before.
    void waitForStop() const {
        for (int i = 0; i < 400 && !m_stopping; ++i)
            std::this_thread::sleep_for(kPause);
    }
    void answer(httplib::Response& res) {
        if (m_link == Link::Silent) {
            waitForStop();
            res.set_content("{}", "application/json");
            return;
        }
        const size_t piece = size_t(m_body.size()) / kPieces + 1;
        // Not a type the server compresses: a compressor would hold the pieces back until the end.
        res.set_chunked_content_provider("application/octet-stream", [this, piece](size_t offset,
                                                                                   httplib::DataSink& sink) {
            if (m_stopping) return false;
            const bool stalled = (m_link == Link::HeadersOnly && offset == 0) || (m_link == Link::Stalls && offset > 0);
            if (stalled) {
                waitForStop();
                return false;
            }
            if (offset >= size_t(m_body.size())) {
                sink.done();
                return true;
            }
            if (offset > 0) std::this_thread::sleep_for(kPause);
            const size_t n = std::min(piece, size_t(m_body.size()) - offset);
            return sink.write(m_body.constData() + offset, n);
        });
    }

    Link m_link;
    QByteArray m_body;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
};

// A list answer of `count` miscellaneous acts (about 100 bytes each).
QByteArray actesAnswer(int count) {
    QByteArray out = R"({"status":"success","data":[)";
    for (int i = 1; i <= count; ++i) {
        if (i > 1) out += ',';
        out += QStringLiteral(R"({"id_acte":%1,"type_acte":"CELIBAT","numero_identifiant":"C-%1",)"
                              R"("date_delivrance":"2025-01-05","nom_complet":"Kaboré Awa %1"})")
                   .arg(i)
                   .toUtf8();
    }
    return out + "]}";
}

} // namespace

Q_DECLARE_METATYPE(Link)
Q_DECLARE_METATYPE(TimeoutKind)

class TestApiSlowLink : public WorldTestBase<CertificateWorld> {
    Q_OBJECT
private Q_SLOTS:
    void init() override {
        WorldTestBase::init();
        Api::setTimeoutScale(kScale);
    }
    void cleanup() override {
        Api::setTimeoutScale(1.0);
        WorldTestBase::cleanup();
    }

    void boundsOfASlowLink_data() {
        QTest::addColumn<Link>("link");
        QTest::addColumn<TimeoutKind>("kind");
        QTest::addColumn<bool>("arrives");
        QTest::newRow("silence bound: a steady download arrives") << Link::Steady << TimeoutKind::Silence << true;
        QTest::newRow("silence bound: no answer") << Link::Silent << TimeoutKind::Silence << false;
        QTest::newRow("silence bound: headers then nothing") << Link::HeadersOnly << TimeoutKind::Silence << false;
        QTest::newRow("silence bound: a stall mid-way") << Link::Stalls << TimeoutKind::Silence << false;
        QTest::newRow("whole bound: a steady download is cut") << Link::Steady << TimeoutKind::WholeRequest << false;
        QTest::newRow("whole bound: no answer") << Link::Silent << TimeoutKind::WholeRequest << false;
    }
    void boundsOfASlowLink() {
        QFETCH(Link, link);
        QFETCH(TimeoutKind, kind);
        QFETCH(bool, arrives);
        // 1 MB with a byte pattern: a piece lost or doubled shows.
        QByteArray body;
        for (int i = 0; i < 1 << 20; ++i)
            body += char('a' + i % 26);
        SlowServer server(link, body);
        const HttpResult r = QCoro::waitFor(Api::get(server.url("get_actes_divers.php"), kBoundMs, {}, kind));
        if (arrives) {
            QCOMPARE(r.failure, HttpResult::Failure::None);
            QCOMPARE(r.status, 200);
            QCOMPARE(r.body.size(), body.size());
            QVERIFY(r.body == body);
        } else {
            QCOMPARE(r.failure, HttpResult::Failure::Timeout);
            QCOMPARE(r.describe(), QString("Délai d'attente dépassé"));
        }
    }

    // 20 000 acts (2 MB) over three bounds' time: the list shows them all.
    void theListOfMiscellaneousActsOpensOverASlowLink() {
        SlowServer server(Link::Steady, actesAnswer(20000));
        open(server.address(), 42);
        auto* page = new ListeActesDiversPage;
        nav()->open(page);
        QVERIFY(QTest::qWaitFor([page] { return !page->isLoading(); }, 20000));
        QCOMPARE(page->shownActes().size(), 20000);
        QCOMPARE(page->shownActes().last().value("numero_identifiant").toString(), QString("C-20000"));
    }

    // A server that never answers still fails the list with the time-out, said in red.
    void theListStillGivesUpOnASilentServer() {
        SlowServer server(Link::Silent, {});
        open(server.address(), 42);
        auto* page = new ListeActesDiversPage;
        nav()->open(page);
        QVERIFY(QTest::qWaitFor([page] { return !page->isLoading(); }, 20000));
        QVERIFY(page->shownActes().isEmpty());
        QCOMPARE(Notices::last().text, QString("❌ Erreur : Délai d'attente dépassé"));
    }
};

VELTARO_TEST_MAIN(TestApiSlowLink)
#include "test_api_slow_link.moc"
