#include "core/web_clients/hitmo_api.h"

#include "core/service_http/service_http.h"
#include "core/web_clients/web_service_hosts.h"
#include "core/platform/http_client.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>

namespace sorvane {

namespace {

QMutex& sidMutex() {
    static QMutex mutex;
    return mutex;
}

QString& sidValue() {
    static QString sid;
    return sid;
}

void log(const QString& line) { qDebug().noquote() << QStringLiteral("[HitmoApi] ") + line; }

// Text of an HTML fragment: tags dropped, entities decoded, white space folded.
QString htmlText(const QString& fragment) {
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QString text = fragment;
    text.replace(tags, QStringLiteral(" "));
    static const QRegularExpression entity(QStringLiteral("&(#[xX][0-9A-Fa-f]+|#[0-9]+|[A-Za-z]+);"));
    static const QHash<QString, QString> named = {
        {QStringLiteral("amp"), QStringLiteral("&")},     {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},      {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},    {QStringLiteral("nbsp"), QStringLiteral(" ")},
        {QStringLiteral("laquo"), QStringLiteral("\u00AB")}, {QStringLiteral("raquo"), QStringLiteral("\u00BB")},
        {QStringLiteral("mdash"), QStringLiteral("\u2014")}, {QStringLiteral("ndash"), QStringLiteral("\u2013")},
        {QStringLiteral("hellip"), QStringLiteral("\u2026")}, {QStringLiteral("copy"), QStringLiteral("\u00A9")},
    };
    QString out;
    qsizetype last = 0;
    auto it = entity.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        const QString name = m.captured(1);
        if (!name.startsWith(QLatin1Char('#'))) {
            out += named.value(name, m.captured(0));
        } else {
            bool ok = false;
            const uint code = name.startsWith(QLatin1String("#x")) || name.startsWith(QLatin1String("#X"))
                                  ? name.mid(2).toUInt(&ok, 16)
                                  : name.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF) out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        }
        last = m.capturedEnd();
    }
    out += text.mid(last);
    return out.simplified();
}

QString attribute(const QString& tagText, const QString& name) {
    const QRegularExpression pattern(
        QStringLiteral("\\b%1\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')").arg(QRegularExpression::escape(name)));
    const auto m = pattern.match(tagText);
    if (!m.hasMatch()) return {};
    return m.captured(1).isNull() ? m.captured(2) : m.captured(1);
}

// The inner HTML of the first element whose class list holds `className`.
QString elementWithClass(const QString& html, const QString& className) {
    const QRegularExpression pattern(
        QStringLiteral("<(\\w+)\\b[^>]*\\bclass\\s*=\\s*[\"'][^\"']*\\b%1\\b[^\"']*[\"'][^>]*>(.*?)</\\1>")
            .arg(QRegularExpression::escape(className)),
        QRegularExpression::DotMatchesEverythingOption);
    const auto m = pattern.match(html);
    return m.hasMatch() ? m.captured(2) : QString();
}

QString absolute(const QString& address, const QUrl& page) {
    if (address.isEmpty()) return {};
    const QUrl url = page.resolved(QUrl(htmlText(address)));
    return isWebAddress(url) ? url.toString(QUrl::FullyEncoded) : QString();
}

QString firstMp3Link(const QString& html, const QUrl& page) {
    static const QRegularExpression link(QStringLiteral("<a\\b[^>]*\\bhref\\s*=\\s*[\"']([^\"']+\\.mp3(?:\\?[^\"']*)?)[\"']"),
                                         QRegularExpression::CaseInsensitiveOption);
    auto it = link.globalMatch(html);
    while (it.hasNext()) {
        const QString url = absolute(it.next().captured(1), page);
        if (!url.isEmpty()) return url;
    }
    return {};
}

HttpRequestOptions pageOptions(int timeoutMs) {
    HttpRequestOptions options;
    options.timeoutMs = timeoutMs;
    options.headers = {{"User-Agent", servicehttp::kDesktopUserAgent},
                       {"Accept", "text/html,application/xhtml+xml,*/*;q=0.8"},
                       {"Accept-Language", "ru-RU,ru;q=0.9"}};
    const QString sid = HitmoApi::cookieId();
    if (!sid.isEmpty()) options.headers.append(HttpHeaders::value_type{"Cookie", "sid=" + sid.toUtf8()});
    return options;
}

