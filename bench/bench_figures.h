#pragma once

#include <QByteArray>
#include <QEventLoop>
#include <QRegularExpression>
#include <QString>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <vector>

namespace sorvane::bench {

// Waits in the event loop (a polling loop would itself keep a core busy).
inline void pump(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// CPU time of this process so far, user and system, every thread.
inline double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The value at fraction `p` of the sorted values (nearest rank); 0 for none.
inline double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

// The times (ms since the program started) of the frames it presented and how long each took to draw,
// from its render loop's lines ("frame rendered in N ms" for the threaded and the basic loop alike), in
// `output` from `from` on. The program must run with enableFrameTiming()'s settings.
inline void frameTimes(const QByteArray& output, qsizetype from, std::vector<double>& times, std::vector<double>& costs) {
    static const QRegularExpression line(
        QStringLiteral("^\\s*(\\d+\\.\\d+) qt\\.scenegraph\\.time\\.renderloop: .*[Ff]rame rendered (?:with '\\w+' renderloop )?in (\\d+) ?ms"),
        QRegularExpression::MultilineOption);
    auto it = line.globalMatch(QString::fromUtf8(output.mid(from)));
    while (it.hasNext()) {
        const auto m = it.next();
        times.push_back(m.captured(1).toDouble() * 1000.0);
        costs.push_back(m.captured(2).toDouble());
    }
}

// The render loop's per-frame lines (its timing category alone), stamped with the time since the program
// started: for the program's environment (qputenv them before it starts).
inline void enableFrameTiming() {
    qputenv("QT_LOGGING_RULES", "qt.scenegraph.time.renderloop=true;qt.qpa.*=false");
    qputenv("QT_MESSAGE_PATTERN", "%{time process} %{category}: %{message}");
}

struct FrameFigures {
    double framesPerSecond = 0;
    double medianMs = 0;  // between presented frames
    double p99Ms = 0;
    double drawP50Ms = 0;  // time to draw one frame
    double drawP99Ms = 0;
};

inline FrameFigures frameFigures(const QByteArray& output, qsizetype from, double seconds) {
    std::vector<double> times, costs;
    frameTimes(output, from, times, costs);
    std::vector<double> intervals;
    for (size_t i = 1; i < times.size(); ++i) intervals.push_back(times[i] - times[i - 1]);
    FrameFigures f;
    f.framesPerSecond = seconds > 0 ? double(times.size()) / seconds : 0;
    f.medianMs = percentile(intervals, 0.5);
    f.p99Ms = percentile(intervals, 0.99);
    f.drawP50Ms = percentile(costs, 0.5);
    f.drawP99Ms = percentile(costs, 0.99);
    return f;
}

}  // namespace sorvane::bench
