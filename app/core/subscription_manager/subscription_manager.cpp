/*
 * Keeps groups of proxy profiles, downloaded from an address or imported as text, and stores them
 * with the current selection in one JSON file. Operations that change the store first await
 * init(), which loads that file once, then change the groups in memory and await writeSnapshot().
 * A refresh passes through refresh(), download(), the Download helper and parseBody(), and the old
 * profiles are replaced only once the new ones have been parsed. Coroutines interleave at each
 * co_await, so state is checked again after a wait, and groups are shared pointers that survive
 * leaving the list. Parsing and file writing run on other threads, on copies of the data.
 */
#include "core/subscription_manager/subscription_manager.h"

#include "core/network_profile/private_files.h"
#include "core/platform/app_paths.h"
#include "core/platform/http_client.h"
#include "core/platform/json_file.h"
#include "core/platform/ordered_json.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace sorvane::network {

namespace {

using namespace Qt::StringLiterals;

const QString kLog = u"[SubscriptionManager] "_s;
// The one message for every failed transfer, unexpected status or unreadable body; the detail goes
// to the log.
const QString kDownloadFailed = u"Не удалось загрузить подписку: проверьте ссылку и сеть"_s;
const QString kLocalProfiles = u"Это локальные профили"_s;
const QString kNeedTunnel = u"Сначала запустите выбранный сервер или отключите обновление через туннель"_s;
const QString kRefreshFailed = u"Обновление не удалось. Предыдущие серверы сохранены; проверьте ссылку и подключение."_s;
const QString kWaitForRefresh = u"Дождитесь обновления подписки"_s;
const QString kIntervalRange = u"Интервал: 1–168 часов или 0"_s;
const QString kImportedName = u"Импортированные серверы"_s;
const QByteArray kUserAgent = "sorvane app (sing-box; throne; Sorvane/2.0)";

// Runs `work` on a short-lived worker thread and hands its value (or its failure) back here.
template <typename F>
auto onWorker(F work) -> QCoro::Task<decltype(work())> {
    using T = decltype(work());
    // Holds either a value or a failure. The optional spares T from needing a default constructor.
    struct Outcome {
        std::optional<T> value;
        std::exception_ptr failure;
    };
    QFuture<Outcome> future = QtConcurrent::run([work = std::move(work)]() mutable {
        Outcome outcome;
        try {
            outcome.value.emplace(work());
        } catch (...) {
            // Caught here because QtConcurrent would replace an exception that is not a QException
            // with QUnhandledException, and callers would lose the original type and text.
            outcome.failure = std::current_exception();
        }
        return outcome;
    });
    Outcome outcome = co_await future;
    if (outcome.failure) std::rethrow_exception(outcome.failure);
    co_return std::move(*outcome.value);
}

// Absent text is written as null, which optionalString() reads back as absent.
QByteArray optionalText(const std::optional<QString>& text) { return text ? exactJson(*text) : QByteArray("null"); }

// A missing or malformed time counts as absent, so it does not make the whole load fail.
std::optional<QDateTime> readTime(const QJsonValue& value) {
    if (!value.isString()) return std::nullopt;
    QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!time.isValid()) return std::nullopt;
    return time;
}

std::optional<QString> optionalString(const QJsonObject& map, const QString& key) {
    const QJsonValue v = map.value(key);
    if (v.isString()) return v.toString();
    return std::nullopt;
}

// The strict counterpart of optionalString(): a throw here makes the whole stored file count as
// unreadable in load().
QString requireString(const QJsonObject& map, const QString& key) {
    const QJsonValue v = map.value(key);
    if (!v.isString()) throw TypeError(u"\"%1\" is not a String"_s.arg(key));
    return v.toString();
}

// What a download brought back: the response of a GET with its limits applied.
struct DownloadOutcome {
    // Test this before `status`: a transfer cut off midway may already have recorded a 200.
    bool failed = false;
    QString why;  // for the log only
    int status = 0;
    QByteArray body;
    QHash<QByteArray, QByteArray> headers;  // lower-case names
};