void rememberSid(const HttpResponse& response) {
    for (const auto& [name, value] : response.headers)
        if (name.compare("set-cookie", Qt::CaseInsensitive) == 0)
            if (const QString sid = HitmoApi::sidFromSetCookie(value); !sid.isEmpty()) HitmoApi::setCookieId(sid);
}

}  // namespace

HitmoApi::HitmoApi(QNetworkAccessManager* client) : m_client(client ? client : HttpClientFactory::shared()) {}

QMap<QString, QString> HitmoApi::requestHeaders(const QUrl& target) {
    QMap<QString, QString> headers;
    const QString site = WebServiceHosts::hitmo();
    headers.insert(QStringLiteral("User-Agent"), QString::fromLatin1(servicehttp::kDesktopUserAgent));
    headers.insert(QStringLiteral("Referer"), site + QLatin1Char('/'));
    headers.insert(QStringLiteral("Accept"), QStringLiteral("audio/mpeg,audio/*;q=0.9,*/*;q=0.8"));
    const QString sid = cookieId();
    if (!sid.isEmpty() && servicehttp::isOnSite(target, site)) headers.insert(QStringLiteral("Cookie"), QStringLiteral("sid=") + sid);
    return headers;
}

QString HitmoApi::cookieId() {
    QMutexLocker lock(&sidMutex());
    return sidValue();
}

void HitmoApi::setCookieId(const QString& sid) {
    QMutexLocker lock(&sidMutex());
    sidValue() = sid;
}

QString HitmoApi::sidFromSetCookie(const QByteArray& setCookie) {
    // Qt joins repeated Set-Cookie headers with line breaks.
    static const QRegularExpression pattern(QStringLiteral("(?:^|[\\n,]\\s*)sid=([A-Za-z0-9._%-]+)"));
    const auto m = pattern.match(QString::fromLatin1(setCookie));
    return m.hasMatch() ? m.captured(1) : QString();
}

