// The start-up benchmark: launches the workstation and a bare Qt Widgets window alternately and prints, for
// each, the time from launch to the window shown on screen and the resident memory then, with the medians
// and the ratios, then the workstation's steps (from the launch to the end of each) with each one's share of its
// time to the window shown. Both run in one private HOME (no server set); one launch of each before the measured ones
// creates the local database and warms the file cache.
//
//   veltaro_startup_bench [--runs N] [--platform xcb|offscreen] [--check] [--app PATH] [--bare PATH]
//
// Without --platform it uses the display in DISPLAY, else an Xvfb it starts itself when Xvfb is installed,
// else Qt's offscreen platform. --check exits 1 when a ratio is above 1.3 (time) or 1.5 (memory).

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Each launch is timed from just before the spawn until the probe's complete "VELTARO_SHOWN" line
// has been read from a pipe on the program's standard output. main settles the display first, then
// builds one environment that both programs share, because the probe prints nothing unless that
// environment asks for it. The figures of each pair of launches are collected in parallel vectors
// and reduced to medians only if no launch failed, so the medians have at least one value to work
// on. Exit code 2 means the benchmark could not be set up, 1 that a launch, a memory reading or a
// checked bound failed.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// What one launch measured. `ms` is taken by the benchmark when the line arrives, while `steps`
// comes from times the program printed itself, so the last step and `ms` differ slightly.
struct Launch {
    double ms = 0;
    // Stays 0 when the probe line carries no "cpu_ms=" field.
    double cpuMs = 0;
    long rssKib = 0;
    std::vector<std::pair<std::string, double>> steps; // each step's end, from the launch
};

// The steps the probe printed ("VELTARO_STEP <monotonic ms> <name>"), then the window shown, from `startMs`.
std::vector<std::pair<std::string, double>> stepsOf(const std::string& out, double startMs) {
    // Subtracting `startMs` works because steady_clock and the probe's CLOCK_MONOTONIC are the
    // same clock on Linux. With a start of 5000, the line "VELTARO_STEP 5120.500 configuration"
    // becomes {"configuration", 120.5}.
    std::vector<std::pair<std::string, double>> steps;
    size_t at = 0;
    while ((at = out.find("VELTARO_STEP ", at)) != std::string::npos) {
        const size_t end = out.find('\n', at);
        // A line without its newline may be cut short, so it is not parsed.
        if (end == std::string::npos) break;
        // 13 is the length of "VELTARO_STEP " with its blank.
        const std::string line = out.substr(at + 13, end - at - 13);
        const size_t blank = line.find(' ');
        // atof stops at the blank, so it reads the time alone; the name is everything after it and
        // may itself hold blanks.
        if (blank != std::string::npos) steps.emplace_back(line.substr(blank + 1), std::atof(line.c_str()) - startMs);
        at = end;
    }
    // Added last, so a launch's final step is the painted window whenever the probe gave its time;
    // main relies on this for the total.
    if (const size_t shown = out.find("at_ms="); shown != std::string::npos)
        steps.emplace_back("window painted", std::atof(out.c_str() + shown + 6) - startMs);
    return steps;
}

struct Options {
    // With an odd number of runs the median is a figure actually measured, not the mean of two.
    int runs = 9;
    std::string platform;
    bool check = false;
    std::string app = VELTARO_APP_BIN;
    std::string bare = VELTARO_BARE_BIN;
};

// The benchmark's own environment with `extra` laid over it. Inherited entries of the same name
// are dropped rather than left beside the new ones, since a lookup in a list with duplicates could
// return the old value. Names are compared whole, up to the "=".
std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& x : extra)
            if (x.substr(0, x.find('=')) == key) replaced = true;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// Starts argv[0] as a path, without a search in PATH, and returns its process id or -1. A negative
// `stdoutFd` leaves the child on the benchmark's own standard output.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int stdoutFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    // The programs' warnings are dropped so that they do not mix with the printed figures.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // These arrays only point into the strings of `argv` and `env`, which outlive the call; both
    // must end with a null pointer.
    std::vector<char*> args, envp;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns the error number itself, 0 meaning success.
    const int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// One launch: the time until the program's probe line arrives, and the memory it reports.
