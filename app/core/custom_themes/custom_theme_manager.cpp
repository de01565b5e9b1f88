/*
 * Keeps the user's themes and the active one, applies a theme to the colour, background and font
 * services, and moves themes in and out of ZIP packages and JSON text. A successful import goes
 * through saveTheme, which gathers the assets in a folder named after the theme id, updates
 * m_userThemes and writes the list to the settings; init reads that list back and applies the
 * stored active theme. Because ids become folder names, isSafeThemeId is asked before a theme is
 * saved or its folder removed. Entry names and asset paths from a package pass through entryTarget
 * before they are used on disk.
 */
#include "core/custom_themes/custom_theme_manager.h"

#include "core/appearance/background_service.h"
#include "core/appearance/font_service.h"
#include "core/appearance/theme_service.h"
#include "core/file_picker/file_picker.h"
#include "core/localization/app_strings.h"
#include "core/platform/app_paths.h"
#include "core/platform/detached_task.h"
#include "core/platform/http_client.h"
#include "core/platform/settings_store.h"
#include "core/platform/web_address.h"

#include <QBuffer>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>

#include <memory>
#include <stdexcept>

namespace sorvane {

namespace {

QString key(const char* name) { return QString::fromLatin1(name); }

void log(const QString& line) { qDebug().noquote() << QStringLiteral("[CustomThemeManager] ") + line; }

// Turns a failed settings write into an exception, so the calling coroutine stops before the steps
// that rely on the stored value.
void storeOrThrow(bool ok, const char* name) {
    if (!ok) throw std::runtime_error(std::string("the settings file could not be written (") + name + ")");
}

// Colours are 0xAARRGGBB, as QColor::fromRgba reads them: 0xFF00E5FF is opaque with red 0, green
// 229 and blue 255. Fields without a parameter here keep the defaults of CustomThemeModel.
CustomThemeModel preset(const char* id, const char* name, quint32 primary, quint32 secondary, quint32 background,
                        const char* effect, int density, double speed, bool overlayAll, const char* visualizer) {
    CustomThemeModel theme;
    theme.id = QString::fromLatin1(id);
    theme.name = QString::fromUtf8(name);
    theme.primaryColor = primary;
    theme.secondaryColor = secondary;
    theme.backgroundColor = background;
    theme.particleEffect = QString::fromLatin1(effect);
    theme.particleDensity = density;
    theme.particleSpeed = speed;
    theme.particleOverlayAll = overlayAll;
    theme.visualizerStyle = QString::fromLatin1(visualizer);
    return theme;
}

bool hasText(const std::optional<QString>& path) { return path && !path->trimmed().isEmpty(); }

// The six asset paths of a theme, for the loops that treat each alike.
using AssetField = std::optional<QString> CustomThemeModel::*;
constexpr AssetField kAssetFields[] = {
    &CustomThemeModel::backgroundPath,      &CustomThemeModel::customCoverPath,
    &CustomThemeModel::visualizerImagePath, &CustomThemeModel::customParticleImagePath,
    &CustomThemeModel::cursorPath,          &CustomThemeModel::customFontPath,
};

// `path` names an existing file that lies, symbolic links followed, inside `folder`.
bool isFileInside(const QString& folder, const QString& path) {
    const QFileInfo file(path);
    if (!file.isFile()) return false;
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString target = file.canonicalFilePath();
    // The added slash keeps a sibling out: with root ".../custom_1", a file in ".../custom_12"
    // does not match. An empty root (the folder does not exist) has to fail by itself, since a
    // bare "/" would match every absolute Unix path.
    return !root.isEmpty() && target.startsWith(root + QLatin1Char('/'));
}

// An entry name as a path below the theme folder, or empty when it would land anywhere else: absolute
// names, drive letters, ".." steps (backslashes count as separators, as Windows tools write them).
QString entryTarget(const QString& folder, QString name) {
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QChar(0))) return {};
    if (name.size() >= 2 && name[1] == QLatin1Char(':')) return {};
    const QStringList steps = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (steps.isEmpty() || steps.contains(QStringLiteral(".."))) return {};
    // `folder` must already be in cleanPath form, as getThemesStorageDir returns it, because the
    // result is compared with it as text. "assets\bg.gif" becomes folder + "/assets/bg.gif"; a
    // name of "." collapses to the folder itself and fails the test below.
    const QString target = QDir::cleanPath(folder + QLatin1Char('/') + steps.join(QLatin1Char('/')));
    return target.startsWith(folder + QLatin1Char('/')) ? target : QString();
}

// The upper 16 bits of the external attributes carry the Unix mode; under the file type mask
// 0170000, the value 0120000 is a symbolic link.
bool isSymlinkEntry(const QuaZipFileInfo64& info) { return ((info.externalAttr >> 16) & 0170000u) == 0120000u; }

