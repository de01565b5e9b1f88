// The subscription store against a loopback subscription server: the conditional download and its
// headers, the limits, the snapshot file (its mode, the rename, the write queue, an unreadable one)
// and the selection the routing service follows.
#include "core/network_profile/private_files.h"
#include "core/subscription_manager/subscription_manager.h"

#include "loopback_http_server.h"
#include "routing_error_text.h"
#include "routing_wait.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace sorvane::network;
using namespace sorvane::test;
using namespace Qt::StringLiterals;

namespace {

// The rejected first download and all seven broken refreshes expect this one text: whatever the
// cause, the thrown message is the same. The cases therefore prove that a failure happened, not
// which limit caught it.
const QString kDownloadFailed = u"Не удалось загрузить подписку: проверьте ссылку и сеть"_s;

QByteArray body64(const QString& links) { return links.toUtf8().toBase64(); }

QString errorOf(const std::function<void()>& work) { return sorvane::test::routingErrorOf(work); }

// A path that cannot be read gives 0, which matches neither 0600 nor 0700, so a missing file fails
// the comparison. The mask drops the file type but keeps the setuid, setgid and sticky bits, so a
// stray one of those fails it too.
mode_t modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

// A missing or malformed file gives an empty object, and lookups in it give undefined values.
// isNull() is false for an undefined value, so the isNull() checks below pass only when the key
// was really written as null.
QJsonObject readSnapshot(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

}  // namespace

// QtTest runs init() and cleanup() around each test and each data row, so no folder, port or
// counter carries over from one case to the next.
class TestSubscriptionManager : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void downloadStoresAndRefreshesConditionally();
    void notModifiedForNewGroupFails();
    void failedRefreshKeepsServers_data();
    void failedRefreshKeepsServers();
    void unreadableSnapshotMovedAside();
    void snapshotRoundTripSharesConfigs();
    void writesQueueInOrder();
    void deepLinkAndRepeatedAddress();
    void addressWithUserInfoIsPastedText();
    void tunnelNeededButDown();
    void downloadThroughTunnelProxy();
    void removeSelectedAndIntervals();
    void timerRefreshesOnlyDueGroups();
    void privateFilesAreCreatedPrivate();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<SubscriptionManager> m_store;
    // Counts the store's notifications that the selection changed. The tests compare exact totals,
    // so a needless notification fails them just as a missing one does.
    int m_selectedChanged = 0;
    // The temporary directory starts empty, so this nested folder does not exist until the store
    // creates it. Tests that plant a snapshot first have to call mkpath() themselves.
    QString folder() const { return m_dir->filePath(u"support/network"_s); }
    // Builds the store but does not load the snapshot: a test that plants a file calls init() on
    // the store itself. Use it once per test, because a second call destroys the first store
    // without dispose() and leaves earlier references dangling.
    SubscriptionManager& store(SubscriptionManager::Limits limits = {}) {
        m_store = std::make_unique<SubscriptionManager>(folder());
        m_store->setLimits(limits);
        m_store->setOnSelectedChanged([this]() -> QCoro::Task<> {
            ++m_selectedChanged;
            co_return;
        });
        return *m_store;
    }
};

// The store is not made here, because some tests need their own limits or a file on disk before it
// exists.
void TestSubscriptionManager::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->listen());
    m_selectedChanged = 0;
}

void TestSubscriptionManager::cleanup() {
    // The store goes first, while the server and folder it works with still exist. The check is
    // needed because privateFilesAreCreatedPrivate() never makes a store.
    if (m_store) m_store->dispose();
    m_store.reset();
    m_server.reset();
    m_dir.reset();
}

