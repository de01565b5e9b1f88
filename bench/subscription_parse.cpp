// Parse time of the largest recorded subscription file and of a 10,000-link Base64 body (what a
// large provider serves), next to reading the same bytes from a file into text, which the store does
// before it parses. Each figure is the median of repeated runs of one operation.
#include "core/subscription_parser/subscription_parser.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace sorvane::network;

namespace {

// Median time of one call in microseconds, over runs filling about a second (at least seven).
double medianMicros(const std::function<void()>& op) {
    // One call outside the timing, so that first-use costs such as a cold file cache don't count.
    op();
    std::vector<double> runs;
    QElapsedTimer total;
    total.start();
    // Both conditions must be met to stop: an operation of 300 ms passes the second after four
    // runs but still goes on to seven.
    while (total.elapsed() < 1000 || runs.size() < 7) {
        QElapsedTimer t;
        t.start();
        op();
        runs.push_back(t.nsecsElapsed() / 1000.0);
        // Caps quick operations: one of 0.1 ms ends here after 2,000 runs, about 0.2 s, well
        // before the second is full.
        if (runs.size() >= 2000) break;
    }
    // Only the middle element has to be in its sorted place, so a full sort isn't needed. The loop
    // leaves at least seven runs, so the index is valid.
    std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
    return runs[runs.size() / 2];
}

// A file that can't be opened reads as an empty text, with no error reported.
QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

QString largest(const QStringList& dirs) {
    QString best;
    // Starting below zero lets even an empty file be chosen, so an empty result means that no file
    // qualified. Of two files of equal size the first one found stays.
    qint64 size = -1;
    for (const QString& dir : dirs)
        for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files))
            if (f.size() > size && f.suffix() != QLatin1String("md")) {
                size = f.size();
                best = f.filePath();
            }
    return best;
}

// Ten thousand distinct links of the common schemes, one per line.
QString manyLinks() {
    QStringList lines;
    for (int i = 0; i < 10000; ++i) {
        const QString host = QStringLiteral("s%1.example.net").arg(i);
        // The remainder spreads the links evenly, 2,000 for each of the five forms.
        switch (i % 5) {
        // Each arg() call fills the lowest marker left, in all its places, so the order of the
        // calls matters: here i becomes %1, then the host becomes all three %2.
        case 0: lines << QStringLiteral("trojan://pw%1@%2:443?security=tls&sni=%2&type=ws&path=/t&host=%2#T %1").arg(i).arg(host); break;
        case 1: lines << QStringLiteral("vless://%1-uuid@%2:443?security=reality&pbk=KEY&sid=ab&fp=chrome&flow=xtls-rprx-vision#V %1").arg(i).arg(host); break;
        case 2: lines << QStringLiteral("ss://%1@%2:8388#S %3").arg(QString::fromLatin1(QByteArray("aes-256-gcm:secret").toBase64()), host).arg(i); break;
        case 3: lines << QStringLiteral("hy2://pw@%1:443?insecure=1&sni=%1&obfs=salamander&obfs-password=x#H %2").arg(host).arg(i); break;
        default:
            lines << QStringLiteral("vmess://") +
                         QString::fromLatin1(QStringLiteral(R"({"v":"2","ps":"M %1","add":"%2","port":"443","id":"u-%1","aid":"0","net":"ws","path":"/v","host":"%2","tls":"tls","sni":"%2"})")
                                                 .arg(i).arg(host).toUtf8().toBase64());
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// Results are added to a volatile so that the compiler can't drop the measured calls as unused.
volatile qsizetype g_sink = 0;

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(SORVANE_RECORDED_INPUTS);
    const QString biggest = largest({QDir(root).filePath(QStringLiteral("subscriptions")), QDir(root).filePath(QStringLiteral("wireguard"))});
    if (biggest.isEmpty()) {
        std::fprintf(stderr, "no recorded subscriptions in %s\n", qPrintable(root));
        return 1;
    }
    QTemporaryDir tmp;
    const QString bodyPath = tmp.filePath(QStringLiteral("body.txt"));
    {
        // The inner scope closes the file, and so writes out its buffer, before a row reads it
        // back.
        QFile body(bodyPath);
        if (!body.open(QIODevice::WriteOnly)) return 1;
        // The whole list is encoded once more, so the vmess entries are Base64 within Base64.
        body.write(manyLinks().toUtf8().toBase64());
    }
    std::printf("subscription_parse (median time of one call, %s build):\n",
#ifdef NDEBUG
                "optimised"
#else
                "debug"
#endif
    );
    // Prints one file's row. The text is read once beforehand, so the parse figure holds no file
    // access, and an extra untimed parse supplies the counts. A read of 50 us and a parse of 500
    // us print as 10x.
    const auto row = [](const QString& what, const QString& path) {
        const QString text = readText(path);
        const SubscriptionParseResult result = SubscriptionParser::parse(text);
        const double read = medianMicros([&] { g_sink = g_sink + readText(path).size(); });
        const double parse = medianMicros([&] { g_sink = g_sink + SubscriptionParser::parse(text).profiles.size(); });
        std::printf("  %-40s %9lld bytes, %5lld profiles, %3lld warnings: read %9.1f us   parse %10.1f us   (%.0fx the read)\n",
                    qPrintable(what), QFileInfo(path).size(), qint64(result.profiles.size()),
                    qint64(result.warnings.size()), read, parse, parse / read);
    };
    row(QFileInfo(biggest).fileName(), biggest);
    row(QStringLiteral("10,000 links, Base64"), bodyPath);
    return 0;
}
