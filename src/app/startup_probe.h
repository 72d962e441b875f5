#pragma once
// The start-up benchmark's probe, shared by the workstation and the bare window it is compared with.
// When VELTARO_STARTUP_PROBE is set, each step of the start-up prints "VELTARO_STEP <monotonic ms> <name>", and the
// first time the window has been painted on screen the process prints "VELTARO_SHOWN rss_kib=<resident memory>
// cpu_ms=<processor time used> at_ms=<monotonic ms>" on its standard output and quits. Otherwise it does nothing.
// Header only, QtWidgets only: the bare window links nothing of the workstation.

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

inline double monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// A step of the start-up has ended.
inline void step(const char* name) {
    static const bool probing = !qEnvironmentVariableIsEmpty("VELTARO_STARTUP_PROBE");
    if (!probing) return;
    std::printf("VELTARO_STEP %.3f %s\n", monotonicMs(), name);
    std::fflush(stdout);
}

class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* window) : QObject(window), m_window(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The first paint of the window or of anything in it: a window whose inside is all opaque children gets no
        // paint of its own. The frame reaches the screen when the repaint that holds it has been flushed, which is
        // done by the time the event loop runs the next zero timer.
        if (!m_done && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == m_window) {
            m_done = true;
            QTimer::singleShot(0, this, [] {
                timespec cpu{};
                clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
                std::printf("VELTARO_SHOWN rss_kib=%ld cpu_ms=%.1f at_ms=%.3f\n", residentKib(),
                            cpu.tv_sec * 1e3 + cpu.tv_nsec / 1e6, monotonicMs());
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
    bool m_done = false;
};

// Watches `window` when the benchmark asked for it.
inline void watch(QWidget* window) {
    if (qEnvironmentVariableIsEmpty("VELTARO_STARTUP_PROBE")) return;
    qApp->installEventFilter(new FirstPaint(window));
}

} // namespace StartupProbe