// Three rounds on one address: a full download, a 304, then a new body without the earlier
// headers. The group pointer stays the same throughout and shows each refresh in place.
void TestSubscriptionManager::downloadStoresAndRefreshesConditionally() {
    // 250 letters of two UTF-8 bytes each. The name is expected to hold 200 letters, so the cut
    // counts characters and not bytes, and cannot split a letter.
    const QString longTitle = QString(250, u'я');
    QString links = u"trojan://a@h1.example#one\ntrojan://b@h2.example#two\nfoo://broken"_s;
    int served = 0;
    m_server->route("GET", u"/sub"_s, [&](const RecordedRequest& request) {
        ++served;
        // 304 is given only when the stored ETag comes back, quotes included. A refresh that
        // forgot it would get the full body.
        if (request.header("if-none-match") == "\"v1\"") return FakeResponse::withStatus(304);
        FakeResponse r = FakeResponse::text(body64(links));
        r.headers = {{"ETag", "\"v1\""},
                     {"Last-Modified", "Tue, 01 Dec 2026 10:00:00 GMT"},
                     {"profile-title", "base64:" + longTitle.toUtf8().toBase64()},
                     {"profile-update-interval", "12"},
                     {"subscription-userinfo", "upload=1; download=2 ;  total = 3; expire=0; other=5"}};
        return r;
    });
    SubscriptionManager& s = store();
    const auto group = waitOrThrow(s.importText(m_server->url(u"/sub"_s).toString()));
    // Three lines give two servers and one warning: an unknown scheme costs its own line, not the
    // whole import.
    QCOMPARE(group->profiles.size(), 2);
    QCOMPARE(group->warnings.size(), 1);
    QCOMPARE(group->name, longTitle.left(200));
    QCOMPARE(group->interval, 12);
    QCOMPARE(group->etag, std::optional<QString>(u"\"v1\""_s));
    QCOMPARE(group->modified, std::optional<QString>(u"Tue, 01 Dec 2026 10:00:00 GMT"_s));
    // "total = 3" has blanks inside its pair and is not read; "download=2 " is trimmed.
    const QList<QPair<QString, qint64>> usage{{u"upload"_s, 1}, {u"download"_s, 2}, {u"expire"_s, 0}};
    // Order follows the header, a zero is kept as a value, and the unknown key "other" is dropped.
    QCOMPARE(group->usage, usage);
    QCOMPARE(s.selected()->name, u"one"_s);
    QCOMPARE(m_server->requests().first().header("user-agent"), QByteArray("sorvane app (sing-box; throne; Sorvane/2.0)"));

    // The file holds passwords: 0600 in a 0700 folder, and the temporary name is gone.
    QCOMPARE(modeOf(s.snapshotPath()), mode_t(0600));
    QCOMPARE(modeOf(folder()), mode_t(0700));
    QVERIFY(!QFile::exists(QDir(folder()).filePath(u"subscriptions.next"_s)));
    QCOMPARE(readSnapshot(s.snapshotPath()).value(u"selected_profile"_s).toString(), s.selected()->id);

    // An unchanged subscription answers 304: only the time moves, and the conditional headers went out.
    const QDateTime before = *group->updated;
    // The old time was copied because the refresh changes the same group object. The pause makes
    // sure the millisecond clock has moved, as the check below asks for a strictly later time.
    QTest::qWait(5);
    waitOrThrow(s.refresh(group->id));
    QCOMPARE(served, 2);
    QCOMPARE(m_server->requests().last().header("if-modified-since"), QByteArray("Tue, 01 Dec 2026 10:00:00 GMT"));
    QVERIFY(*group->updated > before);
    QCOMPARE(group->profiles.size(), 2);
    // The first import selected a server by itself, yet the count is still 0: that initial choice
    // is not announced, and neither is a refresh that changes nothing.
    QCOMPARE(m_selectedChanged, 0);

    // The selected server leaves the subscription: the selection is cleared and routing told. The
    // interval header no longer applies after the first download.
    links = u"trojan://b@h2.example#two"_s;
    // Routing the same path again replaces the earlier handler. This answer has no ETag and no
    // usage header, and both are expected to be empty afterwards instead of keeping their old
    // values.
    m_server->route("GET", u"/sub"_s, [&](const RecordedRequest&) {
        FakeResponse r = FakeResponse::text(body64(links));
        r.headers = {{"profile-update-interval", "3"}};
        return r;
    });
    waitOrThrow(s.refresh(group->id));
    QCOMPARE(group->profiles.size(), 1);
    QCOMPARE(group->interval, 12);
    QVERIFY(!s.selected());
    QVERIFY(!s.selectedProfileId());
    QCOMPARE(m_selectedChanged, 1);
    QVERIFY(group->usage.isEmpty());
    QVERIFY(!group->etag);
}

// A 304 says "keep what you have", but a new group has nothing to keep. The import must fail and
// leave no empty group behind.
void TestSubscriptionManager::notModifiedForNewGroupFails() {
    m_server->route("GET", u"/sub"_s, FakeResponse::withStatus(304));
    SubscriptionManager& s = store();
    QCOMPARE(errorOf([&] { waitOrThrow(s.importText(m_server->url(u"/sub"_s).toString())); }), kDownloadFailed);
    QVERIFY(s.groups().isEmpty());
}

