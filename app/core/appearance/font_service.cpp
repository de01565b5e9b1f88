/*
 * Decides which font family the interface, the lyrics and monospaced text are drawn in, and makes
 * that family available to Qt. A choice is an option id plus, optionally, a custom font file whose
 * scope says which texts it covers; the family methods combine the two whenever they are asked.
 * Bundled families are registered from files on first use, web families come through
 * WebFontLoader, and the changed signal passes a switch on to the shell. init restores the stored
 * choice. Setters update memory, notify, and write to SettingsStore last.
 */
#include "font_service.h"

#include "shipped_font_files.h"

#include "core/appearance/web_font_loader.h"
#include "core/file_picker/file_picker.h"
#include "core/platform/settings_store.h"
#include "core/theme/app_theme.h"
#include "core/appearance/shell_appearance.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace sorvane {
namespace {

std::unique_ptr<FontService>& globalService() {
    static std::unique_ptr<FontService> service;
    return service;
}

QString key(const char* name) { return QString::fromLatin1(name); }

// Turns a failed write into an exception that names the key. The callers have already changed
// memory and notified by then, so the new value stays in use for this run even though it was not
// saved.
void storeOrThrow(bool ok, const char* name) {
    if (!ok) throw std::runtime_error(std::string("the settings file could not be written (") + name + ")");
}

}  // namespace

namespace {

// Each shipped file belongs to the family its name starts with. A registered font stays in memory for
// the life of the process, so a family is registered only once something draws in it.
struct ShippedFamily {
    const char* family;
    // The hyphen belongs to the prefix: "Inter-" takes Inter-Bold.ttf but would not take
    // InterTight-Bold.ttf.
    const char* filePrefix;
};
constexpr ShippedFamily kShippedFamilies[] = {
    {"Inter", "Inter-"}, {"Roboto", "Roboto-"}, {"Manrope", "Manrope-"}, {"Sora", "Sora-"}, {"JetBrains Mono", "JetBrainsMono-"},
};

QStringList shippedFiles(const char* prefix) {
    QStringList files = FontService::shippedFontFiles();
    files.removeIf([start = QLatin1String(prefix)](const QString& file) { return !file.startsWith(start); });
    return files;
}

}  // namespace

QString FontService::shippedFontFolder() {
    // Beside the program (bin/ and share/ side by side), else where the build put them.
    static const QString folder = [] {
        // With the program in /opt/app/bin this is /opt/app/share/sorvane/fonts once the ".." is
        // resolved. The choice is made on the first call and kept, so the application object has
        // to exist by then.
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/sorvane/fonts");
        return QFileInfo(beside).isDir() ? QFileInfo(beside).canonicalFilePath() : QString::fromUtf8(kShippedFontBuildFolder);
    }();
    return folder;
}

QStringList FontService::shippedFontFiles() {
    QStringList files;
    for (const char* name : kShippedFontFiles) files << QLatin1String(name);
    files.sort();
    return files;
}

QStringList FontService::registerBundledFonts() {
    static QStringList families;
    static bool done = false;
    // Without a GUI application nothing is registered and done stays false, so a later call can
    // still do the work. After that one full run, further calls just return the list.
    if (done || !qGuiApp) return families;
    done = true;
    for (const ShippedFamily& shipped : kShippedFamilies)
        if (!shippedFiles(shipped.filePrefix).isEmpty()) families << QString::fromLatin1(shipped.family);
    // Adwaita Sans grew out of Inter; where the desktop has no Adwaita Sans, the bundled Inter draws it.
    const QString adwaita = QString::fromLatin1(kDefaultFamily);
    // An alias is added only after Inter has really been registered. Apart from this case the
    // shipped families are merely listed here; their files are registered by loadBundledFamily
    // when a family is chosen.
    if (!QFontDatabase::hasFamily(adwaita) && loadBundledFamily(QStringLiteral("Inter")))
        QFont::insertSubstitution(adwaita, QStringLiteral("Inter"));
    return families;
}