// Reads the current entry, failing past `limit` bytes (the declared size of a hostile entry may lie).
QByteArray readEntry(QuaZip& zip, qint64 limit) {
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("an entry of the archive cannot be read");
    QByteArray data;
    char chunk[64 * 1024];
    for (;;) {
        const qint64 n = file.read(chunk, sizeof chunk);
        if (n < 0) throw std::runtime_error("an entry of the archive is damaged");
        if (n == 0) break;
        // Tested before the append, so `data` does not grow past the limit; exactly `limit` bytes
        // still pass.
        if (data.size() + n > limit) throw std::runtime_error("the archive unpacks to more than the package limit");
        data.append(chunk, n);
    }
    file.close();
    // The checksum of an entry is settled when it is closed after a full read, so this test has to
    // follow close().
    if (file.getZipError() != 0) throw std::runtime_error("an entry of the archive is damaged");
    return data;
}

void writeFile(const QString& path, const QByteArray& data) {
    QFile::remove(path);  // an earlier file, or a link someone left there, is replaced rather than written through
    QFile file(path);
    // A write of fewer bytes than given counts as a failure too, so a full disk is not taken for
    // success.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        throw std::runtime_error(("cannot write " + path).toStdString());
}

QString pickTitle() {
    return AppStrings::isEn() ? QStringLiteral("Choose a theme file (.sorvth, .zip, .json)")
                              : QStringLiteral("Выберите файл темы (.sorvth, .zip, .json)");
}

// Ties an asset field to its place in a package. `entry` has no extension: export adds the one of
// the real file, or defaultExtension when that file has none.
struct Slot {
    AssetField field;
    const char* entry;
    const char* defaultExtension;
    const char* bundledLabel;
    const char* missingLabel;  // no warning when null
};
constexpr Slot kPackageSlots[] = {
    {&CustomThemeModel::backgroundPath, "assets/background", ".gif", "background", "Background"},
    {&CustomThemeModel::cursorPath, "assets/cursor", ".cur", "cursor", "Cursor"},
    {&CustomThemeModel::customCoverPath, "assets/cover", ".png", "cover", "Cover"},
    {&CustomThemeModel::visualizerImagePath, "assets/visualizer_image", ".png", "visualizer image", "Visualizer image"},
    {&CustomThemeModel::customParticleImagePath, "assets/particle", ".png", "particle image", nullptr},
    {&CustomThemeModel::customFontPath, "assets/font", ".ttf", "custom font", nullptr},
};

// A fixed entry time keeps a package the same bytes whenever it is made from the same theme.
const QDateTime& entryTime() {
    // 1980 is the first year a ZIP entry's date field can express.
    static const QDateTime time(QDate(1980, 1, 1), QTime(0, 0));
    return time;
}

std::unique_ptr<CustomThemeManager>& globalManager() {
    static std::unique_ptr<CustomThemeManager> manager;
    return manager;
}

}  // namespace

// The order matters: the first preset is the fallback that init applies for an unknown active id
// and deleteTheme applies when the active theme goes, so the list must not be empty.
CustomThemeManager::CustomThemeManager() {
    m_presets = {
        preset("preset_oled_pure", "OLED Pure", 0xFFF2F2F2, 0xFFB0B0B0, 0xFF000000, "none", 80, 1.0, false, "bars"),
        preset("preset_midnight_rain", "Midnight Rain", 0xFF00E5FF, 0xFF2979FF, 0xFF070B14, "rain", 110, 1.2, true,
               "wave"),
        preset("preset_nordic_snow", "Nordic Snow", 0xFF00F5D4, 0xFF7B2CBF, 0xFF080D18, "snow", 90, 0.9, true,
               "mirror"),
        preset("preset_cyber_matrix", "Cyber Matrix", 0xFF00FF66, 0xFF00CC44, 0xFF040A06, "matrix", 80, 1.1, true,
               "bars"),
        preset("preset_starlight_lofi", "Starlight Lo-fi", 0xFFFFB703, 0xFFFB8500, 0xFF0E0C16, "stars", 60, 0.8, true,
               "radial"),
    };
}

CustomThemeManager& CustomThemeManager::instance() {
    auto& manager = globalManager();
    if (!manager) manager.reset(new CustomThemeManager());
    return *manager;
}

// Empties the one manager in place instead of destroying it, so references from instance() stay
// valid. The presets remain, and with m_http null downloads use the shared client again.
void CustomThemeManager::resetInstance() {
    CustomThemeManager& m = instance();
    m.m_userThemes.clear();
    m.m_active.reset();
    m.m_http = nullptr;
}

// Accepts an id that can serve as a single folder name. "." and ".." contain no forbidden
// character and need their own test, since they would name the storage folder or its parent.
// Blanks at either end are refused rather than trimmed, so the id and the folder name stay
// identical. persistAssetForTheme uses the same test for downloaded file names.
bool CustomThemeManager::isSafeThemeId(const QString& id) {
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f\\x7f]"));
    return !id.isEmpty() && id.size() <= 128 && id != QLatin1String(".") && id != QLatin1String("..")
        && id.trimmed() == id && !unsafe.match(id).hasMatch();
}