// One GET with the subscription's limits: a time for the answer to begin, a time between body
// pieces, and a cap on the body; it ends by emitting `done`.
class Download : public QObject {
    Q_OBJECT
public:
    Download(QNetworkReply* reply, const SubscriptionManager::Limits& limits) : m_reply(reply), m_limits(limits) {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { fail(u"time limit"_s); });
        connect(reply, &QNetworkReply::metaDataChanged, this, &Download::onHeaders);
        connect(reply, &QNetworkReply::readyRead, this, &Download::onPiece);
        connect(reply, &QNetworkReply::finished, this, &Download::onFinished);
        // One timer serves every limit. This first run covers connecting and waiting for the
        // headers together; each later start() replaces it with the pause allowed between pieces,
        // so a long download may go on while pieces keep coming.
        m_timer.start(m_limits.openMs + m_limits.headersMs);
    }
    DownloadOutcome outcome;
    bool finished() const { return m_done; }

Q_SIGNALS:
    void done();

private:
    // Also called from onPiece(), and through it from onFinished(), so status and headers are
    // recorded whichever signal comes first and even without a body. If no answer ever came, the
    // status stays 0.
    void onHeaders() {
        if (m_done || m_haveHeaders) return;
        m_haveHeaders = true;
        outcome.status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        for (const auto& [name, value] : m_reply->rawHeaderPairs()) outcome.headers.insert(name.toLower(), value);
        const QByteArray length = m_reply->rawHeader("content-length");
        // Refuses early when the server announces too much. A missing or malformed length passes
        // here, and onPiece() counts the real bytes.
        if (!length.isEmpty() && length.toLongLong() > m_limits.maxBodyBytes) return fail(u"body over the cap"_s);
        m_timer.start(m_limits.pieceMs);
    }
    void onPiece() {
        if (m_done) return;
        onHeaders();
        // onHeaders() may just have ended the transfer over the announced length; going on would
        // restart the timer.
        if (m_done) return;
        const QByteArray piece = m_reply->readAll();
        // Checked before appending, so the held body never exceeds the cap. With a cap of 100 and
        // 90 bytes held, a piece of 10 is accepted and one of 11 fails.
        if (outcome.body.size() + piece.size() > m_limits.maxBodyBytes) return fail(u"body over the cap"_s);
        outcome.body += piece;
        m_timer.start(m_limits.pieceMs);
    }
    void onFinished() {
        if (m_done) return;
        // Takes the bytes still waiting in the reply before the result is judged.
        onPiece();
        if (m_done) return;
        // HTTP error statuses are judged by their status; a connection that broke (a cut body
        // included) or a proxy that failed is a failure whatever the status said.
        const QNetworkReply::NetworkError error = m_reply->error();
        // Qt numbers connection and proxy errors below ContentAccessDenied (201). A 404 arrives as
        // ContentNotFoundError (203) and goes on to be judged by its status, while
        // RemoteHostClosedError (2) fails even after a 200.
        if (error != QNetworkReply::NoError && (outcome.status == 0 || error < QNetworkReply::ContentAccessDenied))
            return fail(m_reply->errorString());
        end();
    }
    void fail(const QString& why) {
        if (m_done) return;
        outcome.failed = true;
        outcome.why = why;
        m_reply->abort();
        end();
    }
    void end() {
        m_done = true;
        m_timer.stop();
        Q_EMIT done();
    }

    // Not owned: download() aborts the reply and schedules its deletion.
    QNetworkReply* m_reply;
    SubscriptionManager::Limits m_limits;
    QTimer m_timer;
    bool m_haveHeaders = false;
    // Set by end(); from then on the slots return at once, so late signals of the reply change
    // nothing.
    bool m_done = false;
};

SubscriptionParseResult parseBody(const QByteArray& body) {
    // Stateless makes a multi-byte character cut off at the end an error; otherwise the decoder
    // would keep it and wait for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() is lazy and does its work on conversion to QString, so hasError() means something
    // only after this line.
    const QString text = decoder.decode(body);
    if (decoder.hasError()) throw FormatError(u"Неверный UTF-8"_s);
    return SubscriptionParser::parse(text);
}

}  // namespace

// ---- the group record

QString SubscriptionManager::timeText(const QDateTime& time) {
    // No zone offset is written, and readTime() takes such text as local time, so both sides must
    // stay on local time.
    return time.toLocalTime().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
}