bool FontService::loadBundledFamily(const QString& family) {
    static QStringList loaded;
    if (!qGuiApp) return false;
    // Only successes are remembered: a second call for a loaded family does not register its files
    // again, while a family whose files all failed is tried anew.
    if (loaded.contains(family)) return true;
    for (const ShippedFamily& shipped : kShippedFamilies) {
        if (family != QLatin1String(shipped.family)) continue;
        bool any = false;
        for (const QString& name : shippedFiles(shipped.filePrefix)) {
            // By path, so that FreeType maps the file rather than the toolkit reading a copy of it.
            if (QFontDatabase::addApplicationFont(shippedFontFolder() + QLatin1Char('/') + name) >= 0)
                any = true;
            else
                qDebug().noquote() << "[FontService] Bundled font " + name + " could not be loaded";
        }
        // One usable file is enough for the family to count as loaded; a weight that failed is
        // logged and left out.
        if (any) loaded << family;
        return any;
    }
    return false;
}

void FontService::loadCurrentFamily() {
    const SorvaneFontOption& option = currentOption();
    // The default option also comes this way, but "Adwaita Sans" is not in kShippedFamilies, so
    // the call returns false and changes nothing. That family is drawn by the desktop's own font
    // or through the alias set in registerBundledFonts.
    if (option.assetFamily) {
        loadBundledFamily(*option.assetFamily);
    } else if (option.webFamily && qGuiApp) {
        // Fetched (or read from the cache) in the background; its readers hear when it is there.
        WebFontLoader::instance().ensure(*option.webFamily);
    }
}

FontService& FontService::instance() {
    auto& service = globalService();
    if (!service) service.reset(new FontService());
    return *service;
}

void FontService::resetInstance() {
    // The object is reset in place rather than replaced, so references to it and the connections
    // made in the constructor remain valid. The stored settings are not touched; a following init
    // reads them again.
    FontService& s = instance();
    s.m_fontId = QString::fromUtf8("adwaita_sans");
    s.m_fontScale = s.m_lyricsFontScale = 1.0;
    s.m_boldHeadings = false;
    s.m_customPath.reset();
    s.m_customFamily.reset();
    s.m_customScope = QString::fromUtf8("all");
    s.m_customFromTheme = false;
    s.loadCurrentFamily();
    Q_EMIT s.changed();
}

FontService::FontService() {
    registerBundledFonts();
    // The theme and the shell read their families from here from now on.
    AppTheme::setFontFamilies({[] { return FontService::instance().currentFontFamily(); },
                               [] { return FontService::instance().monoFontFamily(); }});
    connect(this, &FontService::changed, this, [] { ShellAppearance::instance().notifyFontsChanged(); });
    // The current family, and the state the font page shows beside each web family.
    connect(&WebFontLoader::instance(), &WebFontLoader::familyChanged, this, &FontService::changed);
}

const QList<SorvaneFontOption>& FontService::fontOptions() {
    // The shipped families where this build has their files, and the families of the web-font
    // catalogue, fetched when chosen. A stored id of a family no longer offered reads as the default.
    // "Adwaita Mono" is neither shipped here nor in the catalogue, so it is not offered.
    static const QList<SorvaneFontOption> options = [] {
        // An option needs an asset family, a web family or both, because fontState dereferences
        // webFamily whenever there is no asset family.
        auto option = [](const char* id, const char* label, const char* asset, const char* web) {
            return SorvaneFontOption{QString::fromUtf8(id), QString::fromUtf8(label),
                                     asset ? std::optional<QString>(QString::fromUtf8(asset)) : std::nullopt,
                                     web ? std::optional<QString>(QString::fromUtf8(web)) : std::nullopt};
        };
        const QStringList bundled = registerBundledFonts();
        // Gives the name only if this build has files for it. Without Sora files, for example, the
        // asset family of "sora" is empty and the option is served as a web font instead. The list
        // is built once, so the GUI application must exist before the first call.
        auto shipped = [&](const char* family) { return bundled.contains(QString::fromUtf8(family)) ? family : nullptr; };
        QList<SorvaneFontOption> list;
        // Has to stay the first entry: currentOption falls back to first() for an id it does not
        // find.
        list << option("adwaita_sans", "Adwaita Sans (по умолчанию)", "Adwaita Sans", nullptr);
        for (const SorvaneFontOption& o :
             {option("onest", "Onest", nullptr, "Onest"), option("inter", "Inter", shipped("Inter"), "Inter"),
              option("roboto", "Roboto", shipped("Roboto"), "Roboto"), option("poppins", "Poppins", nullptr, "Poppins"),
              option("montserrat", "Montserrat", nullptr, "Montserrat"),
              option("manrope", "Manrope", shipped("Manrope"), "Manrope"), option("outfit", "Outfit", nullptr, "Outfit"),
              option("sora", "Sora", shipped("Sora"), "Sora"),
              option("space_grotesk", "Space Grotesk", nullptr, "Space Grotesk"),
              option("jetbrains_mono", "JetBrains Mono", shipped("JetBrains Mono"), "JetBrains Mono"),
              option("nunito", "Nunito", nullptr, "Nunito")})
            list << o;
        return list;
    }();
    return options;
}