// Replaces each character that Windows forbids in file names: "Rain: night" gives "Rain_
// night.sorvth", and a blank name gives "theme.sorvth".
QString suggestedPackageName(const QString& themeName) {
    QString name = themeName.trimmed();
    for (QChar& c : name)
        if (QStringLiteral("\\/:*?\"<>|").contains(c)) c = QLatin1Char('_');
    if (name.isEmpty()) name = QStringLiteral("theme");
    return name + QStringLiteral(".sorvth");
}

// The comparison ignores case, so "A.ZIP" stays as chosen. Another extension is kept and extended:
// "a.json" becomes "a.json.sorvth".
QString packagePathFor(const QString& chosen) {
    const QString lower = chosen.toLower();
    if (lower.endsWith(QLatin1String(".sorvth")) || lower.endsWith(QLatin1String(".zip"))) return chosen;
    return chosen + QStringLiteral(".sorvth");
}

// Creates the folder on each call, so callers can build paths below it right away. The application
// support folder serves when no documents folder is known.
QString CustomThemeManager::getThemesStorageDir() {
    QString base = AppPaths::documents();
    if (base.isEmpty()) base = AppPaths::applicationSupport();
    const QString folder = QDir::cleanPath(base + QLatin1Char('/') + QLatin1String(kFolderName));
    QDir().mkpath(folder);
    return folder;
}

// Starts from the current time and counts up until neither a theme in the list nor anything on
// disk has the name. If prefix + 1000 is taken, the result is prefix + 1001. Looking on disk as
// well keeps a new theme out of a folder left behind by an earlier one.
QString CustomThemeManager::freshId(const QString& prefix) const {
    const QString root = getThemesStorageDir();
    for (qint64 ms = QDateTime::currentMSecsSinceEpoch();; ++ms) {
        const QString id = prefix + QString::number(ms);
        const bool taken = std::any_of(m_userThemes.begin(), m_userThemes.end(),
                                       [&](const CustomThemeModel& t) { return t.id == id; });
        if (!taken && !QFileInfo::exists(root + QLatin1Char('/') + id)) return id;
    }
}

// Entries that cannot be decoded or have an unusable id are left out of the list while the rest
// still load. Healed paths are held in memory and not written back here.
QCoro::Task<> CustomThemeManager::init() {
    std::optional<CustomThemeModel> chosen;
    try {
        const SettingsStore& settings = SettingsStore::instance();
        const QStringList stored =
            settings.getStringList(settings.keyWithLegacyFallback(key(kListKey))).value_or(QStringList());
        QList<CustomThemeModel> themes;
        for (const QString& text : stored) {
            auto theme = CustomThemeModel::decodeJson(text.toUtf8());
            if (!theme) continue;
            if (!isSafeThemeId(theme->id)) {
                log(QStringLiteral("Skipped a stored theme whose id is not a folder name: ") + theme->id);
                continue;
            }
            themes.append(autoHealThemePaths(*theme));
        }
        m_userThemes = themes;
        const auto activeId = settings.getString(settings.keyWithLegacyFallback(key(kActiveIdKey)));
        if (activeId) {
            const QList<CustomThemeModel> all = allThemes();
            const auto found = std::find_if(all.begin(), all.end(), [&](const auto& t) { return t.id == *activeId; });
            // An active id that matches no theme falls back to the first preset, and applying it
            // also stores its id in place of the unknown one. With no stored id at all, nothing is
            // applied.
            chosen = found != all.end() ? *found : m_presets.first();
        }
    } catch (const std::exception& error) {
        log(QStringLiteral("init error: ") + QString::fromUtf8(error.what()));
    }
    // Runs after the try block, so an exception from applying the theme reaches the caller instead
    // of being logged as a loading error.
    if (chosen) co_await applyTheme(*chosen);
    Q_EMIT changed();
}

// Repairs paths that went stale, for instance after the documents folder moved: a missing
// "/old/place/bg.gif" becomes "bg.gif" in the theme's present folder if that file exists.
// Otherwise the old path stays as it was. Existing files and anything starting with "http" are
// left alone.
CustomThemeModel CustomThemeManager::autoHealThemePaths(const CustomThemeModel& theme) const {
    CustomThemeModel healed = theme;
    const QString folder = getThemesStorageDir() + QLatin1Char('/') + theme.id;
    for (AssetField field : kAssetFields) {
        const std::optional<QString>& path = theme.*field;
        if (!path || path->isEmpty() || path->startsWith(QLatin1String("http")) || QFileInfo(*path).isFile()) continue;
        const QString moved = folder + QLatin1Char('/') + QFileInfo(*path).fileName();
        if (!QFileInfo(*path).fileName().isEmpty() && QFileInfo(moved).isFile()) healed.*field = moved;
    }
    return healed;
}