void TestSubscriptionManager::failedRefreshKeepsServers_data() {
    // The numbers pick the cases of the switch in the test below, so a row and its case must be
    // changed together.
    QTest::addColumn<int>("kind");
    QTest::newRow("body over the cap") << 0;
    QTest::newRow("headers too late") << 1;
    QTest::newRow("pieces too slow") << 2;
    QTest::newRow("server error") << 3;
    QTest::newRow("connection cut in the body") << 4;
    QTest::newRow("html instead of servers") << 5;
    QTest::newRow("bad utf-8") << 6;
}

void TestSubscriptionManager::failedRefreshKeepsServers() {
    QFETCH(int, kind);
    const QByteArray good = body64(u"trojan://a@h1.example#one"_s);
    // The handler holds this by reference: the import gets the good body, and setting it to true
    // spoils the refresh that follows.
    bool broken = false;
    m_server->route("GET", u"/sub"_s, [&](const RecordedRequest&) {
        FakeResponse r = FakeResponse::text(good);
        if (!broken) return r;
        switch (kind) {
        // 5000 bytes against a cap of 2000.
        case 0: r.body = QByteArray(5000, 'A'); r.headers = {{"Transfer-Encoding", "identity"}}; break;
        case 1: r.delayMs = 3000; break;
        // Four pieces of 100 bytes, 1500 ms apart, against a limit of 500 ms per piece. The 400
        // bytes fit under the cap, so only the pace can fail this one.
        case 2: r.body = QByteArray(400, 'A'); r.chunkSize = 100; r.chunkDelayMs = 1500; break;
        case 3: r.status = 500; break;
        case 4: r.body = QByteArray(4000, 'A'); r.closeAfterBytes = 100; break;
        // The transfer itself succeeds here. The refresh has to fail because the text holds no
        // servers, or a block page would wipe the list.
        case 5: r.body = "<html>blocked</html>"; break;
        // The byte 0xFF never occurs in valid UTF-8. The escape ends at "#", which is not a hex
        // digit.
        case 6: r.body = "trojan://a@h\xff#x"; break;
        }
        return r;
    });
    SubscriptionManager::Limits limits;
    // Small enough for the broken answers to exceed quickly; the good answer has to fit within the
    // same limits, since the import runs under them too.
    limits.maxBodyBytes = 2000;
    limits.openMs = 300;
    limits.headersMs = 500;
    limits.pieceMs = 500;
    SubscriptionManager& s = store(limits);
    const auto group = waitOrThrow(s.importText(m_server->url(u"/sub"_s).toString(), u"Мои"_s));
    QCOMPARE(group->name, u"Мои"_s);
    broken = true;
    QCOMPARE(errorOf([&] { waitOrThrow(s.refresh(group->id)); }), kDownloadFailed);
    QCOMPARE(group->profiles.size(), 1);
    // The group keeps a longer text of its own, which says the servers were kept, while the caller
    // gets the general one.
    QCOMPARE(group->errorText, std::optional<QString>(u"Обновление не удалось. Предыдущие серверы сохранены; проверьте ссылку и подключение."_s));
    QVERIFY(group->attempted);
    // The mark must be cleared on the failing path as well, not only after a success.
    QVERIFY(!s.isRefreshing(group->id));
    // The attempt was stored, the servers kept.
    const QJsonObject stored = readSnapshot(s.snapshotPath()).value(u"groups"_s).toArray().first().toObject();
    QCOMPARE(stored.value(u"attempted"_s).toString(), SubscriptionManager::timeText(*group->attempted));
    QCOMPARE(stored.value(u"profiles"_s).toArray().size(), 1);
}

void TestSubscriptionManager::unreadableSnapshotMovedAside() {
    QVERIFY(QDir().mkpath(folder()));
    QFile broken(QDir(folder()).filePath(u"subscriptions.json"_s));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // JSON cut off in the middle, as after an interrupted write. It is planted before the store
    // exists so that init() finds it.
    broken.write("{\"groups\": [ {\"id\": 1");
    broken.close();
    SubscriptionManager& s = store();
    waitOrThrow(s.init());
    QVERIFY(s.groups().isEmpty());
    QVERIFY(!s.unreadableSnapshotMovedTo().isEmpty());
    QFile kept(s.unreadableSnapshotMovedTo());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The old bytes must survive unchanged under the new name, so the user's data is not lost when
    // the next write creates a fresh file.
    QCOMPARE(kept.readAll(), QByteArray("{\"groups\": [ {\"id\": 1"));
    // The store works on: a pasted server is kept in a new file.
    waitOrThrow(s.importText(u"trojan://a@h.example#x"_s));
    QCOMPARE(readSnapshot(s.snapshotPath()).value(u"groups"_s).toArray().size(), 1);
}