QString FontService::fontState(const QString& id) const {
    for (const SorvaneFontOption& option : fontOptions()) {
        if (option.id != id) continue;
        if (option.assetFamily) return QStringLiteral("shipped");
        switch (WebFontLoader::instance().state(*option.webFamily)) {
        case WebFontLoader::State::Loaded: return QStringLiteral("ready");
        case WebFontLoader::State::Loading: return QStringLiteral("loading");
        case WebFontLoader::State::Unavailable: return QStringLiteral("unavailable");
        case WebFontLoader::State::Unknown: return QStringLiteral("web");
        }
    }
    return {};
}

QVariantMap FontService::fontStates() const {
    QVariantMap states;
    for (const SorvaneFontOption& option : fontOptions()) states.insert(option.id, fontState(option.id));
    return states;
}

QString FontService::optionFamily(const SorvaneFontOption& option) {
    if (option.assetFamily) return *option.assetFamily;
    // A web family draws once it is registered; until then, and when it cannot be had, the default.
    if (option.webFamily && WebFontLoader::instance().state(*option.webFamily) == WebFontLoader::State::Loaded)
        return *option.webFamily;
    return QString::fromLatin1(kDefaultFamily);
}

const SorvaneFontOption& FontService::currentOption() const {
    for (const SorvaneFontOption& option : fontOptions())
        if (option.id == m_fontId) return option;
    return fontOptions().first();
}

QString FontService::currentFontFamily() const {
    // Only scope "all" replaces the interface font. With scope "lyrics", this method and
    // monoFontFamily give the chosen option's family, and lyricsFontFamily alone gives the custom
    // one.
    if (hasCustomFont() && m_customScope == QLatin1String("all")) return *m_customFamily;
    return optionFamily(currentOption());
}

QString FontService::lyricsFontFamily() const {
    if (hasCustomFont() && (m_customScope == QLatin1String("lyrics") || m_customScope == QLatin1String("all")))
        return *m_customFamily;
    return currentFontFamily();
}

QString FontService::monoFontFamily() const {
    if (hasCustomFont() && (m_customScope == QLatin1String("mono") || m_customScope == QLatin1String("all")))
        return *m_customFamily;
    return currentFontFamily();
}

QString FontService::textStyleFamily() const {
    // Unlike the three methods above, this one takes the custom font whatever its scope.
    if (hasCustomFont()) return *m_customFamily;
    return optionFamily(currentOption());
}

QString FontService::customFamilyForFile(const QString& path) {
    // "/fonts/My Font-2.ttf" becomes "CustomFont_My_Font_2". Only the last suffix is dropped, so
    // "A.v4.otf" gives "CustomFont_A_v4". Files of the same name in different folders share one
    // family name.
    QString base = QFileInfo(path).completeBaseName();
    base.replace(QRegularExpression(QString::fromUtf8("[^A-Za-z0-9_]")), QString::fromUtf8("_"));
    return QString::fromUtf8("CustomFont_") + base;
}