QByteArray NetworkSubscription::toJsonText() const {
    // Profiles made from one document share one entry of "configs".
    QList<QByteArray> configs;
    // Keyed by the exact JSON text of a config. Profiles with configs A, B, A give "configs" [A,
    // B] and the indexes 0, 1, 0.
    QHash<QByteArray, int> indexOf;
    QByteArray profileList = "[";
    for (qsizetype i = 0; i < profiles.size(); ++i) {
        const NetworkProfile& p = profiles[i];
        const QByteArray config = exactJson(p.config);
        int index = indexOf.value(config, -1);
        if (index < 0) {
            index = static_cast<int>(configs.size());
            indexOf.insert(config, index);
            configs << config;
        }
        OrderedMembers entry;
        // The config itself is left out and its index written instead; fromJson() puts it back
        // before the profile is read.
        for (const auto& member : p.toJson())
            if (member.first != u"config"_s) entry << member;
        entry << qMakePair(u"config_index"_s, QJsonValue(index));
        if (i > 0) profileList += ',';
        profileList += orderedJson(entry);
    }
    profileList += ']';
    QJsonArray warningList;
    for (const QString& w : warnings) warningList.append(w);
    WrittenMembers usageEntries;
    for (const auto& [key, value] : usage) usageEntries << qMakePair(key, QByteArray::number(value));
    auto time = [](const std::optional<QDateTime>& t) {
        return t ? exactJson(SubscriptionManager::timeText(*t)) : QByteArray("null");
    };
    // The values here are already JSON text, so plain strings must go through exactJson() or
    // optionalText() first, or the file would be malformed.
    return orderedJsonWritten({{u"id"_s, exactJson(id)},
                    {u"name"_s, exactJson(name)},
                    {u"url"_s, optionalText(url)},
                    {u"profiles"_s, profileList},
                    {u"configs"_s, '[' + configs.join(',') + ']'},
                    {u"interval"_s, QByteArray::number(interval)},
                    {u"updated"_s, time(updated)},
                    {u"attempted"_s, time(attempted)},
                    {u"etag"_s, optionalText(etag)},
                    {u"modified"_s, optionalText(modified)},
                    {u"warnings"_s, exactJson(warningList)},
                    {u"usage"_s, orderedJsonWritten(usageEntries)}});
}

// Strict about id, name, url and profiles, where a wrong type throws; lenient about the rest,
// where it falls back to a default or to absent.
NetworkSubscription NetworkSubscription::fromJson(const QJsonObject& map) {
    NetworkSubscription group;
    group.id = requireString(map, u"id"_s);
    group.name = requireString(map, u"name"_s);
    const QJsonValue url = map.value(u"url"_s);
    if (url.isString()) group.url = url.toString();
    else if (!url.isNull() && !url.isUndefined()) throw TypeError(u"\"url\" is not a String"_s);
    const QJsonValue profiles = map.value(u"profiles"_s);
    if (!profiles.isArray()) throw TypeError(u"\"profiles\" is not a List"_s);
    const QJsonArray configs = map.value(u"configs"_s).toArray();
    for (const QJsonValue& value : profiles.toArray()) {
        QJsonObject entry = value.toObject();
        const QJsonValue config = entry.value(u"config"_s);
        // A profile may carry its config inline; only without one is the index followed.
        if (config.isUndefined() || config.isNull()) {
            // A missing or non-integer index becomes -1 and is refused by the range check.
            const qsizetype index = entry.value(u"config_index"_s).toInteger(-1);
            if (index < 0 || index >= configs.size()) throw TypeError(u"\"config_index\" is out of range"_s);
            entry.insert(u"config"_s, configs.at(index));
        }
        group.profiles << NetworkProfile::fromJson(entry);
    }
    const QJsonValue interval = map.value(u"interval"_s);
    // A group stored without an interval gets 24 hours; a stored 0 stays 0, which turns automatic
    // refresh off.
    group.interval = interval.isDouble() ? interval.toInt() : 24;
    group.updated = readTime(map.value(u"updated"_s));
    group.attempted = readTime(map.value(u"attempted"_s));
    group.etag = optionalString(map, u"etag"_s);
    group.modified = optionalString(map, u"modified"_s);
    for (const QJsonValue& w : map.value(u"warnings"_s).toArray()) group.warnings << w.toString();
    const QJsonObject usage = map.value(u"usage"_s).toObject();
    // QJsonObject iterates by key, so after a reload the entries are in key order and not in the
    // order the server sent.
    for (auto it = usage.begin(); it != usage.end(); ++it) group.usage << qMakePair(it.key(), it.value().toInteger());
    return group;
}

// ---- the store

