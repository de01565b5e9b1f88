// Downloads one bulk file across a WireGuard tunnel to wireguard-go in a namespace of its own, first
// through our helper's local proxy, then with wireguard-go itself as the client (kernel TCP over its TUN
// device) on the same path, and prints MiB/s of each, their ratio, and the time of the first request
// through a fresh tunnel (handshake, TCP connection and a small page) for each.
// Usage: bench_network_tunnel [MiB] [rounds]
#include "bench_brief.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

QByteArray run(const QString& program, const QStringList& args, bool* ok = nullptr, int timeoutMs = 300000)
{
    QProcess p;
    p.start(program, args);
    bool finished = p.waitForFinished(timeoutMs);
    if (ok)
        *ok = finished && p.exitCode() == 0;
    return p.readAllStandardOutput() + p.readAllStandardError();
}

QByteArray inNs(const QString& ns, const QStringList& args, bool* ok = nullptr)
{
    return run("ip", QStringList{"netns", "exec", ns} + args, ok);
}

// Seconds of one curl download (optionally through a proxy), or -1.
double timedFetch(const QString& ns, const QString& proxy, const QString& url)
{
    QStringList args{"curl", "-sS", "--max-time", "120", "-o", "/dev/null", "-w", "%{time_total} %{size_download}"};
    if (!proxy.isEmpty())
        args << "-x" << proxy;
    args << url;
    bool ok = false;
    QByteArray out = inNs(ns, args, &ok);
    auto parts = QString::fromUtf8(out).split(' ');
    return ok && parts.size() == 2 ? parts[0].toDouble() : -1;
}

double best(const QList<double>& v)
{
    return v.isEmpty() ? -1 : *std::min_element(v.begin(), v.end());
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int mib = argc > 1 ? atoi(argv[1]) : benchBriefOr(256, 4);
    const int rounds = argc > 2 ? atoi(argv[2]) : benchBriefOr(3, 1);
    QTemporaryDir www, work;
    {
        QFile f(www.filePath("bulk.bin"));
        f.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, '\0');
        for (int i = 0; i < block.size(); ++i)
            block[i] = char((i * 2654435761u) >> 24);
        for (int i = 0; i < mib; ++i)
            f.write(block);
        QFile page(www.filePath("index.html"));
        page.open(QIODevice::WriteOnly);
        page.write("ok\n");
    }
    const QString id = QString::number(getpid() % 100000);
    bool ok = false;
    QByteArray lab = run("bash", {SORVANE_NETNS_LAB, "up", id, "wireguard-go", work.path(), www.path()}, &ok);
    if (!ok) {
        std::fprintf(stderr, "cannot build the namespaces (root, wireguard-go, wg, dnsmasq needed):\n%s\n", lab.constData());
        run("bash", {SORVANE_NETNS_LAB, "down", id});
        return 1;
    }
    const QStringList names = QString::fromUtf8(lab).trimmed().split('\n').last().split(' ');
    const QString client = names[0];
    const QString bulkUrl = "http://10.161.0.1:8080/bulk.bin", pageUrl = "http://10.161.0.1:8080/index.html";

    // Ours: a fresh helper per round, so each round's first request carries a handshake.
    QList<double> oursBulk, oursFirst, oursWarm;
    for (int r = 0; r < rounds; ++r) {
        QProcess helper;
        helper.start("ip", {"netns", "exec", client, SORVANE_NETWORK_HELPER, "--config", work.filePath("client.conf")});
        helper.waitForReadyRead(30000);
        auto m = QRegularExpression("\"(http://127\\.0\\.0\\.1:\\d+)\"").match(QString::fromUtf8(helper.readLine()));
        if (!m.hasMatch()) {
            std::fprintf(stderr, "helper did not start: %s\n", helper.readAllStandardError().constData());
            break;
        }
        const QString proxy = m.captured(1);
        oursFirst << timedFetch(client, proxy, pageUrl);
        oursWarm << timedFetch(client, proxy, pageUrl);
        oursBulk << timedFetch(client, proxy, bulkUrl);
        helper.closeWriteChannel();
        helper.waitForFinished(10000);
    }

    // wireguard-go as the client with the same key, address and peer, on the same path.
    const QString conf = QString::fromUtf8(run("cat", {work.filePath("client.conf")}));
    const QString key = QRegularExpression("PrivateKey = (\\S+)").match(conf).captured(1);
    QFile keyFile(work.filePath("client.key"));
    keyFile.open(QIODevice::WriteOnly);
    keyFile.write(key.toUtf8() + "\n");
    keyFile.close();
    const QString serverPub = QString::fromUtf8(run("cat", {work.filePath("s.pub")})).trimmed();
    const QString wgc = "wgc" + id;  // wireguard-go's control sockets share one folder across namespaces
    QList<double> goBulk, goFirst, goWarm;
    for (int r = 0; r < rounds; ++r) {
        QProcess wg;
        wg.start("ip", {"netns", "exec", client, "wireguard-go", "-f", wgc});
        for (int i = 0; i < 200; ++i) {
            bool present = false;
            run("ip", {"-n", client, "link", "show", wgc}, &present);
            if (present)
                break;
            QThread::msleep(50);
        }
        inNs(client, {"wg", "set", wgc, "private-key", keyFile.fileName(), "peer", serverPub, "endpoint",
                      "10.160.0.2:51820", "allowed-ips", "10.161.0.0/24"});
        run("ip", {"-n", client, "addr", "add", "10.161.0.2/32", "dev", wgc});
        run("ip", {"-n", client, "link", "set", wgc, "mtu", "1420", "up"});
        run("ip", {"-n", client, "route", "add", "10.161.0.0/24", "dev", wgc});
        goFirst << timedFetch(client, {}, pageUrl);
        goWarm << timedFetch(client, {}, pageUrl);
        goBulk << timedFetch(client, {}, bulkUrl);
        wg.terminate();
        wg.waitForFinished(10000);
        run("ip", {"-n", client, "link", "del", wgc});
    }
    run("bash", {SORVANE_NETNS_LAB, "down", id});

    const double ours = mib / best(oursBulk), theirs = mib / best(goBulk);
    std::printf("bulk download of %d MiB through the tunnel, best of %d:\n", mib, rounds);
    std::printf("  ours (helper's local proxy):   %8.1f MiB/s\n", ours);
    std::printf("  wireguard-go (kernel TCP/TUN): %8.1f MiB/s\n", theirs);
    std::printf("  ratio ours / wireguard-go:     %8.2f\n", ours / theirs);
    std::printf("first request through a fresh tunnel (handshake + connect + page), best of %d:\n", rounds);
    std::printf("  ours: %.1f ms (warm request %.1f ms)\n", best(oursFirst) * 1000, best(oursWarm) * 1000);
    std::printf("  wireguard-go: %.1f ms (warm request %.1f ms)\n", best(goFirst) * 1000, best(goWarm) * 1000);
    return 0;
}