// The theme is taken by value because the coroutine is suspended many times, and a reference into
// m_userThemes or m_active could be left dangling meanwhile.
QCoro::Task<> CustomThemeManager::applyTheme(CustomThemeModel theme) {
    m_active = theme;
    Q_EMIT changed();
    // Stored before any service is touched: if the settings cannot be written, this throws with
    // m_active already changed but colours, background and font as they were.
    storeOrThrow(SettingsStore::instance().setString(key(kActiveIdKey), theme.id), kActiveIdKey);

    // Started but not awaited, so the steps below do not wait for it to finish.
    startLogged(ThemeService::instance().setTheme(QStringLiteral("custom"), QColor::fromRgba(theme.primaryColor)),
                QStringLiteral("[CustomThemeManager] "), "setTheme");
    ThemeService& colours = ThemeService::instance();
    co_await colours.setCustomButtonColor(theme.buttonColor ? std::optional<QColor>(QColor::fromRgba(*theme.buttonColor))
                                                            : std::nullopt);

    BackgroundService& bg = BackgroundService::instance();
    co_await bg.setMode(theme.backgroundMode);
    co_await bg.setCustomImagePath(theme.backgroundPath);
    co_await bg.setBackgroundSpeed(theme.backgroundSpeed);
    co_await bg.setBlurSigma(theme.backgroundBlur);
    co_await bg.setDimOpacity(theme.backgroundDim);
    co_await bg.setBackgroundOpacity(theme.backgroundOpacity);
    co_await bg.setParticleEffect(theme.particleEffect);
    co_await bg.setParticleDensity(theme.particleDensity);
    co_await bg.setParticleSpeed(theme.particleSpeed);
    co_await bg.setParticleOverlayAll(theme.particleOverlayAll);
    co_await bg.setCursor(theme.cursorPath, theme.cursorHotspotX, theme.cursorHotspotY, theme.cursorSize);
    co_await bg.setCustomCover(theme.customCoverPath, theme.customCoverSpeed, theme.customCoverOverrideAll);
    co_await bg.setVisualizerStyle(theme.visualizerStyle);
    co_await bg.setVisualizerImage(theme.visualizerImagePath, theme.visualizerImagePulse);
    if (theme.customParticleImagePath && !theme.customParticleImagePath->isEmpty()) {
        co_await bg.setCustomParticleImagePath(theme.customParticleImagePath);
        co_await bg.setCustomParticleSize(theme.customParticleSize);
        co_await bg.setCustomParticleType(theme.customParticleType);
    } else {
        // Without a particle image just the path is reset; the particle size and type set earlier
        // are not touched.
        co_await bg.setCustomParticleImagePath(std::nullopt);
    }

    FontService& fonts = FontService::instance();
    if (theme.customFontPath && !theme.customFontPath->isEmpty()) {
        co_await fonts.loadCustomFontFile(*theme.customFontPath, theme.customFontScope, std::nullopt, true);
    } else {
        // Only a font an earlier theme brought goes; the user's own font and font choice stay.
        co_await fonts.releaseThemeFont();
    }
}

// Returns false for an unusable id and throws if the folder or the settings cannot be written. An
// asset that cannot be copied or downloaded does not stop the save: its original path is kept.
QCoro::Task<bool> CustomThemeManager::saveTheme(CustomThemeModel theme) {
    if (!isSafeThemeId(theme.id)) {
        log(QStringLiteral("Refused a theme whose id is not a folder name: ") + theme.id);
        co_return false;
    }
    const QString folder = getThemesStorageDir() + QLatin1Char('/') + theme.id;
    if (!QDir().mkpath(folder)) throw std::runtime_error(("cannot create " + folder).toStdString());

    CustomThemeModel saved = theme;
    for (AssetField field : kAssetFields) {
        const std::optional<QString> kept = co_await persistAssetForTheme(theme.*field, folder);
        // No value means the field was unset or blank, and then the theme's own value stands.
        if (kept) saved.*field = kept;
    }

    // Searched after the asset loop on purpose: while a download is awaited the list may change,
    // and an iterator found earlier might no longer be valid. A theme with the same id is replaced
    // in its place; a new one goes to the end.
    const auto same = std::find_if(m_userThemes.begin(), m_userThemes.end(), [&](const auto& t) { return t.id == saved.id; });
    if (same != m_userThemes.end()) *same = saved;
    else m_userThemes.append(saved);
    co_await persistUserThemes();
    // Refreshes the manager's copy of the active theme after the list is stored. The services are
    // not told: showing the new values takes a call of applyTheme.
    if (m_active && m_active->id == saved.id) m_active = saved;
    Q_EMIT changed();
    co_return true;
}

// Rewrites the whole list, one JSON text per theme. When the write fails it throws before
// changed() is emitted, while m_userThemes keeps the change that was made.
QCoro::Task<> CustomThemeManager::persistUserThemes() {
    QStringList texts;
    for (const CustomThemeModel& theme : m_userThemes) texts.append(QString::fromUtf8(theme.encodeJson()));
    storeOrThrow(SettingsStore::instance().setStringList(key(kListKey), texts), kListKey);
    Q_EMIT changed();
    co_return;
}

