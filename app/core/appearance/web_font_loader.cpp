#include "web_font_loader.h"

#include "core/platform/app_paths.h"
#include "core/platform/http_client.h"
#include "core/platform/json_file.h"
#include "core/platform/settings_store.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QUrlQuery>

namespace sorvane {
namespace {

QString slug(const QString& family) {
    QString s = family;
    s.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")), QStringLiteral("_"));
    return s;
}

}  // namespace

WebFontLoader& WebFontLoader::instance() {
    static WebFontLoader* loader = new WebFontLoader;
    return *loader;
}

void WebFontLoader::reset() { m_states.clear(); }

void WebFontLoader::setState(const QString& family, State state) {
    if (m_states.value(family, State::Unknown) == state) return;
    m_states.insert(family, state);
    Q_EMIT familyChanged(family);
}

QString WebFontLoader::cacheFolder(const QString& family) {
    return AppPaths::cache() + QStringLiteral("/web-fonts/") + slug(family);
}

QStringList WebFontLoader::fontUrls(const QByteArray& css) {
    QStringList urls;
    static const QRegularExpression source(QStringLiteral(R"(url\(\s*['"]?([^'")\s]+)['"]?\s*\))"));
    for (auto it = source.globalMatch(QString::fromUtf8(css)); it.hasNext();) {
        const QUrl url(it.next().captured(1));
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || url.host().isEmpty() || (scheme != u"https" && scheme != u"http")) continue;
        if (!urls.contains(url.toString())) urls << url.toString();
    }
    return urls;
}

bool WebFontLoader::registerFiles(const QString& family, const QList<QByteArray>& files) {
    if (!qGuiApp) return false;
    bool any = false;
    for (const QByteArray& bytes : files) {
        const int id = QFontDatabase::addApplicationFontFromData(bytes);
        if (id < 0) continue;
        any = true;
        // The catalogue's files name their own family; where that differs, ours reaches it as an alias.
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty() && families.first() != family && !QFontDatabase::hasFamily(family))
            QFont::insertSubstitution(family, families.first());
    }
    return any;
}

QCoro::Task<bool> WebFontLoader::ensure(QString family) {
    const State now = state(family);
    if (now == State::Loaded) co_return true;
    if (now == State::Loading) co_return false;
    setState(family, State::Loading);

    // Cached by an earlier start: no network needed.
    const QDir folder(cacheFolder(family));
    QList<QByteArray> cached;
    for (const QString& name : folder.entryList({QStringLiteral("*.font")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly)) cached << file.readAll();
    }
    if (!cached.isEmpty() && registerFiles(family, cached)) {
        setState(family, State::Loaded);
        co_return true;
    }

    const QString base = SettingsStore::instance().getString(QString::fromLatin1(kCatalogueKey))
                             .value_or(QString::fromLatin1(kDefaultCatalogue));
    QUrl cssUrl(base);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("family"), family + QStringLiteral(":wght@") + QString::fromLatin1(kWeights));
    query.addQueryItem(QStringLiteral("display"), QStringLiteral("swap"));
    cssUrl.setQuery(query);
    HttpRequestOptions cssOptions;
    cssOptions.maxBodyBytes = kMaxCssBytes;
    const HttpResponse css = co_await httpRequest(HttpClientFactory::shared(), cssUrl, cssOptions);
    const QStringList urls = css.ok() ? fontUrls(css.body) : QStringList{};
    if (urls.isEmpty()) {
        qDebug().noquote() << QStringLiteral("[FontService] Web family %1 is unavailable (%2)")
                                  .arg(family, css.ok() ? QStringLiteral("no font files listed")
                                                        : (css.status ? QString::number(css.status) : css.errorString));
        setState(family, State::Unavailable);
        co_return false;
    }
    QList<QByteArray> files;
    for (const QString& url : urls) {
        HttpRequestOptions fontOptions;
        fontOptions.maxBodyBytes = kMaxFontBytes;
        fontOptions.timeoutMs = 20000;
        const HttpResponse font = co_await httpRequest(HttpClientFactory::shared(), QUrl(url), fontOptions);
        if (!font.ok() || font.body.isEmpty()) {
            qDebug().noquote() << QStringLiteral("[FontService] Web family %1: a font file failed (%2)")
                                      .arg(family, font.status ? QString::number(font.status) : font.errorString);
            setState(family, State::Unavailable);
            co_return false;
        }
        files << font.body;
    }
    if (!registerFiles(family, files)) {
        qDebug().noquote() << QStringLiteral("[FontService] Web family %1: the files hold no font").arg(family);
        setState(family, State::Unavailable);
        co_return false;
    }
    QDir().mkpath(folder.path());
    for (int i = 0; i < files.size(); ++i)
        writeFileAtomically(folder.filePath(QStringLiteral("%1.font").arg(i, 2, 10, QLatin1Char('0'))), files[i]);
    setState(family, State::Loaded);
    co_return true;
}

}  // namespace sorvane