// One pasted configuration gives two servers; the "direct" outbound is not counted as one. The
// shared configuration is stored once and both profiles refer to it by index.
void TestSubscriptionManager::snapshotRoundTripSharesConfigs() {
    SubscriptionManager& s = store();
    const auto group = waitOrThrow(s.importText(
        u"{\"outbounds\":[{\"type\":\"vless\",\"tag\":\"a\",\"server\":\"h\"},{\"type\":\"trojan\",\"tag\":\"b\",\"server\":\"h\"},"
        "{\"type\":\"direct\",\"tag\":\"d\"}]}"_s));
    QCOMPARE(group->name, u"Импортированные серверы"_s);
    QVERIFY(!group->url);
    const QJsonObject stored = readSnapshot(s.snapshotPath()).value(u"groups"_s).toArray().first().toObject();
    QCOMPARE(stored.value(u"configs"_s).toArray().size(), 1);
    QCOMPARE(stored.value(u"profiles"_s).toArray()[1].toObject().value(u"config_index"_s).toInt(), 0);
    QVERIFY(!stored.value(u"profiles"_s).toArray()[0].toObject().contains(u"config"_s));
    // The key is present with an explicit null, which marks a group without an address.
    QVERIFY(stored.value(u"url"_s).isNull());

    // A second store on the same folder plays the part of a restart. It is disposed by hand
    // because cleanup() knows only m_store.
    SubscriptionManager again(folder());
    waitOrThrow(again.init());
    const auto read = again.groups().first();
    QCOMPARE(read->profiles.size(), 2);
    QCOMPARE(read->profiles[0].config, read->profiles[1].config);
    QCOMPARE(read->profiles[1].id, group->profiles[1].id);
    QCOMPARE(again.selected()->tag, u"a"_s);
    QCOMPARE(read->interval, 24);
    again.dispose();
}

void TestSubscriptionManager::writesQueueInOrder() {
    SubscriptionManager& s = store();
    const auto group = waitOrThrow(s.importText(u"trojan://a@h.example#x"_s));
    // Twenty changes asked for at once: each write holds the state it was asked with, and they
    // land in order, so the file ends with the last.
    std::vector<QCoro::Task<>> tasks;
    // A QCoro task starts running when it is called, so all twenty changes are under way before
    // the first wait. The values 1 to 20 lie inside the accepted range, so none is refused.
    for (int hours = 1; hours <= 20; ++hours) tasks.push_back(s.setInterval(group->id, hours));
    for (QCoro::Task<>& task : tasks) waitOrThrow(std::move(task));
    const QJsonObject stored = readSnapshot(s.snapshotPath()).value(u"groups"_s).toArray().first().toObject();
    QCOMPARE(stored.value(u"interval"_s).toInt(), 20);
    QVERIFY(!QFile::exists(QDir(folder()).filePath(u"subscriptions.next"_s)));
    QCOMPARE(modeOf(s.snapshotPath()), mode_t(0600));
}

void TestSubscriptionManager::deepLinkAndRepeatedAddress() {
    m_server->route("GET", u"/s"_s, FakeResponse::text(body64(u"trojan://a@h.example#x"_s)));
    SubscriptionManager& s = store();
    const QString address = m_server->url(u"/s"_s).toString();
    // Encoded so that the colons and slashes of the address stay inside the value of the url
    // parameter.
    const QString deep = u"clash://install-config?url="_s + QString::fromLatin1(QUrl::toPercentEncoding(address));
    const auto first = waitOrThrow(s.importText(deep));
    QCOMPARE(first->url, std::optional<QString>(address));
    // With no title header and no name given, the group is named after the host.
    QCOMPARE(first->name, u"127.0.0.1"_s);
    // The blanks around the address are trimmed, and the known address refreshes its group instead
    // of adding another: two requests, one group.
    const auto second = waitOrThrow(s.importText(u"  "_s + address + u"\n"_s));
    QCOMPARE(second.get(), first.get());
    QCOMPARE(s.groups().size(), 1);
    QCOMPARE(m_server->requestCount(), 2);
}