// Returns the path the theme should store: the file inside themeFolder when there is one, the
// given path when copying or downloading failed, or no value when nothing was given. Failures are
// handled here so that one lost asset does not cost the user the theme.
QCoro::Task<std::optional<QString>> CustomThemeManager::persistAssetForTheme(std::optional<QString> given,
                                                                            QString themeFolder) {
    if (!given || given->trimmed().isEmpty()) co_return std::nullopt;
    const QString path = given->trimmed();
    QDir().mkpath(themeFolder);

    if (isWebAddress(path)) {
        const QUrl url(path);
        // The address's own file name only when it is a plain one; anything else gets a name of ours.
        QString name = url.fileName(QUrl::FullyDecoded);
        // The name is judged after percent-decoding: "a%2Fb.png" has become "a/b.png" here and is
        // refused for its slash. A name without a dot, or starting with one, is replaced too.
        if (name.isEmpty() || !name.contains(QLatin1Char('.')) || name.startsWith(QLatin1Char('.'))
            || !isSafeThemeId(name))
            name = QStringLiteral("asset_%1.png").arg(QDateTime::currentMSecsSinceEpoch());
        const QString target = themeFolder + QLatin1Char('/') + name;
        // A file of this name with content is reused, so saving again makes no new request; an
        // empty one is fetched again.
        if (QFileInfo(target).isFile() && QFileInfo(target).size() > 0) co_return target;
        try {
            HttpRequestOptions options;
            options.timeoutMs = kAssetDownloadTimeoutMs;
            options.maxBodyBytes = kMaxAssetBytes;
            QNetworkAccessManager* client = m_http ? m_http : HttpClientFactory::shared();
            const HttpResponse response = co_await httpRequest(client, url, options);
            // Any status but 200 keeps the web address in the theme, and only status 0, no
            // response, is logged. An oversized body is let through to the throw below, so that it
            // is logged as well.
            if (response.status != 200 && !response.tooLarge) {
                if (response.status == 0)
                    log(QStringLiteral("Failed to download remote asset %1: %2").arg(path, response.errorString));
                co_return path;
            }
            if (response.tooLarge) throw std::runtime_error("larger than the asset limit");
            // QSaveFile puts the finished file in place at commit(). A half-written file under the
            // target name would be taken for a complete download by the size test above on the
            // next save.
            QSaveFile file(target);
            if (!file.open(QIODevice::WriteOnly) || file.write(response.body) != response.body.size() || !file.commit())
                throw std::runtime_error(("cannot write " + target).toStdString());
            co_return target;
        } catch (const std::exception& error) {
            log(QStringLiteral("Failed to download remote asset %1: %2").arg(path, QString::fromUtf8(error.what())));
            co_return path;
        }
    }

    const QFileInfo source(path);
    // The second test protects the file itself: for an asset already in the folder, source and
    // target can be the same file, and the remove below would delete it before the copy.
    if (!source.isFile() || isFileInside(themeFolder, path)) co_return path;
    const QString target = themeFolder + QLatin1Char('/') + source.fileName();
    try {
        // QFile::copy does not overwrite, so an earlier file of the same name has to go first.
        QFile::remove(target);
        if (!QFile::copy(path, target)) throw std::runtime_error(("cannot copy " + path + " to " + target).toStdString());
        co_return target;
    } catch (const std::exception& error) {
        log(QStringLiteral("Asset copy warning: ") + QString::fromUtf8(error.what()));
        co_return path;
    }
}

// Finds the file behind a stored path, which may be a file URL, percent-encoded, or relative to
// the themes folder. The first candidate that is a file wins, and no value means none is.
std::optional<QString> CustomThemeManager::resolveAssetFileOnDisk(const QString& given) {
    QString path = given.trimmed();
    if (path.isEmpty()) return std::nullopt;
    if (path.startsWith(QLatin1String("file://"))) {
        const QUrl url(path);
        // If the URL does not parse as a local file, the 7 characters of the scheme prefix are cut
        // off and the rest is tried as a plain path.
        path = url.isValid() && url.isLocalFile() ? url.toLocalFile() : path.replace(path.indexOf(QLatin1String("file://")), 7, QString());
    }
    QStringList attempts;
    const QString decoded = QUrl::fromPercentEncoding(path.toUtf8());
    // "my%20bg.gif" is tried as "my bg.gif" before the literal name. Where a percent sign was not
    // an encoding, as in "100%ff.gif", the decoded byte is not valid UTF-8 and shows up as U+FFFD,
    // so that candidate is dropped.
    if (!decoded.contains(QChar(0xFFFD))) attempts.append(decoded);
    attempts.append(path);
    // filePath returns an absolute path unchanged, so this candidate adds something for relative
    // paths alone.
    attempts.append(QDir(getThemesStorageDir()).filePath(path));
    for (const QString& attempt : attempts)
        if (QFileInfo(attempt).isFile()) return attempt;
    return std::nullopt;
}