SubscriptionManager::SubscriptionManager(QString folder, QObject* parent)
    : ObservableService(parent), m_folder(std::move(folder)) {
    if (m_folder.isEmpty()) m_folder = QDir(AppPaths::applicationSupport()).filePath(u"network"_s);
    // The single thread keeps writes in order. With two, an older snapshot could land over a newer
    // one, and both would write the same subscriptions.next.
    m_writer.setMaxThreadCount(1);
    m_writer.setExpiryTimeout(1000);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // `self` is a parameter and not a capture: parameters are copied into the coroutine frame,
        // while captures die with the temporary lambda at the end of this statement, long before
        // refreshDue() resumes.
        [](SubscriptionManager* self) -> QCoro::Task<> { co_await self->refreshDue(); }(this);
    });
}

SubscriptionManager::~SubscriptionManager() {
    m_timer.stop();
    // Lets queued snapshots reach the disk before the members go away.
    m_writer.waitForDone();
}

std::shared_ptr<SubscriptionManager> SubscriptionManager::shared() {
    static std::shared_ptr<SubscriptionManager> store = std::make_shared<SubscriptionManager>();
    return store;
}

QString SubscriptionManager::snapshotPath() const { return QDir(m_folder).filePath(u"subscriptions.json"_s); }

// The first caller loads; those that arrive meanwhile wait on changed(). A load failure is kept
// and thrown again to every later caller, with no second attempt.
QCoro::Task<> SubscriptionManager::init() {
    if (!m_loadStarted) {
        m_loadStarted = true;
        try {
            co_await load();
        } catch (...) {
            m_loadFailure = std::current_exception();
        }
        // Must be set before changed() is emitted, or the woken waiters would see it false and
        // wait again.
        m_loaded = true;
        Q_EMIT changed();
    }
    while (!m_loaded) co_await qCoro(this, &SubscriptionManager::changed);
    if (m_loadFailure) std::rethrow_exception(m_loadFailure);
}

QCoro::Task<> SubscriptionManager::load() {
    if (!ensurePrivateFolder(m_folder)) throw PlatformError(u"Cannot create the folder "_s + m_folder);
    const QString path = snapshotPath();
    if (QFile::exists(path)) {
        struct Loaded {
            QList<NetworkSubscription> groups;
            bool updateViaTunnel = false;
            std::optional<QString> group, profile;
        };
        QFile file(path);
        // Stays empty when the file cannot be opened, which then takes the same path as a file
        // that cannot be parsed.
        std::optional<QByteArray> bytes;
        if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
        file.close();
        std::optional<Loaded> loaded;
        if (bytes) {
            try {
                auto work = [bytes = *bytes] {
                    QJsonParseError error;
                    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
                    if (error.error != QJsonParseError::NoError || !doc.isObject())
                        throw FormatError(u"subscriptions.json is not a JSON object"_s);
                    const QJsonObject root = doc.object();
                    Loaded out;
                    for (const QJsonValue& g : root.value(u"groups"_s).toArray()) out.groups << NetworkSubscription::fromJson(g.toObject());
                    // Only a literal true switches this on; a missing or mistyped value means
                    // false.
                    out.updateViaTunnel = root.value(u"update_via_tunnel"_s) == QJsonValue(true);
                    out.group = optionalString(root, u"selected_group"_s);
                    out.profile = optionalString(root, u"selected_profile"_s);
                    return out;
                };
                loaded = co_await onWorker(std::move(work));
            } catch (const std::exception& error) {
                qDebug().noquote() << kLog + u"Stored subscriptions unreadable: "_s + errorText(error);
            }
        }
        if (loaded) {
            // Groups reach the store only after the whole file was read, so one bad group leaves
            // no partial list behind.
            for (NetworkSubscription& g : loaded->groups) m_groups << std::make_shared<NetworkSubscription>(std::move(g));
            m_updateViaTunnel = loaded->updateViaTunnel;
            m_selectedGroup = loaded->group;
            m_selectedProfile = loaded->profile;
        } else {
            // A store that cannot read its file would be unusable until the file is mended by hand:
            // keep the file for recovery and start empty.
            m_movedAside = moveAside(path);
            qDebug().noquote() << kLog + u"Started with no subscriptions; the unreadable file was kept as "_s +
                                      (m_movedAside.isEmpty() ? path : m_movedAside);
            // Without this throw the store would run empty and its next snapshot would replace the
            // unreadable file. As init() keeps the failure, operations that await it refuse
            // instead.
            if (m_movedAside.isEmpty()) throw PlatformError(u"Cannot move the unreadable "_s + path + u" aside"_s);
        }
    }
    // Reached only when loading worked, so a failed load leaves automatic refresh off.
    m_timer.start(m_limits.timerMs);
}