std::optional<Launch> launch(const std::string& program, const std::vector<std::string>& env) {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    // Taken before the spawn, so that creating the process and loading its libraries count in the
    // time.
    const Clock::time_point start = Clock::now();
    const pid_t pid = spawn({program}, env, fds[1]);
    // The parent must give up its write end, or read would never see the end of the stream when
    // the program exits without reporting.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return std::nullopt;
    }
    std::string out;
    std::optional<Launch> result;
    const Clock::time_point deadline = start + std::chrono::seconds(60);
    while (!result && Clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        // A negative timeout would make poll wait for ever, hence the floor of 1 ms when the
        // deadline has just passed. A timeout or an interrupted wait goes back to the loop's
        // condition, which decides whether to go on.
        if (poll(&p, 1, std::max(left, 1)) <= 0) continue;
        char buf[512];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        // The program closed its output before reporting: the launch counts as failed at once,
        // without waiting for the deadline.
        if (n <= 0) break;
        out.append(buf, size_t(n));
        // A read can end in the middle of a line, so the text is accumulated and the figures are
        // parsed only once the newline after them is in.
        const size_t at = out.find("VELTARO_SHOWN rss_kib=");
        if (at != std::string::npos && out.find('\n', at) != std::string::npos) {
            Launch l;
            l.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            l.rssKib = std::atol(out.c_str() + at + std::strlen("VELTARO_SHOWN rss_kib="));
            if (const size_t cpu = out.find("cpu_ms=", at); cpu != std::string::npos)
                l.cpuMs = std::atof(out.c_str() + cpu + std::strlen("cpu_ms="));
            l.steps = stepsOf(out, std::chrono::duration<double, std::milli>(start.time_since_epoch()).count());
            result = l;
        }
    }
    close(fds[0]);
    // A program that reported quits by itself; one that did not is killed, or the wait below could
    // last for ever.
    if (!result) kill(pid, SIGKILL);
    int status = 0;
    // Waiting for the end keeps launches from overlapping and competing for the processor.
    waitpid(pid, &status, 0);
    return result;
}