QCoro::Task<> FontService::init() {
    try {
        const SettingsStore& settings = SettingsStore::instance();
        auto read = [&](const char* name) { return settings.keyWithLegacyFallback(key(name)); };
        // The id is taken unchecked; currentOption handles one that is no longer offered.
        if (const auto v = settings.getString(read(kFontIdKey))) m_fontId = *v;
        if (const auto v = settings.getDouble(read(kFontScaleKey))) m_fontScale = *v;
        if (const auto v = settings.getDouble(key(kLyricsFontScaleKey))) m_lyricsFontScale = *v;
        if (const auto v = settings.getBool(read(kBoldHeadingsKey))) m_boldHeadings = *v;
        const auto path = settings.getString(key(kCustomPathKey));
        const auto family = settings.getString(key(kCustomFamilyKey));
        m_customScope = settings.getString(key(kCustomScopeKey)).value_or(QString::fromUtf8("all"));
        const bool fromTheme = settings.getBool(key(kCustomFromThemeKey)).value_or(false);
        // If the file is gone, the custom font is skipped but its keys stay in the store, so it is
        // used again at a later start that finds the file.
        if (path && family && QFileInfo::exists(*path)) {
            const QString file = *path;
            const QString scope = m_customScope;
            const std::optional<QString> name = *family;
            co_await loadCustomFontFile(file, scope, name, fromTheme);
        }
    } catch (const std::exception& error) {
        qDebug().noquote() << "FontService init error: " + QString::fromUtf8(error.what());
    }
    // Outside the try block, so that after a failed read the family is still loaded and readers
    // are still told, with whatever values had been read by then.
    loadCurrentFamily();
    Q_EMIT changed();
}

QCoro::Task<> FontService::setFontId(QString id) {
    m_fontId = id;
    loadCurrentFamily();
    Q_EMIT changed();
    storeOrThrow(SettingsStore::instance().setString(key(kFontIdKey), id), kFontIdKey);
    // Makes the function a coroutine: an exception from storeOrThrow is then held in the task and
    // reaches the caller on co_await.
    co_return;
}

// Forgets the custom font, in memory (then notifies) and in the store; the option is left to the caller.
void FontService::forgetCustomFont(bool resetOption) {
    m_customPath.reset();
    m_customFamily.reset();
    m_customScope = QString::fromUtf8("all");
    m_customFromTheme = false;
    if (resetOption) m_fontId = QString::fromUtf8("adwaita_sans");
    // Runs after the custom fields are cleared and the id is settled, and before the signal, so
    // readers that ask for a family find the option's font already requested.
    loadCurrentFamily();
    Q_EMIT changed();
    SettingsStore& settings = SettingsStore::instance();
    // The first failed removal throws and skips the others. Once the path is gone, leftover keys
    // do no harm, since init loads a custom font only when it finds both path and family.
    storeOrThrow(settings.remove(key(kCustomPathKey)), kCustomPathKey);
    storeOrThrow(settings.remove(key(kCustomFamilyKey)), kCustomFamilyKey);
    storeOrThrow(settings.remove(key(kCustomScopeKey)), kCustomScopeKey);
    storeOrThrow(settings.remove(key(kCustomFromThemeKey)), kCustomFromThemeKey);
}

QCoro::Task<> FontService::clearCustomFont() {
    forgetCustomFont(true);
    storeOrThrow(SettingsStore::instance().setString(key(kFontIdKey), m_fontId), kFontIdKey);
    co_return;
}

QCoro::Task<> FontService::releaseThemeFont() {
    // A font the user picked is left alone. The option id is kept too, so the interface returns to
    // the family chosen before the theme brought its own.
    if (customFontFromTheme()) forgetCustomFont(false);
    co_return;
}