// Returns the shared pointer, so a caller can hold the group across a co_await; null when the id
// is unknown.
std::shared_ptr<NetworkSubscription> SubscriptionManager::find(const QString& groupId) const {
    for (const auto& group : m_groups)
        if (group->id == groupId) return group;
    return nullptr;
}

// Gives a copy of the profile. A selection whose group or profile no longer exists counts as no
// selection.
std::optional<NetworkProfile> SubscriptionManager::selected() const {
    if (!m_selectedGroup || !m_selectedProfile) return std::nullopt;
    const auto group = find(*m_selectedGroup);
    if (!group) return std::nullopt;
    for (const NetworkProfile& p : group->profiles)
        if (p.id == *m_selectedProfile) return p;
    return std::nullopt;
}

// The text lets refresh() compare the selected config before and after a download.
std::optional<QByteArray> SubscriptionManager::selectedConfigText() const {
    const auto profile = selected();
    if (!profile) return std::nullopt;
    return exactJson(profile->config);
}

QByteArray SubscriptionManager::snapshotText() const {
    QByteArray groups = "[";
    for (qsizetype i = 0; i < m_groups.size(); ++i) {
        if (i > 0) groups += ',';
        groups += m_groups[i]->toJsonText();
    }
    groups += ']';
    return orderedJsonWritten({{u"groups"_s, groups},
                    {u"update_via_tunnel"_s, m_updateViaTunnel ? QByteArray("true") : QByteArray("false")},
                    {u"selected_group"_s, optionalText(m_selectedGroup)},
                    {u"selected_profile"_s, optionalText(m_selectedProfile)}});
}

QCoro::Task<> SubscriptionManager::writeSnapshot() {
    // Taken on the calling thread before the job is queued: the writer never touches m_groups, and
    // each file holds the state at the time of the call.
    const QByteArray text = snapshotText();
    const QString folder = m_folder;
    // One thread, first come first served: every write waits for the one before it.
    QFuture<QString> future = QtConcurrent::run(&m_writer, [text, folder] {
        const QDir dir(folder);
        const QString next = dir.filePath(u"subscriptions.next"_s);
        QString error = writePrivateFile(next, text);
        if (error.isEmpty() && !QFile::exists(next)) error = u"vanished"_s;
        // The full text goes to a side file first. On POSIX systems rename() replaces the target
        // in one step, so a reader finds either the old snapshot or the new one, never half of
        // one.
        if (error.isEmpty() && std::rename(QFile::encodeName(next).constData(),
                                           QFile::encodeName(dir.filePath(u"subscriptions.json"_s)).constData()) != 0)
            error = QString::fromLocal8Bit(std::strerror(errno));
        return error;
    });
    const QString error = co_await future;
    // The change that led here stays in memory. Since every snapshot holds the whole store, the
    // next successful write includes it.
    if (!error.isEmpty()) {
        qDebug().noquote() << kLog + u"Saving failed: "_s + error;
        throw PlatformError(u"Не удалось сохранить подписки: "_s + error);
    }
}

// Clock milliseconds times 1000, raised by one when that is not above the last id. Two calls
// within millisecond 1700000000000 give 1700000000000000 and 1700000000000001.
QString SubscriptionManager::newGroupId() {
    qint64 micros = QDateTime::currentMSecsSinceEpoch() * 1000;
    if (micros <= m_lastId) micros = m_lastId + 1;
    m_lastId = micros;
    return QString::number(micros);
}

// Picks the first profile only when nothing valid is selected; a stale selection is replaced too.
// The caller has to save.
void SubscriptionManager::selectInitial(const NetworkSubscription& group) {
    if (selected() || group.profiles.isEmpty()) return;
    m_selectedGroup = group.id;
    m_selectedProfile = group.profiles.first().id;
}

// Accepts http and https with a host and without a user name or password. importText() treats
// whatever fails here as profile text.
bool SubscriptionManager::isSubscriptionUrl(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == u"http"_s || scheme == u"https"_s) && !url.host().isEmpty() && url.userInfo().isEmpty();
}