QCoro::Task<> CustomThemeManager::deleteTheme(QString id) {
    m_userThemes.removeIf([&](const CustomThemeModel& t) { return t.id == id; });
    // Stored before the folder is removed: if the settings cannot be written, this throws and the
    // files are still there for the theme that remains in the settings.
    co_await persistUserThemes();
    // Only a plain folder name is ever removed: an id from outside must not reach another folder.
    if (isSafeThemeId(id)) {
        QDir folder(getThemesStorageDir() + QLatin1Char('/') + id);
        if (folder.exists()) folder.removeRecursively();
    } else {
        log(QStringLiteral("Kept the folders of a theme whose id is not a folder name: ") + id);
    }
    // applyTheme emits changed() itself and stores the preset's id, so the settings do not go on
    // naming the deleted theme.
    if (m_active && m_active->id == id) co_await applyTheme(m_presets.first());
    else Q_EMIT changed();
}

// Collects all entries in memory first, then writes the archive in one go. A file that exists but
// cannot be opened, or an archive error, throws; an asset with no file on disk is left out.
QByteArray CustomThemeManager::exportThemeToSorvthBytes(const CustomThemeModel& theme) const {
    auto shown = [](const std::optional<QString>& p) { return p.value_or(QStringLiteral("null")); };
    log(QStringLiteral("exportThemeToSorvthBytes for \"%1\":").arg(theme.name));
    qDebug().noquote() << QStringLiteral("  bgPath: ") + shown(theme.backgroundPath);
    qDebug().noquote() << QStringLiteral("  cursorPath: ") + shown(theme.cursorPath);
    qDebug().noquote() << QStringLiteral("  coverPath: ") + shown(theme.customCoverPath);

    QList<QPair<QString, QByteArray>> entries;
    // A copy whose asset paths are rewritten to entry names; the caller's theme stays as it is.
    CustomThemeModel packed = theme;
    for (const Slot& slot : kPackageSlots) {
        const std::optional<QString>& path = theme.*slot.field;
        if (!hasText(path)) continue;
        const auto file = resolveAssetFileOnDisk(*path);
        if (!file) {
            if (slot.missingLabel)
                log(QStringLiteral("WARNING: %1 file not found on disk: \"%2\"").arg(QLatin1String(slot.missingLabel), *path));
            // The path stays in `packed` as written. A web address therefore travels as text,
            // which an import accepts, while a local path is dropped there unless it leads to a
            // file in the package.
            continue;
        }
        QFile source(*file);
        if (!source.open(QIODevice::ReadOnly)) throw std::runtime_error(("cannot read " + *file).toStdString());
        const QByteArray data = source.readAll();
        // The extension as the packed file's path writes it; a file without one gets the slot's.
        const QString suffix = QFileInfo(*file).suffix();
        // The suffix is what follows the last dot, with its case kept: "Night.Sky.GIF" is packed
        // as "assets/background.GIF" when it is the background.
        const QString entry = QLatin1String(slot.entry)
            + (suffix.isEmpty() ? QLatin1String(slot.defaultExtension) : QLatin1Char('.') + suffix);
        entries.append({entry, data});
        packed.*slot.field = entry;
        log(QStringLiteral("Bundled %1: %2 -> %3 (%4 bytes)")
                .arg(QLatin1String(slot.bundledLabel), *file, entry)
                .arg(data.size()));
    }
    // Added last, because its paths are final only after the loop has rewritten them.
    entries.append({QStringLiteral("theme.json"), packed.encodeJson()});

    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        QuaZip zip(&buffer);
        // Set before the entries are added, so that their names are written as UTF-8.
        zip.setUtf8Enabled(true);
        if (!zip.open(QuaZip::mdCreate)) throw std::runtime_error("cannot create the archive");
        for (const auto& [name, data] : entries) {
            QuaZipNewInfo info(name);
            info.dateTime = entryTime();
            // Unix permissions 0644, placed in the upper 16 bits where isSymlinkEntry also reads
            // the mode.
            info.externalAttr = 0644u << 16;
            QuaZipFile file(&zip);
            if (!file.open(QIODevice::WriteOnly, info) || file.write(data) != data.size())
                throw std::runtime_error("cannot write the archive");
            file.close();
        }
        zip.close();
        // close() writes the archive's central directory, so an error can still turn up there and
        // is tested afterwards.
        if (zip.getZipError() != 0) throw std::runtime_error("cannot write the archive");
    }
    log(QStringLiteral("Created ZIP archive with %1 files (total %2 bytes)").arg(entries.size()).arg(bytes.size()));
    return bytes;
}