// Takes a copy, so the caller's values keep their launch order. `v` must not be empty. {3, 1, 2}
// gives 2; {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// An Xvfb on a free display number; the display's name, or "" when none could be started.
std::string startXvfb(pid_t* pid) {
    for (int display = 90; display < 120; ++display) {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
        const std::string lock = "/tmp/.X" + std::to_string(display) + "-lock";
        // A socket or a lock file marks the number as taken by another X server.
        if (fs::exists(socket) || fs::exists(lock)) continue;
        const std::string name = ":" + std::to_string(display);
        for (const char* bin : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"}) {
            if (access(bin, X_OK) != 0) continue;
            *pid = spawn({bin, name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, environmentWith({}), -1);
            if (*pid < 0) return {};
            // The server accepts clients only once its socket exists; it gets 100 waits of 50 ms,
            // about 5 s.
            for (int i = 0; i < 100; ++i) {
                if (fs::exists(socket)) return name;
                usleep(50 * 1000);
            }
            // A server that never became ready is stopped and reaped here, and the id reset, so
            // that main does not stop it a second time.
            kill(*pid, SIGTERM);
            waitpid(*pid, nullptr, 0);
            *pid = -1;
            return {};
        }
        // Neither path holds an Xvfb, so trying further display numbers would not help.
        return {};
    }
    return {};
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            o.runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--platform" && i + 1 < argc)
            o.platform = argv[++i];
        else if (a == "--check")
            o.check = true;
        else if (a == "--app" && i + 1 < argc)
            o.app = argv[++i];
        else if (a == "--bare" && i + 1 < argc)
            o.bare = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--runs N] [--platform xcb|offscreen] [--check] [--app P] [--bare P]\n",
                         argv[0]);
            return 2;
        }
    }

    pid_t xvfb = -1;
    std::string display;
    // Any other platform name goes to Qt as given, and no display is looked for.
    if (o.platform.empty() || o.platform == "xcb") {
        const char* d = std::getenv("DISPLAY");
        if (d && *d)
            display = d;
        else
            display = startXvfb(&xvfb);
        if (!display.empty())
            o.platform = "xcb";
        else if (o.platform == "xcb") {
            std::fprintf(stderr, "no display and no Xvfb: install xvfb or pass --platform offscreen\n");
            return 2;
        } else
            o.platform = "offscreen";
    }

    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // string literal.
    char dirTemplate[] = "/tmp/veltaro_startup_XXXXXX";
    if (!mkdtemp(dirTemplate)) return 2;
    const std::string home = dirTemplate;
    std::vector<std::string> extra{"HOME=" + home,
                                   "XDG_CONFIG_HOME=" + home + "/.config",
                                   "XDG_DATA_HOME=" + home + "/.local/share",
                                   "XDG_CACHE_HOME=" + home + "/.cache",
                                   "XDG_RUNTIME_DIR=" + home,
                                   "QT_QPA_PLATFORM=" + o.platform,
                                   "VELTARO_STARTUP_PROBE=1"};
    if (!display.empty()) extra.push_back("DISPLAY=" + display);
    const std::vector<std::string> env = environmentWith(extra);

    std::printf("start-up: platform %s%s, %d launches of each, alternated, after one unmeasured launch of each\n",
                o.platform.c_str(), xvfb > 0 ? " (Xvfb started by the benchmark)" : "", o.runs);
    int rc = 0;
    std::vector<double> appMs, bareMs, appCpu, bareCpu, appRss, bareRss;
    std::vector<Launch> appLaunches;
    std::vector<double> bareLoaded;
    // These results are discarded; only a failure counts, and it skips the measured loop
    // altogether.
    bool failed = !launch(o.app, env) || !launch(o.bare, env);
    for (int i = 0; i < o.runs && !failed; ++i) {
        const auto a = launch(o.app, env);
        const auto b = launch(o.bare, env);
        if (!a || !b) {
            failed = true;
            break;
        }
        // The probe reports -1 when it cannot read its memory. The run then ends with exit code 1,
        // but the remaining launches still go on.
        if (a->rssKib <= 0 || b->rssKib <= 0) {
            std::printf("  launch %2d: a window did not report its memory\n", i + 1);
            rc = 1;
        }
        std::printf("  launch %2d: workstation %6.1f ms (processor %6.1f ms) %5.1f MiB | bare window %6.1f ms "
                    "(processor %6.1f ms) %5.1f MiB\n",
                    i + 1, a->ms, a->cpuMs, a->rssKib / 1024.0, b->ms, b->cpuMs, b->rssKib / 1024.0);
        appLaunches.push_back(*a);
        // Matched by name, so that another first step is not taken for the library loading time.
        if (!b->steps.empty() && b->steps.front().first == "libraries loaded")
            bareLoaded.push_back(b->steps.front().second);
        appMs.push_back(a->ms);
        bareMs.push_back(b->ms);
        appCpu.push_back(a->cpuMs);
        bareCpu.push_back(b->cpuMs);
        appRss.push_back(a->rssKib / 1024.0);
        bareRss.push_back(b->rssKib / 1024.0);
    }
    if (failed) {
        std::printf("a launch did not show its window within 60 s\n");
        rc = 1;
    } else {
        const double tApp = median(appMs), tBare = median(bareMs), mApp = median(appRss), mBare = median(bareRss);
        std::printf("median time to the window shown: workstation %.1f ms, bare window %.1f ms, ratio %.2f\n", tApp,
                    tBare, tApp / tBare);
        std::printf("median processor time until then: workstation %.1f ms, bare window %.1f ms, ratio %.2f\n",
                    median(appCpu), median(bareCpu), median(appCpu) / median(bareCpu));
        std::printf("median resident memory then:     workstation %.1f MiB, bare window %.1f MiB, ratio %.2f\n", mApp,
                    mBare, mApp / mBare);
        // Each step's time (from the end of the one before), its median over the launches and its share of the
        // median time to the window painted.
        const std::vector<std::pair<std::string, double>>& names = appLaunches.front().steps;
        std::vector<double> painted;
        for (const Launch& l : appLaunches)
            if (!l.steps.empty()) painted.push_back(l.steps.back().second);
        // This total comes from the probe's own times, as the steps do, so the shares are taken of
        // a figure on the same footing; `tApp` is not used for it.
        const double total = painted.empty() ? 0 : median(painted);
        if (names.size() > 1)
            std::printf("workstation's steps (median of each, share of its %.1f ms to the window painted):\n", total);
        // Ends at 40, 100 and 250 ms give spans of 40, 60 and 150 ms, that is 16, 24 and 60 % of
        // 250. Each span is a median of its own, so over several launches the shares need not add
        // up to exactly 100. A lone step gets no table.
        for (size_t s = 0; s < names.size() && names.size() > 1; ++s) {
            std::vector<double> spans;
            // Launches with another number of steps are left out, because index `s` could mean a
            // different step there.
            for (const Launch& l : appLaunches)
                if (l.steps.size() == names.size())
                    spans.push_back(l.steps[s].second - (s > 0 ? l.steps[s - 1].second : 0));
            if (spans.empty()) continue;
            const double span = median(spans);
            std::printf("  %-30s %6.1f ms  %5.1f %%\n", names[s].first.c_str(), span,
                        total > 0 ? 100 * span / total : 0);
        }
        if (!bareLoaded.empty()) std::printf("  (the bare window's libraries loaded in %.1f ms)\n", median(bareLoaded));
        // A ratio exactly on its bound passes.
        if (o.check && (tApp / tBare > 1.3 || mApp / mBare > 1.5)) {
            std::printf("above the bounds (1.3 for time, 1.5 for memory)\n");
            rc = 1;
        }
    }
    // With an error code remove_all reports failure without throwing, so a leftover file does not
    // change the result.
    std::error_code ec;
    fs::remove_all(home, ec);
    // Set only for an Xvfb started here; a display taken from DISPLAY is left running.
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
    return rc;
}