QCoro::Task<> SubscriptionManager::refreshDue() {
    try {
        co_await init();
    } catch (...) {
        co_return;
    }
    // With updates bound to the tunnel and no tunnel up, the round is skipped, so groups are not
    // marked as failed.
    if (m_updateViaTunnel && (!m_tunnelProxy || !m_tunnelProxy())) co_return;
    // A copy, because m_groups may change during the awaits below. A group removed meanwhile makes
    // refresh() throw, which is only logged.
    const auto groups = m_groups;
    for (const auto& group : groups) {
        if (!group->url || group->interval == 0 || m_refreshing.contains(group->id)) continue;
        // The last attempt counts before the last success, so a failing address waits a full
        // interval and is not retried at every tick. A group with neither time is due at once.
        const std::optional<QDateTime> last = group->attempted ? group->attempted : group->updated;
        // An interval of 24 means 86400 seconds: 86399 seconds after the last attempt the group is
        // skipped, at 86400 it is refreshed. The multiplication is done in qint64 so that a large
        // stored interval cannot overflow int.
        if (last && last->secsTo(QDateTime::currentDateTime()) < qint64(group->interval) * 3600) continue;
        try {
            co_await refresh(group->id);
        } catch (const std::exception& error) {
            qDebug().noquote() << kLog + u"Refresh of "_s + group->id + u" failed: "_s + errorText(error);
        }
    }
}

// The id is taken by value because a coroutine outlives the caller's expression, and a reference
// could dangle after the first wait. A second call during a refresh returns at once without
// waiting for it.
QCoro::Task<> SubscriptionManager::refresh(QString groupId) {
    co_await init();
    if (m_refreshing.contains(groupId)) co_return;
    const auto group = find(groupId);
    if (!group) throw StateError(u"Нет подписки "_s + groupId);
    m_refreshing.insert(groupId);
    const bool wasSelected = m_selectedGroup == groupId;
    const std::optional<QByteArray> before = wasSelected ? selectedConfigText() : std::nullopt;
    // Set before the download, so that failures count as attempts in refreshDue().
    group->attempted = QDateTime::currentDateTime();
    Q_EMIT changed();
    // Failures are carried in a variable because C++ does not allow co_await inside a catch
    // handler, and the failure path has to await a write.
    std::exception_ptr failure;
    try {
        co_await download(*group);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        if (!failure) {
            // Compared again because select() or remove() may have changed the selection during
            // the download.
            if (m_selectedGroup == groupId && m_selectedProfile) {
                bool kept = false;
                for (const NetworkProfile& p : group->profiles) kept = kept || p.id == *m_selectedProfile;
                // The group stays selected without a profile, so selectedConfigText() becomes
                // empty and the comparison below reports the change.
                if (!kept) m_selectedProfile.reset();
            }
            group->errorText.reset();
            co_await writeSnapshot();
            // The callback runs only when the config text differs; a 304 or a mere rename of the
            // profile does not trigger it.
            if (wasSelected && m_selectedGroup == groupId && selectedConfigText() != before && m_onSelectedChanged)
                co_await m_onSelectedChanged();
        } else {
            // The old profiles are still in place, since download() assigns them only after a
            // successful parse.
            group->errorText = kRefreshFailed;
            co_await writeSnapshot();
        }
    } catch (...) {
        // The first failure wins: an error while saving does not hide the download error.
        if (!failure) failure = std::current_exception();
    }
    // Reached on success and failure alike. An id left in the set would block later refreshes and
    // removal of the group.
    m_refreshing.remove(groupId);
    Q_EMIT changed();
    if (failure) std::rethrow_exception(failure);
}