// Unpacks a package into the theme's folder and saves the theme it describes. Exceptions derived
// from std::exception are logged and become an empty result, so a caller learns that the import
// failed but not why. With targetThemeId the package goes into that theme; without it, a new id is
// made.
QCoro::Task<std::optional<CustomThemeModel>> CustomThemeManager::importThemeFromSorvthBytes(
    QByteArray bytes, QString fallbackName, std::optional<QString> targetThemeId) {
    std::optional<CustomThemeModel> result;
    try {
        QBuffer buffer(&bytes);
        QuaZip zip(&buffer);
        if (!zip.open(QuaZip::mdUnzip)) throw std::runtime_error("not a ZIP archive");
        const QList<QuaZipFileInfo64> infos = zip.getFileInfoList64();
        if (zip.getZipError() != 0) throw std::runtime_error("the archive's directory is damaged");
        if (infos.size() > kMaxPackageEntries)
            throw std::runtime_error("the archive holds more entries than a theme package may");
        qint64 declared = 0;
        for (const QuaZipFileInfo64& info : infos) declared += qint64(info.uncompressedSize);
        // Refuses early on the declared sizes, before anything is written. They need not be true,
        // so readEntry counts the real bytes again while unpacking.
        if (declared > kMaxUnpackedBytes) throw std::runtime_error("the archive unpacks to more than the package limit");

        auto findEntry = [&](auto matches) -> QString {
            // Names are compared in lower case, but the name is returned as the archive spells it,
            // which is what setCurrentFile is given.
            for (const QuaZipFileInfo64& info : infos)
                if (!info.name.endsWith(QLatin1Char('/')) && matches(info.name.toLower())) return info.name;
            return {};
        };
        // A theme.json in any folder of the archive is preferred; failing that, the first entry
        // ending in ".json" is taken. Without either, the result is empty.
        QString jsonEntry = findEntry([](const QString& n) { return QFileInfo(n).fileName() == u"theme.json"; });
        if (jsonEntry.isEmpty()) jsonEntry = findEntry([](const QString& n) { return n.endsWith(u".json"); });
        if (jsonEntry.isEmpty()) co_return std::nullopt;
        if (!zip.setCurrentFile(jsonEntry)) throw std::runtime_error("the theme entry cannot be read");
        const auto read = CustomThemeModel::decodeJson(readEntry(zip, kMaxUnpackedBytes));
        if (!read) co_return std::nullopt;

        const QString id = targetThemeId && !targetThemeId->trimmed().isEmpty() ? targetThemeId->trimmed()
                                                                                : freshId(QStringLiteral("custom_"));
        if (!isSafeThemeId(id)) {
            log(QStringLiteral("Refused a theme package for an id that is not a folder name: ") + id);
            co_return std::nullopt;
        }
        const QString folder = getThemesStorageDir() + QLatin1Char('/') + id;
        // Remembered before the folder is made, so that a failed import removes a folder it
        // created itself but not that of an existing theme.
        const bool newFolder = !QFileInfo::exists(folder);
        if (!QDir().mkpath(folder)) throw std::runtime_error(("cannot create " + folder).toStdString());
        try {
            qint64 unpacked = 0;
            // Goes back to the first entry, since reading the theme text moved the position.
            for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
                QuaZipFileInfo64 info;
                if (!zip.getCurrentFileInfo(&info)) throw std::runtime_error("an entry of the archive cannot be read");
                if (info.name.endsWith(QLatin1Char('/'))) continue;
                const QString target = entryTarget(folder, info.name);
                if (target.isEmpty() || isSymlinkEntry(info)) {
                    log(QStringLiteral("Skipped package entry outside the theme folder: ") + info.name);
                    continue;
                }
                // One budget covers all entries: with a limit of 100 and 70 bytes already
                // unpacked, the next entry may bring at most 30.
                const QByteArray data = readEntry(zip, kMaxUnpackedBytes - unpacked);
                unpacked += data.size();
                const QString parent = QFileInfo(target).path();
                // A folder on the way that already leads elsewhere (a link) is not written through.
                if (!QDir().mkpath(parent) || !QFileInfo(parent).canonicalFilePath().startsWith(
                                                  QFileInfo(folder).canonicalFilePath())) {
                    log(QStringLiteral("Skipped package entry outside the theme folder: ") + info.name);
                    continue;
                }
                if (QFileInfo(target).isDir()) continue;
                writeFile(target, data);
            }
            // The loop ends both after the last entry and on an error; the error code tells the
            // two apart.
            if (zip.getZipError() != 0) throw std::runtime_error("the archive is damaged");
        } catch (...) {
            if (newFolder) QDir(folder).removeRecursively();
            // Passed on to the outer handler, which logs it and returns the empty result.
            throw;
        }

        // Asset paths stay inside the package's folder or are web addresses; a path to anywhere else
        // (a file of the user's that the package names) is dropped, so it is never copied or exported.
        CustomThemeModel theme = *read;
        for (AssetField field : kAssetFields) {
            std::optional<QString>& path = theme.*field;
            if (!path || path->isEmpty() || isWebAddress(*path)) continue;
            // Paths in a package are relative to its root: "assets/cover.png" becomes that file
            // below the theme folder. An absolute path is refused by entryTarget, and a relative
            // one is kept only if the file was really unpacked or was there before.
            const QString joined = entryTarget(folder, *path);
            if (!joined.isEmpty() && isFileInside(folder, joined)) {
                path = joined;
            } else {
                log(QStringLiteral("Dropped asset path outside the theme folder: ") + *path);
                path.reset();
            }
        }
        // The id inside the package is ignored, so a package cannot replace another theme by
        // carrying its id.
        theme.id = id;
        if (theme.name.trimmed().isEmpty()) theme.name = fallbackName;
        // The local assets already lie in the theme folder, so saving leaves them in place; web
        // addresses are downloaded at this point.
        if (!co_await saveTheme(theme)) co_return std::nullopt;
        // Read back from the list because saveTheme may have changed asset paths, for instance
        // from a web address to the downloaded file, and `theme` still has the old ones.
        const auto saved = std::find_if(m_userThemes.begin(), m_userThemes.end(), [&](const auto& t) { return t.id == id; });
        result = saved != m_userThemes.end() ? *saved : theme;
    } catch (const std::exception& error) {
        log(QStringLiteral("importThemeFromSorvthBytes error: ") + QString::fromUtf8(error.what()));
        co_return std::nullopt;
    }
    co_return result;
}

