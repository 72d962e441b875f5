#pragma once
// The start-up benchmark's probe, shared by the workstation and the bare window it is compared with.
// When VELTARO_STARTUP_PROBE is set, the first time the window has been painted on screen the process prints
// "VELTARO_SHOWN rss_kib=<resident memory> cpu_ms=<processor time used>" on its standard output and quits. Otherwise it
// does nothing. Header only, QtWidgets only: the bare window links nothing of the workstation.

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace StartupProbe {

inline long residentKib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

class FirstPaint : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The window's own paint comes first in a repaint; the frame reaches the screen when the repaint that
        // holds it has been flushed, which is done by the time the event loop runs the next zero timer.
        if (!m_done && event->type() == QEvent::Paint) {
            m_done = true;
            QTimer::singleShot(0, this, [] {
                timespec cpu{};
                clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
                std::printf("VELTARO_SHOWN rss_kib=%ld cpu_ms=%.1f\n", residentKib(),
                            cpu.tv_sec * 1e3 + cpu.tv_nsec / 1e6);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_done = false;
};

// Watches `window` when the benchmark asked for it.
inline void watch(QWidget* window) {
    if (qEnvironmentVariableIsEmpty("VELTARO_STARTUP_PROBE")) return;
    window->installEventFilter(new FirstPaint(window));
}

} // namespace StartupProbe