// Changes the group in memory only; the caller saves. On any throw the group is as it was.
QCoro::Task<> SubscriptionManager::download(NetworkSubscription& group) {
    if (!group.url) throw StateError(kLocalProfiles);
    std::unique_ptr<QNetworkAccessManager> client(HttpClientFactory::create());
    HttpClientFactory::setConnectTimeout(client.get(), m_limits.connectMs);
    if (m_updateViaTunnel) {
        const std::optional<QUrl> proxy = m_tunnelProxy ? m_tunnelProxy() : std::nullopt;
        // No fallback to a direct connection: with the setting on, a missing proxy ends the
        // download.
        if (!proxy) throw StateError(kNeedTunnel);
        client->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, proxy->host(), static_cast<quint16>(proxy->port(80))));
    }
    QNetworkRequest request{QUrl(*group.url)};
    request.setRawHeader("user-agent", kUserAgent);
    // The validators from the last answer let the server reply 304 without a body.
    if (group.etag) request.setRawHeader("if-none-match", group.etag->toUtf8());
    if (group.modified) request.setRawHeader("if-modified-since", group.modified->toUtf8());
    QNetworkReply* reply = client->get(request);
    Download transfer(reply, m_limits);
    // Awaiting done() after it was emitted would never resume, hence the check first.
    if (!transfer.finished()) co_await qCoro(&transfer, &Download::done);
    DownloadOutcome outcome = std::move(transfer.outcome);
    reply->abort();
    reply->deleteLater();

    auto failed = [&](const QString& why) {
        qDebug().noquote() << kLog + u"Download of "_s + group.id + u" failed: "_s + why;
        return NetworkError(kDownloadFailed);
    };
    if (outcome.failed) throw failed(outcome.why);
    // A 304 renews only the time and keeps everything else. With no profiles held there is nothing
    // to keep, so it falls through to the status check and fails.
    if (outcome.status == 304 && !group.profiles.isEmpty()) {
        group.updated = QDateTime::currentDateTime();
        co_return;
    }
    if (outcome.status != 200) throw failed(u"status "_s + QString::number(outcome.status));
    // Read before `updated` is assigned below, otherwise it would always be false.
    const bool neverUpdated = !group.updated;
    bool intervalOk = false;
    const int headerInterval = QString::fromLatin1(outcome.headers.value("profile-update-interval")).trimmed().toInt(&intervalOk);
    SubscriptionParseResult parsed;
    try {
        // Named first: g++ 12 mishandles a capturing lambda made inside the co_await expression.
        auto work = [body = outcome.body] { return parseBody(body); };
        parsed = co_await onWorker(std::move(work));
    } catch (const std::exception& error) {
        throw failed(errorText(error));
    }
    std::optional<QString> title;
    if (outcome.headers.contains("profile-title")) {
        const QString raw = QString::fromUtf8(outcome.headers.value("profile-title"));
        if (raw.startsWith(u"base64:"_s)) {
            try {
                // "base64:" is 7 characters long. A title that cannot be decoded is dropped and
                // the name stays.
                title = SubscriptionParser::decode64(raw.mid(7));
            } catch (const std::exception&) {
            }
        } else {
            title = raw;
        }
    }
    QList<QPair<QString, qint64>> usage;
    const QString info = QString::fromUtf8(outcome.headers.value("subscription-userinfo"));
    // From "upload=5; total=100; foo=1; expire=" this keeps upload 5 and total 100: foo is not a
    // known key and the empty expire is no number.
    for (const QString& part : info.split(u';')) {
        const QStringList pair = part.trimmed().split(u'=');
        static const QStringList known{u"upload"_s, u"download"_s, u"total"_s, u"expire"_s};
        bool ok = false;
        const qint64 value = pair.size() == 2 ? pair[1].toLongLong(&ok) : 0;
        if (pair.size() == 2 && known.contains(pair[0]) && ok) usage << qMakePair(pair[0], value);
    }
    // The server's interval counts only on the first update, so a later setInterval() is not
    // undone. A header of 12 is taken; 0 or 500 is ignored.
    if (neverUpdated && intervalOk && headerInterval >= 1 && headerInterval <= 168) group.interval = headerInterval;
    // Nothing suspends from here to the end, so other coroutines see either the old group or the
    // complete new one.
    group.profiles = parsed.profiles;
    group.warnings = parsed.warnings;
    group.usage = usage;
    group.updated = QDateTime::currentDateTime();
    // A validator missing from this answer is cleared; keeping the old one would tie the next
    // request to a document no longer held.
    group.etag = outcome.headers.contains("etag") ? std::optional<QString>(QString::fromUtf8(outcome.headers.value("etag")))
                                                 : std::nullopt;
    group.modified = outcome.headers.contains("last-modified")
                         ? std::optional<QString>(QString::fromUtf8(outcome.headers.value("last-modified")))
                         : std::nullopt;
    // A title from the server replaces the current name, including one passed to importText(), and
    // is cut to 200 UTF-16 units.
    if (title && !title->trimmed().isEmpty()) group.name = title->left(200);
}