QCoro::Task<bool> FontService::loadCustomFontFile(QString path, QString scope, std::optional<QString> customName,
                                                  bool fromTheme) {
    // A missing file, like one that holds no usable font, returns false before any field is
    // changed, so the font in use stays.
    if (!QFileInfo::exists(path)) co_return false;
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("the font file cannot be read");
        const QByteArray bytes = file.readAll();
        const QString family = customName.value_or(customFamilyForFile(path));
        const int id = QFontDatabase::addApplicationFontFromData(bytes);
        const QStringList families = id < 0 ? QStringList{} : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) throw std::runtime_error("the file holds no font the toolkit can load");
        // The toolkit names a font after the family inside the file; our name reaches it as an alias.
        if (family != families.first()) {
            // insertSubstitution appends to the alias's list. If an earlier file had the same
            // name, its family would stay first and go on being drawn, hence the removal
            // beforehand.
            QFont::removeSubstitutions(family);
            QFont::insertSubstitution(family, families.first());
        }
        m_customPath = path;
        m_customFamily = family;
        m_customScope = scope;
        m_customFromTheme = fromTheme;
        Q_EMIT changed();
        SettingsStore& settings = SettingsStore::instance();
        storeOrThrow(settings.setString(key(kCustomPathKey), path), kCustomPathKey);
        storeOrThrow(settings.setString(key(kCustomFamilyKey), family), kCustomFamilyKey);
        storeOrThrow(settings.setString(key(kCustomScopeKey), scope), kCustomScopeKey);
        // False is stored as a missing key, which init reads back as false.
        storeOrThrow(fromTheme ? settings.setBool(key(kCustomFromThemeKey), true) : settings.remove(key(kCustomFromThemeKey)),
                     kCustomFromThemeKey);
        co_return true;
    } catch (const std::exception& error) {
        qDebug().noquote() << "[FontService] Error loading custom font: " + QString::fromUtf8(error.what());
        co_return false;
    }
}

namespace {
QList<FilePicker::Filter> fontFilters() {
    return {{QStringLiteral("Fonts"), {QStringLiteral("*.ttf"), QStringLiteral("*.otf"), QStringLiteral("*.woff2")}}};
}
QString fontPickerTitle() { return QStringLiteral("Выберите файл шрифта (.ttf, .otf)"); }
}  // namespace

QCoro::Task<bool> FontService::pickAndLoadCustomFont() {
    QStringList paths;
    try {
        const QString title = fontPickerTitle();
        const QList<FilePicker::Filter> filters = fontFilters();
        paths = co_await FilePicker::instance().pickFiles(title, filters, false);
    } catch (const std::exception& error) {
        qDebug().noquote() << "[FontService] Error picking custom font: " + QString::fromUtf8(error.what());
        co_return false;
    }
    // A dialog closed without a choice also ends here, as false and with nothing logged.
    if (paths.isEmpty() || paths.first().isEmpty()) co_return false;
    const QString path = paths.first();
    const QString scope = QString::fromUtf8("all");
    co_return co_await loadCustomFontFile(path, scope);
}

void FontService::setFontScale(double scale) {
    // Limits first, then rounds to hundredths: 1.237 becomes 1.24, and 2.0 becomes 1.45.
    const double next = std::round(std::clamp(scale, 0.75, 1.45) * 100) / 100;
    // Distinct hundredths lie 0.01 apart, so half of that separates a real step from
    // floating-point noise. At 1.0, a request for 1.003 rounds to 1.0 and ends here without a
    // signal or a write.
    if (std::abs(next - m_fontScale) < 0.005) return;
    m_fontScale = next;
    Q_EMIT changed();
    if (!SettingsStore::instance().setDouble(key(kFontScaleKey), next))
        qDebug().noquote() << "[FontService] The font scale could not be stored";
}

void FontService::setBoldHeadings(bool bold) {
    // There is no comparison with the old value, so setting the same weight again still notifies
    // and writes.
    m_boldHeadings = bold;
    Q_EMIT changed();
    if (!SettingsStore::instance().setBool(key(kBoldHeadingsKey), bold))
        qDebug().noquote() << "[FontService] The heading weight could not be stored";
}

void FontService::setLyricsFontScale(double scale) {
    // Same steps as setFontScale with a wider range: 0.5 becomes 0.7 and 1.5 is kept, where the
    // interface scale would stop at 1.45.
    const double next = std::round(std::clamp(scale, 0.7, 1.6) * 100) / 100;
    if (std::abs(next - m_lyricsFontScale) < 0.005) return;
    m_lyricsFontScale = next;
    Q_EMIT changed();
    SettingsStore::instance().setDouble(key(kLyricsFontScaleKey), next);
}

}  // namespace sorvane