void TestSubscriptionManager::addressWithUserInfoIsPastedText() {
    SubscriptionManager& s = store();
    QVERIFY(!SubscriptionManager::isSubscriptionUrl(m_server->url(u"/s"_s).toString().replace(u"//"_s, u"//u:p@"_s)));
    // A login in the address makes it a link to an http proxy server, so it is parsed as text and
    // nothing is downloaded.
    const auto group = waitOrThrow(s.importText(u"http://u:p@127.0.0.1:1/s"_s));
    QVERIFY(!group->url);
    QCOMPARE(group->profiles.first().type, u"http"_s);
    QCOMPARE(m_server->requestCount(), 0);
}

void TestSubscriptionManager::tunnelNeededButDown() {
    m_server->route("GET", u"/s"_s, FakeResponse::text(body64(u"trojan://a@h.example#x"_s)));
    SubscriptionManager& s = store();
    const auto group = waitOrThrow(s.importText(m_server->url(u"/s"_s).toString()));
    waitOrThrow(s.setUpdateViaTunnel(true));
    // An empty value means the tunnel is not running. The import above came before the setting, so
    // it could still go directly.
    s.setTunnelProxy([] { return std::optional<QUrl>(); });
    // Three days is past the default interval of 24 hours, so the group is due and only the
    // missing tunnel can hold it back.
    group->updated = QDateTime::currentDateTime().addDays(-3);
    m_server->clearRequests();
    // The automatic refresh skips the group without an error, while the explicit refresh below
    // reports the reason to the caller.
    waitOrThrow(s.refreshDue());
    QCOMPARE(m_server->requestCount(), 0);
    QCOMPARE(errorOf([&] { waitOrThrow(s.refresh(group->id)); }),
             u"Сначала запустите выбранный сервер или отключите обновление через туннель"_s);
    QVERIFY(readSnapshot(s.snapshotPath()).value(u"update_via_tunnel"_s).toBool());
}

void TestSubscriptionManager::downloadThroughTunnelProxy() {
    // The tunnel's local proxy is a loopback server of its own: the download must reach it, not the
    // subscription server directly.
    LoopbackHttpServer proxy;
    QVERIFY(proxy.listen());
    // A fallback answers whatever target arrives, since a proxy is asked for a full URL and not
    // for a path.
    proxy.setFallback([](const RecordedRequest&) { return FakeResponse::text(QByteArray("trojan://a@h.example#via").toBase64()); });
    SubscriptionManager& s = store();
    waitOrThrow(s.setUpdateViaTunnel(true));
    s.setTunnelProxy([&proxy] { return std::optional<QUrl>(QUrl(u"http://127.0.0.1:"_s + QString::number(proxy.port()))); });
    const auto group = waitOrThrow(s.importText(m_server->url(u"/s"_s).toString()));
    QCOMPARE(group->profiles.first().name, u"via"_s);
    QCOMPARE(m_server->requestCount(), 0);
    QCOMPARE(proxy.requestCount(), 1);
    // A client sends the absolute URL to an HTTP proxy, while a direct request would carry just
    // "/s".
    QVERIFY(proxy.requests().first().target.startsWith("http://127.0.0.1:"));
}

void TestSubscriptionManager::removeSelectedAndIntervals() {
    SubscriptionManager& s = store();
    const auto a = waitOrThrow(s.importText(u"trojan://a@h.example#a"_s));
    const auto b = waitOrThrow(s.importText(u"trojan://b@h.example#b\ntrojan://c@h.example#c"_s));
    // The second import leaves the selection where it was, on the first group.
    QCOMPARE(s.selectedGroupId(), std::optional<QString>(a->id));
    QVERIFY(a->id != b->id);
    waitOrThrow(s.select(b->id, b->profiles[1].id));
    QCOMPARE(m_selectedChanged, 1);
    QCOMPARE(s.selected()->name, u"c"_s);
    QCOMPARE(errorOf([&] { waitOrThrow(s.select(b->id, u"nope"_s)); }), u"Нет такого сервера"_s);
    // 169 and -1 lie just outside the range. 0 is accepted and, as the timer test shows, leaves
    // the group out of automatic refreshes.
    QCOMPARE(errorOf([&] { waitOrThrow(s.setInterval(b->id, 169)); }), u"Интервал: 1–168 часов или 0"_s);
    QCOMPARE(errorOf([&] { waitOrThrow(s.setInterval(b->id, -1)); }), u"Интервал: 1–168 часов или 0"_s);
    waitOrThrow(s.setInterval(b->id, 0));
    QCOMPARE(errorOf([&] { waitOrThrow(s.refresh(a->id)); }), u"Это локальные профили"_s);
    // This group no longer holds the selection, so removing it announces nothing. Removing the
    // other one clears the selection and raises the count to 2.
    waitOrThrow(s.remove(a->id));
    QCOMPARE(m_selectedChanged, 1);
    waitOrThrow(s.remove(b->id));
    QCOMPARE(m_selectedChanged, 2);
    QVERIFY(!s.selected());
    QVERIFY(!s.selectedGroupId());
    QVERIFY(readSnapshot(s.snapshotPath()).value(u"selected_group"_s).isNull());
}