QCoro::Task<std::shared_ptr<NetworkSubscription>> SubscriptionManager::importText(QString text, std::optional<QString> name) {
    co_await init();
    QString candidate = text.trimmed();
    const QUrl deepLink(candidate);
    static const QStringList deepSchemes{u"clash"_s, u"sing-box"_s, u"singbox"_s, u"throne"_s};
    if (deepLink.isValid() && deepSchemes.contains(deepLink.scheme().toLower())) {
        const QUrlQuery query(deepLink);
        // For an app link the address is its percent-decoded `url` item. Without that item the
        // whole text stays the candidate.
        if (query.hasQueryItem(u"url"_s)) candidate = query.queryItemValue(u"url"_s, QUrl::FullyDecoded);
    }
    auto group = std::make_shared<NetworkSubscription>();
    if (isSubscriptionUrl(candidate)) {
        // An address already in the store, matched as exact text, is refreshed instead of added
        // twice; `name` is then unused.
        for (const auto& existing : m_groups)
            if (existing->url == candidate) {
                co_await refresh(existing->id);
                co_return existing;
            }
        group->id = newGroupId();
        group->name = name.value_or(QUrl(candidate).host());
        group->url = candidate;
        // Runs before the group joins m_groups, so a failed first download adds nothing.
        co_await download(*group);
    } else {
        auto work = [candidate] { return SubscriptionParser::parse(candidate); };
        const SubscriptionParseResult parsed = co_await onWorker(std::move(work));
        // The group gets no url, so refreshDue() passes over it and an explicit refresh fails with
        // kLocalProfiles.
        group->id = newGroupId();
        group->name = name.value_or(kImportedName);
        group->profiles = parsed.profiles;
        group->warnings = parsed.warnings;
        group->updated = QDateTime::currentDateTime();
    }
    m_groups << group;
    selectInitial(*group);
    co_await writeSnapshot();
    Q_EMIT changed();
    co_return group;
}

QCoro::Task<> SubscriptionManager::select(QString groupId, QString profileId) {
    co_await init();
    const auto group = find(groupId);
    bool found = false;
    if (group)
        for (const NetworkProfile& p : group->profiles) found = found || p.id == profileId;
    // Covers an unknown group and an unknown profile alike, before the selection is touched.
    if (!found) throw StateError(u"Нет такого сервера"_s);
    m_selectedGroup = groupId;
    m_selectedProfile = profileId;
    co_await writeSnapshot();
    Q_EMIT changed();
    // Comes last, after the selection is saved, and runs even when the same server is chosen
    // again.
    if (m_onSelectedChanged) co_await m_onSelectedChanged();
}

QCoro::Task<> SubscriptionManager::setInterval(QString groupId, int hours) {
    co_await init();
    // 168 hours is one week; 0 leaves the group to manual refresh.
    if (hours < 0 || hours > 168) throw ArgumentError(kIntervalRange);
    const auto group = find(groupId);
    if (!group) throw StateError(u"Нет подписки "_s + groupId);
    group->interval = hours;
    co_await writeSnapshot();
    Q_EMIT changed();
}

QCoro::Task<> SubscriptionManager::remove(QString groupId) {
    co_await init();
    // refresh() still works on the group and saves when it ends, so removal has to wait.
    if (m_refreshing.contains(groupId)) throw StateError(kWaitForRefresh);
    const bool wasSelected = m_selectedGroup == groupId;
    // An unknown id removes nothing, yet the snapshot is still written and changed() emitted.
    m_groups.removeIf([&](const auto& g) { return g->id == groupId; });
    // No other server is picked in its place; the callback below then finds no selection.
    if (wasSelected) {
        m_selectedGroup.reset();
        m_selectedProfile.reset();
    }
    co_await writeSnapshot();
    Q_EMIT changed();
    if (wasSelected && m_onSelectedChanged) co_await m_onSelectedChanged();
}

QCoro::Task<> SubscriptionManager::setUpdateViaTunnel(bool value) {
    co_await init();
    // Takes effect with the next download; one already under way keeps the client it set up.
    m_updateViaTunnel = value;
    co_await writeSnapshot();
    Q_EMIT changed();
}

// Drops the callbacks, and with them whatever they captured. Suspended operations test them again
// before calling, so they can still finish.
void SubscriptionManager::dispose() {
    m_timer.stop();
    m_tunnelProxy = nullptr;
    m_onSelectedChanged = nullptr;
}

}  // namespace sorvane::network

#include "subscription_manager.moc"