// A missing file gives an empty result, while an unreadable or oversized one throws. The size is
// tested before reading, so a huge file is not loaded first.
QCoro::Task<std::optional<CustomThemeModel>> CustomThemeManager::importThemeFromSorvth(QString path) {
    QFile file(path);
    if (!file.exists()) co_return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(("cannot read " + path).toStdString());
    if (file.size() > kMaxUnpackedBytes) throw std::runtime_error(("too large for a theme package: " + path).toStdString());
    const QByteArray bytes = file.readAll();
    // The fallback name is the file name without its last extension: "my.rain.sorvth" gives
    // "my.rain".
    co_return co_await importThemeFromSorvthBytes(bytes, QFileInfo(path).completeBaseName());
}

QCoro::Task<std::optional<CustomThemeModel>> CustomThemeManager::importThemeFromJson(QByteArray text) {
    const auto read = CustomThemeModel::decodeJson(text);
    if (!read) co_return std::nullopt;
    CustomThemeModel theme = *read;
    // A fresh id replaces the one in the text, so importing the same text twice makes two themes
    // and overwrites none.
    theme.id = freshId(QStringLiteral("imported_"));
    // A lone theme text brings no files: its local paths name files of whoever wrote it, or of this
    // user, and neither belongs in the theme. Web addresses are fetched when it is saved.
    for (AssetField field : kAssetFields) {
        std::optional<QString>& path = theme.*field;
        if (!path || path->isEmpty() || isWebAddress(path->trimmed())) continue;
        log(QStringLiteral("Dropped asset path outside the theme folder: ") + *path);
        path.reset();
    }
    if (!co_await saveTheme(theme)) co_return std::nullopt;
    const auto saved = std::find_if(m_userThemes.begin(), m_userThemes.end(), [&](const auto& t) { return t.id == theme.id; });
    co_return saved != m_userThemes.end() ? *saved : theme;
}

// The extension decides how the file is read. For a known one, errors in opening or size reach the
// caller as exceptions; for any other, the file is tried as a package and then as JSON, and two
// failures give an empty result.
QCoro::Task<std::optional<CustomThemeModel>> CustomThemeManager::importThemeFromFile(QString path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    auto readText = [&]() {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(("cannot read " + path).toStdString());
        if (file.size() > kMaxAssetBytes) throw std::runtime_error(("too large for a theme: " + path).toStdString());
        return file.readAll();
    };
    if (suffix == u"sorvth" || suffix == u"zip") co_return co_await importThemeFromSorvth(path);
    if (suffix == u"json") co_return co_await importThemeFromJson(readText());
    try {
        // A failure here just means the file may be JSON. The second attempt has its own try block
        // because co_await is not allowed inside a catch handler.
        if (auto theme = co_await importThemeFromSorvth(path)) co_return theme;
    } catch (const std::exception&) {
    }
    try {
        co_return co_await importThemeFromJson(readText());
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<CustomThemeModel>> CustomThemeManager::pickAndImportTheme() {
    const QList<FilePicker::Filter> filters{
        {AppStrings::isEn() ? QStringLiteral("Themes") : QStringLiteral("Темы"),
         {QStringLiteral("*.sorvth"), QStringLiteral("*.zip"), QStringLiteral("*.json")}},
    };
    const QStringList paths = co_await FilePicker::instance().pickFiles(pickTitle(), filters, false);
    // An empty list, as when nothing was chosen, gives the same empty result as a file that holds
    // no theme.
    if (paths.isEmpty() || paths.first().isEmpty()) co_return std::nullopt;
    co_return co_await importThemeFromFile(paths.first());
}

}  // namespace sorvane