// A search page lists each track as one element of the "tracks__item" list:
//   <li class="tracks__item track …" data-musmeta='{"artist":…,"title":…,"url":<mp3>,"img":<cover>}'>
//     … <a href="/song/<id>"> <div class="track__title">…</div> <div class="track__desc">artist</div> </a>
//     … <div class="track__fulltime">03:45</div> … <a class="track__download-btn" href="<mp3>">
// Either the JSON or the elements may be missing; an entry without a title or an address is skipped.
QList<Track> HitmoApi::parseSearchPage(const QString& html, const QUrl& page) {
    static const QRegularExpression itemStart(
        QStringLiteral("<li\\b[^>]*\\bclass\\s*=\\s*[\"'][^\"']*\\btracks__item\\b[^\"']*[\"'][^>]*>"));
    QList<qsizetype> starts;
    QStringList openTags;
    auto it = itemStart.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        starts.append(m.capturedStart());
        openTags.append(m.captured(0));
    }
    QList<Track> tracks;
    QSet<QString> seen;
    for (qsizetype i = 0; i < starts.size(); ++i) {
        const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : html.size();
        const QString item = html.mid(starts[i], end - starts[i]);
        const QString tag = openTags[i];

        QString title = htmlText(elementWithClass(item, QStringLiteral("track__title")));
        QString artist = htmlText(elementWithClass(item, QStringLiteral("track__desc")));
        QString stream;
        QString artwork;
        const QString meta = htmlText(attribute(tag, QStringLiteral("data-musmeta")));
        if (!meta.isEmpty()) {
            const QJsonObject json = QJsonDocument::fromJson(meta.toUtf8()).object();
            if (title.isEmpty()) title = json.value(QStringLiteral("title")).toString().trimmed();
            if (artist.isEmpty()) artist = json.value(QStringLiteral("artist")).toString().trimmed();
            stream = absolute(json.value(QStringLiteral("url")).toString(), page);
            artwork = absolute(json.value(QStringLiteral("img")).toString(), page);
        }
        if (stream.isEmpty()) stream = firstMp3Link(item, page);
        if (artwork.isEmpty()) {
            static const QRegularExpression background(QStringLiteral("background-image:\\s*url\\(\\s*['\"]?([^'\")]+)"));
            if (const auto m = background.match(item); m.hasMatch()) artwork = absolute(m.captured(1), page);
        }
        if (title.isEmpty() || stream.isEmpty()) continue;

        static const QRegularExpression songLink(QStringLiteral("href\\s*=\\s*[\"'][^\"']*/song/(\\d+)"));
        static const QRegularExpression trailingNumber(QStringLiteral("(\\d{3,})\\.mp3"));
        QString id = attribute(tag, QStringLiteral("data-musid"));
        if (id.isEmpty()) {
            if (const auto m = songLink.match(item); m.hasMatch()) id = m.captured(1);
            else if (const auto n = trailingNumber.match(stream); n.hasMatch()) id = n.captured(1);
            else id = QString::fromLatin1(QCryptographicHash::hash(stream.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
        }
        if (seen.contains(id)) continue;
        seen.insert(id);

        Track track(QStringLiteral("hitmo:") + id, id, TrackSource::hitmo, title,
                    artist.isEmpty() ? QStringLiteral("Unknown Artist") : artist,
                    servicehttp::parseClockDuration(htmlText(elementWithClass(item, QStringLiteral("track__fulltime")))));
        if (!artwork.isEmpty()) track.artworkUrl = artwork;
        track.permalinkUrl = page.resolved(QUrl(QStringLiteral("/song/") + id)).toString();
        track.extra.insert(QStringLiteral("directUrl"), stream);
        tracks.append(track);
    }
    return tracks;
}

std::optional<QString> HitmoApi::parseTrackPage(const QString& html, const QUrl& page) {
    const QString url = firstMp3Link(html, page);
    if (url.isEmpty()) return std::nullopt;
    return url;
}

QCoro::Task<QList<Track>> HitmoApi::searchTracks(QString query, int limit) const {
    QNetworkAccessManager* client = m_client;
    const int timeoutMs = m_timeoutMs;
    query = query.trimmed();
    if (query.isEmpty() || limit <= 0) co_return {};
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("q"), query);
    const QUrl url = servicehttp::joinUrl(WebServiceHosts::hitmo(), QStringLiteral("/search"), q);
    const HttpResponse response = co_await httpRequest(client, url, pageOptions(timeoutMs));
    rememberSid(response);
    if (!response.ok()) {
        log(QStringLiteral("Search error: ") + servicehttp::describeFailure(response));
        co_return {};
    }
    QList<Track> tracks = parseSearchPage(QString::fromUtf8(response.body), response.url.isValid() ? response.url : url);
    if (tracks.size() > limit) tracks = tracks.mid(0, limit);
    co_return tracks;
}

QCoro::Task<std::optional<QString>> HitmoApi::getStreamUrl(Track track) const {
    QNetworkAccessManager* client = m_client;
    const int timeoutMs = m_timeoutMs;
    const QUrl direct(track.extra.value(QStringLiteral("directUrl")).toString());
    if (isWebAddress(direct)) co_return direct.toString(QUrl::FullyEncoded);
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    if (track.source != TrackSource::hitmo || !digits.match(track.sourceId).hasMatch()) co_return std::nullopt;
    const QUrl url = servicehttp::joinUrl(WebServiceHosts::hitmo(), QStringLiteral("/song/") + track.sourceId);
    const HttpResponse response = co_await httpRequest(client, url, pageOptions(timeoutMs));
    rememberSid(response);
    if (!response.ok()) {
        log(QStringLiteral("Track page error: ") + servicehttp::describeFailure(response));
        co_return std::nullopt;
    }
    auto stream = parseTrackPage(QString::fromUtf8(response.body), response.url.isValid() ? response.url : url);
    if (!stream) log(QStringLiteral("No download link on the page of ") + track.sourceId);
    co_return stream;
}

}  // namespace sorvane