void TestSubscriptionManager::timerRefreshesOnlyDueGroups() {
    QVERIFY(QDir().mkpath(folder()));
    // The first group has no interval and falls back to 24 hours, long past since 2020. The second
    // is as old but has interval 0, and the third was updated just now with an hour to go. Each
    // "%1" is filled with the server's address.
    const QByteArray snapshot = uR"({"groups":[
        {"id":"1","name":"due","url":"%1/due","profiles":[],"updated":"2020-01-01T10:00:00.000"},
        {"id":"2","name":"manual","url":"%1/manual","profiles":[],"interval":0,"updated":"2020-01-01T10:00:00.000"},
        {"id":"3","name":"fresh","url":"%1/fresh","profiles":[],"interval":1,"updated":"%2"}],
        "update_via_tunnel":false,"selected_group":null,"selected_profile":null})"_s
                                    .arg(u"http://127.0.0.1:"_s + QString::number(m_server->port()),
                                         SubscriptionManager::timeText(QDateTime::currentDateTime()))
                                    .toUtf8();
    QFile file(QDir(folder()).filePath(u"subscriptions.json"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(snapshot);
    file.close();
    // All paths are answered, so a refresh of the wrong group would succeed and show up in the
    // request count.
    m_server->route("GET", u"/*"_s, FakeResponse::text(body64(u"trojan://a@h.example#x"_s)));
    SubscriptionManager::Limits limits;
    limits.timerMs = 50;
    SubscriptionManager& s = store(limits);
    waitOrThrow(s.init());
    QCOMPARE(s.groups().size(), 3);
    QCOMPARE(s.groups()[0]->interval, 24);
    QTRY_COMPARE(s.groups()[0]->profiles.size(), 1);
    // Time for several more 50 ms ticks. The refreshed group has a new update time and is no
    // longer due, so the count must stay at one.
    QTest::qWait(200);
    QCOMPARE(m_server->requestsTo(u"/due"_s).size(), 1);
    QCOMPARE(m_server->requestCount(), 1);
}

void TestSubscriptionManager::privateFilesAreCreatedPrivate() {
    // The tunnel configuration and the snapshot go through these: 0600 from creation whatever the
    // umask, an older wider file replaced, a link at the name not followed, the folder narrowed.
    const QString dir = m_dir->filePath(u"net"_s);
    QVERIFY(QDir().mkpath(dir));
    // Qt's flags are hexadecimal digits for owner, user, group and others: 0x7755 gives rwxr-xr-x,
    // the 0755 that has to be narrowed to 0700.
    QFile::setPermissions(dir, QFileDevice::Permissions(0x7755));
    QVERIFY(ensurePrivateFolder(dir));
    QCOMPARE(modeOf(dir), mode_t(0700));
    const QString path = QDir(dir).filePath(u"tunnel.conf"_s);
    QFile wide(path);
    QVERIFY(wide.open(QIODevice::WriteOnly));
    wide.close();
    // With no umask, a file created with wide permissions would keep them and be noticed. The
    // setting is process-wide, so it is restored before the checks, which leave the function on
    // failure.
    const mode_t previous = ::umask(0);
    const QString error = writePrivateFile(path, "[Interface]\nPrivateKey = k\n");
    ::umask(previous);
    // An empty string means success.
    QCOMPARE(error, QString());
    QCOMPARE(modeOf(path), mode_t(0600));
    const QString target = m_dir->filePath(u"elsewhere"_s);
    const QString link = QDir(dir).filePath(u"link.conf"_s);
    // The target does not exist, so a write that followed the link would create it. Its absence at
    // the end shows that the link itself was replaced.
    QVERIFY(QFile::link(target, link));
    QCOMPARE(writePrivateFile(link, "x"), QString());
    QVERIFY(!QFile::exists(target));
}

// Gives the tests a core application without a GUI; its event loop drives the loopback server, the
// timers and the waits.
QTEST_GUILESS_MAIN(TestSubscriptionManager)
#include "tst_subscription_manager.moc"
