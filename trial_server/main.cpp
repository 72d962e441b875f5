// veltaro_trial_server: a stand-in for the town hall's central server, on 127.0.0.1 only.

#include "acts.h"
#include "http_util.h"
#include "scripts.h"
#include "store.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Read end first, write end second. main() creates the pipe before it installs the handlers, so
// onSignal() does not write to -1.
int g_signalPipe[2] = {-1, -1};

// A signal handler may call only async-signal-safe functions. write() is one; stopping the server
// is left to the thread that reads the other end.
void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = write(g_signalPipe[1], &c, 1);
}

// Returns the exit code so that main() can report and leave in one statement.
int fail(const QString& message) {
    std::fprintf(stderr, "veltaro_trial_server: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    // QPdfWriter needs a GUI application; no display is ever used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("veltaro_trial_server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serveur d'essai VELTARO (127.0.0.1 seulement)"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on; 0 picks a free one."), QStringLiteral("N"));
    const QCommandLineOption dbOption(QStringLiteral("db"), QStringLiteral("SQLite file of the store."),
                                      QStringLiteral("PATH"), QStringLiteral("trial_server.db"));
    const QCommandLineOption seedOption(QStringLiteral("seed-acts"),
                                        QStringLiteral("Add N synthetic acts to each register."), QStringLiteral("N"),
                                        QStringLiteral("0"));
    parser.addOptions({portOption, dbOption, seedOption});
    parser.process(app);

    bool ok = false;
    const int port = parser.value(portOption).toInt(&ok);
    // Without --port the value is empty and toInt() fails too, but isSet() states the rule
    // outright. 0 is accepted and 65535 is the highest TCP port.
    if (!parser.isSet(portOption) || !ok || port < 0 || port > 65535)
        return fail(QStringLiteral("--port N is required (0 to pick a free port)"));
    const int seedActs = parser.value(seedOption).toInt(&ok);
    if (!ok || seedActs < 0) return fail(QStringLiteral("--seed-acts expects a count"));

    // The store is opened and filled before a port is bound, so no request arrives while seeding
    // is under way.
    trial::Store store;
    QString error;
    if (!store.open(parser.value(dbOption), &error)) return fail(QStringLiteral("cannot open the store: ") + error);
    try {
        trial::seedReferenceData(store);
        trial::seedActs(store, 1, seedActs);
        if (store.listRowsMissing()) trial::fillListRows(store);
    } catch (const std::exception& e) {
        return fail(QStringLiteral("seeding failed: ") + QString::fromUtf8(e.what()));
    }

    httplib::Server server;
    // 33554432 bytes; the library refuses a larger request body.
    server.set_payload_max_length(32 * 1024 * 1024);
    // httplib's default also sets SO_REUSEPORT, which lets a second trial server share a port in use (two
    // stores answering in turn): only SO_REUSEADDR, so that binding a taken port fails.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const void*>(&yes), sizeof(yes));
    });
    trial::ServerContext ctx{store};
    trial::ScriptRegistry registry;
    trial::registerAllScripts(registry, ctx);
    // Scripts are registered first because the worker threads later read the registry without a
    // lock.
    registry.installOn(server);

    int boundPort = port;
    if (port == 0) {
        // The system picks the port, and the call returns its number, or a negative value on
        // failure.
        boundPort = server.bind_to_any_port("127.0.0.1");
        if (boundPort <= 0) return fail(QStringLiteral("cannot bind a free port on 127.0.0.1"));
    } else if (!server.bind_to_port("127.0.0.1", port)) {
        return fail(QStringLiteral("le port %1 de 127.0.0.1 est déjà utilisé (un autre serveur d'essai tourne-t-il "
                                   "déjà ?) : arrêtez-le ou choisissez un autre port avec --port")
                        .arg(port));
    }
    // Printed once the port is bound, so a launching process can read the real number even with
    // --port 0. The flush matters when stdout is a pipe, where the line would otherwise stay in
    // the buffer.
    std::printf("PORT %d\n", boundPort);
    std::fflush(stdout);

    // SIGINT/SIGTERM stop the server; the listening thread then ends the event loop.
    if (pipe(g_signalPipe) != 0) return fail(QStringLiteral("cannot create the signal pipe"));
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // Blocks in read() until onSignal() writes its byte. It is detached because without a signal
    // that read does not return, and joining it would hang the exit.
    std::thread signalWatcher([&server] {
        char c = 0;
        if (read(g_signalPipe[0], &c, 1) == 1) server.stop();
    });
    signalWatcher.detach();

    // listen_after_bind() blocks until the server stops or fails. quit() is then queued to the
    // main thread, which runs the event loop, so either outcome ends app.exec().
    std::thread listener([&server] {
        server.listen_after_bind();
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    const int rc = app.exec();
    // Covers an event loop that ended without a signal: the listener would still be serving and
    // join() would wait forever. The join is needed because destroying a joinable std::thread
    // terminates the program.
    server.stop();
    listener.join();
    return rc;
}
