/*
 * Holds the theme being edited and a library of files that its slots can use. start fills both
 * from a given theme, the active one or defaults; later edits change m_theme and then call touch,
 * which tells the views. Saving, preview, export and publishing work on a snapshot from
 * buildThemeModel, so edits made while they wait do not reach the result. They run as coroutines
 * that check a QPointer to this object after waiting, before they use its members again, and
 * m_shown decides whether an outcome is still announced.
 */
#include "theme_creator_state.h"

#include "core/appearance/theme_service.h"
#include "core/custom_themes/custom_theme_manager.h"
#include "core/file_picker/file_picker.h"
#include "core/workshop/workshop_service.h"
#include "ui/shell/navigation_service.h"
#include "ui/theme/shell_language.h"
#include "ui/widgets/shell_services.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <exception>

namespace sorvane {
namespace {

// Compares as is, so the caller must pass text that is already lower-cased and give the endings in
// lower case.
bool endsWithAny(const QString& lower, std::initializer_list<const char*> endings) {
    return std::any_of(endings.begin(), endings.end(), [&](const char* e) { return lower.endsWith(QLatin1String(e)); });
}

QString pick(const char* russian, const char* english) {
    return ShellLanguage::instance().isEn() ? QString::fromUtf8(english) : QString::fromUtf8(russian);
}

// The extension from the last dot of the last path component, unless that dot starts the component.
QString extensionOf(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    // A dot at position 0 gives no extension: ".ttf" yields an empty string, while "a.b.TTF"
    // yields ".ttf".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot).toLower() : QString();
}

// Takes bare extensions and makes glob patterns of them: "png" becomes "*.png".
FilePicker::Filter extensionFilter(const QString& name, const QStringList& extensions) {
    FilePicker::Filter filter{name, {}};
    for (const QString& e : extensions) filter.patterns << QStringLiteral("*.") + e;
    return filter;
}

// What each slot's own chooser offers.
QList<FilePicker::Filter> slotFilters(ThemeCreatorState::Slot slot) {
    static const QStringList pictures{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                      QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("bmp")};
    switch (slot) {
    case ThemeCreatorState::Background:
        return {extensionFilter(QStringLiteral("Media"), pictures + QStringList{QStringLiteral("mp4"), QStringLiteral("webm"),
                                                                                QStringLiteral("mov"), QStringLiteral("mkv")})};
    case ThemeCreatorState::Cover:
    case ThemeCreatorState::Visualizer:
        return {extensionFilter(QStringLiteral("Images"), pictures)};
    case ThemeCreatorState::Cursor:
        return {extensionFilter(QStringLiteral("Cursor"), {QStringLiteral("cur"), QStringLiteral("png"), QStringLiteral("ico")})};
    case ThemeCreatorState::Particles:
        return {extensionFilter(QStringLiteral("Images"), {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                                           QStringLiteral("gif"), QStringLiteral("webp")})};
    case ThemeCreatorState::Font:
    default:
        return {extensionFilter(QStringLiteral("Fonts"), {QStringLiteral("ttf"), QStringLiteral("otf")})};
    }
}

// Indexed by Slot, so the order must follow the enum and the length must equal SlotCount.
// slotValue and setSlotValue reach the theme's fields through this table, and start walks it
// whole; two swapped entries would still compile but store one slot's file under another.
constexpr std::optional<QString> CustomThemeModel::*kSlotFields[] = {
    &CustomThemeModel::backgroundPath,          &CustomThemeModel::customCoverPath,
    &CustomThemeModel::visualizerImagePath,     &CustomThemeModel::cursorPath,
    &CustomThemeModel::customParticleImagePath, &CustomThemeModel::customFontPath,
};

// Guards the table lookup and the casts from int to Slot, since the public slot methods take a
// plain int.
bool validSlot(int slot) { return slot >= 0 && slot < ThemeCreatorState::SlotCount; }

}  // namespace

bool ThemeAsset::isVideo() const { return endsWithAny(path.toLower(), {".mp4", ".webm", ".mov", ".mkv"}); }
bool ThemeAsset::isFont() const { return endsWithAny(path.toLower(), {".ttf", ".otf"}); }
bool ThemeAsset::isGif() const { return path.toLower().endsWith(QLatin1String(".gif")); }
bool ThemeAsset::isImage() const {
    if (isVideo() || isFont()) return false;
    return endsWithAny(path.toLower(), {".png", ".jpg", ".jpeg"}) || isGif();
}

// Sorts by extension alone, without opening the file. Whatever is not a font, cursor or video
// counts as image, and so does a name without an extension.
ThemeAssetCategory ThemeAsset::categoryForPath(const QString& path) {
    const QString ext = extensionOf(path);
    if (ext == u".ttf" || ext == u".otf") return ThemeAssetCategory::font;
    if (ext == u".cur" || ext == u".ico") return ThemeAssetCategory::cursor;
    if (ext == u".mp4" || ext == u".webm" || ext == u".mov" || ext == u".mkv") return ThemeAssetCategory::background;
    return ThemeAssetCategory::image;
}

const QList<quint32>& ThemeCreatorState::palette() {
    static const QList<quint32> colours{0xFFFFFFFF, 0xFFE0E0E6, 0xFF1DB954, 0xFF2ED970, 0xFF00E6FF,
                                        0xFFBF59F2, 0xFFFF5500, 0xFFFF2A6D, 0xFFFFD700, 0xFF05D9E8};
    return colours;
}

const QStringList& ThemeCreatorState::uploadExtensions() {
    static const QStringList extensions{QStringLiteral("png"), QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                        QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("mp4"),
                                        QStringLiteral("webm"), QStringLiteral("mov"), QStringLiteral("cur"),
                                        QStringLiteral("ico"), QStringLiteral("ttf"),  QStringLiteral("otf")};
    return extensions;
}

// generic in a list does more than admit that category: slotAccepts also reads it as leave for
// whatever isImage recognises. Font lacks it, so pictures are refused there.
QList<ThemeAssetCategory> ThemeCreatorState::acceptedCategories(Slot slot) {
    using C = ThemeAssetCategory;
    switch (slot) {
    case Background: return {C::background, C::image, C::generic};
    case Cover: return {C::cover, C::image, C::generic};
    case Visualizer: return {C::visualizer, C::image, C::generic};
    case Cursor: return {C::cursor, C::image, C::generic};
    case Particles: return {C::particle, C::image, C::generic};
    case Font: return {C::font};
    default: return {};
    }
}

// For the Cover slot, a .png has category image and passes by the list. An .mp4 has category
// background, which the list lacks, and is no image either, so it is refused.
bool ThemeCreatorState::slotAccepts(Slot slot, const ThemeAsset& asset) {
    const QList<ThemeAssetCategory> accepted = acceptedCategories(slot);
    return accepted.contains(asset.category) || (accepted.contains(ThemeAssetCategory::generic) && asset.isImage());
}

QString ThemeCreatorState::previewKind(const QString& path) {
    const QString lower = path.toLower();
    if (lower.endsWith(QLatin1String(".gif"))) return QStringLiteral("gif");
    if (endsWithAny(lower, {".ttf", ".otf"})) return QStringLiteral("font");
    if (endsWithAny(lower, {".cur", ".ico"})) return QStringLiteral("cursor");
    return QStringLiteral("image");
}

// Undoes the sRGB curve per channel and weighs the results into a relative luminance, then picks
// black text above 0.5. For example 0xFFD700 gives about 0.70 and gets black, while 0x1DB954 gives
// about 0.36 and gets white.
QColor ThemeCreatorState::contentColorOn(const QColor& colour) {
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const double luminance =
        0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    return luminance > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
}

bool ThemeCreatorState::fileExists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

ThemeCreatorState::ThemeCreatorState(QObject* parent) : QObject(parent) {
    // The library's sizes carry the unit of the language.
    connect(&ShellLanguage::instance(), &ShellLanguage::changed, this, &ThemeCreatorState::assetsChanged);
    start(std::nullopt);
}

// Resets the whole session, including the generated id, so that the next new theme does not
// overwrite the one stored before.
void ThemeCreatorState::start(std::optional<CustomThemeModel> initialTheme) {
    m_initial = std::move(initialTheme);
    m_sessionId.clear();
    m_assets.clear();
    // Sent right after clearing, because a theme without usable files adds no asset and would
    // otherwise leave the old library on screen.
    Q_EMIT assetsChanged();
    // The active theme serves only as a template here. m_initial stays empty in that case, so
    // sessionId makes a fresh id and saving creates a new theme instead of replacing the active
    // one.
    const std::optional<CustomThemeModel> starting = m_initial ? m_initial : CustomThemeManager::instance().activeTheme();
    m_theme = CustomThemeModel();
    if (!starting) {
        m_startName = QStringLiteral("Моя новая тема");
        m_theme.primaryColor = ThemeService::instance().primaryColor().rgba();
        m_theme.backgroundColor = 0xFF080809;
    } else {
        m_startName = starting->name;
        m_theme = *starting;
        // Puts the files the theme already uses into the library. A path whose file is gone is not
        // listed, yet it stays in its slot.
        for (auto field : kSlotFields)
            if (const auto& path = m_theme.*field) addAssetFromPathIfValid(*path);
    }
    touch();
}

// An empty or unknown id ends in start without an initial theme, which means a new theme and not
// an edit.
void ThemeCreatorState::startWithThemeId(const QString& themeId) {
    std::optional<CustomThemeModel> initial;
    if (!themeId.isEmpty()) {
        const QList<CustomThemeModel> all = CustomThemeManager::instance().allThemes();
        const auto found = std::find_if(all.begin(), all.end(), [&](const auto& t) { return t.id == themeId; });
        if (found != all.end()) initial = *found;
    }
    start(std::move(initial));
}

QString ThemeCreatorState::startDescription() const { return QStringLiteral("Пользовательская тема для Sorvane"); }

// Called once an edit is complete, so that listeners to changed read a finished state. The counter
// grows on each call, even if the new value equals the old one.
void ThemeCreatorState::touch() {
    ++m_revision;
    Q_EMIT changed();
}

void ThemeCreatorState::setShown(bool shown) {
    if (shown == m_shown) return;
    m_shown = shown;
    touch();
}

void ThemeCreatorState::setAccent(const QColor& colour) {
    m_theme.primaryColor = colour.rgba();
    touch();
}

// Without a button colour of its own the theme shows its accent, so the button follows later
// accent changes until setButtonColor stores a value.
QColor ThemeCreatorState::effectiveButtonColor() const {
    return QColor::fromRgba(m_theme.buttonColor.value_or(m_theme.primaryColor));
}

// A null or invalid value removes the separate colour and returns the button to the accent.
void ThemeCreatorState::setButtonColor(const QVariant& colour) {
    if (colour.isNull() || !colour.isValid()) m_theme.buttonColor.reset();
    else m_theme.buttonColor = colour.value<QColor>().rgba();
    touch();
}

// Tests the explicit choice only: with no button colour set it is false even for the accent that
// effectiveButtonColor returns.
bool ThemeCreatorState::isButtonColor(const QColor& colour) const {
    return m_theme.buttonColor && *m_theme.buttonColor == colour.rgba();
}

void ThemeCreatorState::setBackgroundBlur(double value) { m_theme.backgroundBlur = value; touch(); }
void ThemeCreatorState::setBackgroundDim(double value) { m_theme.backgroundDim = value; touch(); }
void ThemeCreatorState::setCustomCoverOverrideAll(bool value) { m_theme.customCoverOverrideAll = value; touch(); }
void ThemeCreatorState::setVisualizerImagePulse(bool value) { m_theme.visualizerImagePulse = value; touch(); }
void ThemeCreatorState::setCursorSize(double value) { m_theme.cursorSize = value; touch(); }
void ThemeCreatorState::setCustomParticleSize(double value) { m_theme.customParticleSize = value; touch(); }
void ThemeCreatorState::setCustomParticleType(const QString& value) { m_theme.customParticleType = value; touch(); }
void ThemeCreatorState::setCustomFontScope(const QString& value) { m_theme.customFontScope = value; touch(); }

std::optional<QString> ThemeCreatorState::slotValue(Slot slot) const {
    return validSlot(slot) ? m_theme.*kSlotFields[slot] : std::nullopt;
}

// Leaves touch to the caller, which may have the library to update first. The path is stored
// unchecked, so the drop methods test it beforehand.
void ThemeCreatorState::setSlotValue(Slot slot, std::optional<QString> path) {
    if (!validSlot(slot)) return;
    m_theme.*kSlotFields[slot] = std::move(path);
}

QString ThemeCreatorState::slotPath(int slot) const { return validSlot(slot) ? slotValue(Slot(slot)).value_or(QString()) : QString(); }
bool ThemeCreatorState::slotFilled(int slot) const { return validSlot(slot) && slotValue(Slot(slot)).has_value(); }

void ThemeCreatorState::clearSlot(int slot) {
    if (!validSlot(slot)) return;
    setSlotValue(Slot(slot), std::nullopt);
    touch();
}

// Works for library entries only; a path that is not in m_assets is refused even if its file would
// suit the slot.
bool ThemeCreatorState::canAccept(int slot, const QString& assetPath) const {
    if (!validSlot(slot)) return false;
    const auto found = std::find_if(m_assets.begin(), m_assets.end(), [&](const ThemeAsset& a) { return a.path == assetPath; });
    return found != m_assets.end() && slotAccepts(Slot(slot), *found);
}

// True as soon as one local file fits by its name. The disk is not consulted, so a file that does
// not exist can still pass here; dropUrls makes that check.
bool ThemeCreatorState::canAcceptUrls(int slot, const QList<QUrl>& urls) const {
    if (!validSlot(slot)) return false;
    return std::any_of(urls.begin(), urls.end(), [&](const QUrl& url) {
        if (!url.isLocalFile()) return false;
        const QString path = url.toLocalFile();
        return slotAccepts(Slot(slot), ThemeAsset{QString(), path, ThemeAsset::categoryForPath(path), 0});
    });
}

bool ThemeCreatorState::dropAsset(int slot, const QString& assetPath) {
    if (!canAccept(slot, assetPath)) return false;
    setSlotValue(Slot(slot), assetPath);
    touch();
    return true;
}

// Takes the first URL that is local, suits the slot and is an existing file, and ignores the rest.
// With a font and then a picture dropped on Cover, the font is skipped and the picture is used.
bool ThemeCreatorState::dropUrls(int slot, const QList<QUrl>& urls) {
    if (!validSlot(slot)) return false;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile() || !canAcceptUrls(slot, {url})) continue;
        const QString path = url.toLocalFile();
        if (!QFileInfo(path).isFile()) continue;
        setSlotValue(Slot(slot), path);
        // The result does not matter: a file already in the library is refused as a duplicate, but
        // the slot has its path by now.
        addAssetFromPathIfValid(path);
        touch();
        return true;
    }
    return false;
}

void ThemeCreatorState::addDroppedUrls(const QList<QUrl>& urls) {
    for (const QUrl& url : urls)
        if (url.isLocalFile()) addAssetFromPathIfValid(url.toLocalFile());
    touch();
}

// Refuses blank paths, paths already listed and anything that is not an existing file, such as a
// folder. Duplicates are found by exact text, so two spellings of one location count as two
// assets. The size is read once here and not refreshed later.
bool ThemeCreatorState::addAssetFromPathIfValid(const QString& path) {
    if (path.trimmed().isEmpty()) return false;
    if (std::any_of(m_assets.begin(), m_assets.end(), [&](const ThemeAsset& a) { return a.path == path; })) return false;
    const QFileInfo info(path);
    if (!info.isFile()) return false;
    m_assets.append(ThemeAsset{info.fileName(), path, ThemeAsset::categoryForPath(path), info.size()});
    Q_EMIT assetsChanged();
    return true;
}

// Only the library entry goes; the file on disk and the slots that use it are left as they are.
void ThemeCreatorState::removeAsset(int index) {
    if (index < 0 || index >= m_assets.size()) return;
    m_assets.removeAt(index);
    Q_EMIT assetsChanged();
    touch();
}

QVariantList ThemeCreatorState::assetsForView() const {
    QVariantList out;
    const bool en = ShellLanguage::instance().isEn();
    for (const ThemeAsset& asset : m_assets) {
        // Rounded to the nearest whole unit: 1536 bytes are 1.5 and show as 2, while 500 bytes
        // show as 0.
        const qint64 kb = qRound64(double(asset.sizeBytes) / 1024.0);
        out << QVariantMap{{QStringLiteral("name"), asset.name},
                           {QStringLiteral("path"), asset.path},
                           {QStringLiteral("sizeText"), QString::number(kb) + (en ? QStringLiteral(" KB") : QStringLiteral(" КБ"))},
                           {QStringLiteral("isVideo"), asset.isVideo()}};
    }
    return out;
}

QVariantList ThemeCreatorState::paletteForView() const {
    QVariantList out;
    for (quint32 colour : palette()) out << QColor::fromRgba(colour);
    return out;
}

void ThemeCreatorState::pickAndAddAssets() { pickAssets(); }

QCoro::Task<> ThemeCreatorState::pickAssets() {
    QPointer<ThemeCreatorState> self(this);
    // Arguments as named locals: a braced temporary inside co_await is destroyed twice by g++ 12.
    const QString title = QStringLiteral("Выберите файлы ассетов темы (картинки, GIF, шрифты, курсоры)");
    QList<FilePicker::Filter> filters;
    filters << extensionFilter(QStringLiteral("Theme assets"), uploadExtensions());
    const QStringList paths = co_await FilePicker::instance().pickFiles(title, filters, true);
    // The object may be destroyed while the dialog is open. The coroutine frame outlives it, so
    // self must be tested before m_shown or m_assets is read.
    if (!self) co_return;
    if (paths.isEmpty()) {
        // A cancel says nothing; a picker that could not be shown says why.
        if (!FilePicker::lastFailure().isEmpty() && m_shown) Q_EMIT notice(FilePicker::lastFailure(), false, 3000);
        co_return;
    }
    for (const QString& path : paths) addAssetFromPathIfValid(path);
    touch();
}

void ThemeCreatorState::chooseFileForSlot(int slot) {
    if (validSlot(slot)) pickForSlot(Slot(slot));
}

// Sets the slot directly and also lists the file in the library. A cancelled dialog leaves the
// slot's former file in place.
QCoro::Task<> ThemeCreatorState::pickForSlot(Slot slot) {
    QPointer<ThemeCreatorState> self(this);
    const QList<FilePicker::Filter> filters = slotFilters(slot);
    const QStringList paths = co_await FilePicker::instance().pickFiles(QString(), filters, false);
    if (!self) co_return;
    if (paths.isEmpty() || paths.first().isEmpty()) {
        if (!FilePicker::lastFailure().isEmpty() && m_shown) Q_EMIT notice(FilePicker::lastFailure(), false, 3000);
        co_return;
    }
    setSlotValue(slot, paths.first());
    addAssetFromPathIfValid(paths.first());
    touch();
}

QString ThemeCreatorState::sessionId() {
    // Editing an existing theme keeps its id, so saving stores it under the same one.
    if (m_initial) return m_initial->id;
    // One id for the whole session: each action of a new theme stores the same theme again.
    if (m_sessionId.isEmpty()) {
        const QList<CustomThemeModel> all = CustomThemeManager::instance().allThemes();
        // Counts up from the current time until the id is free: if the number 1000 is taken, 1001
        // is tried next.
        for (qint64 ms = QDateTime::currentMSecsSinceEpoch();; ++ms) {
            const QString id = QStringLiteral("theme_") + QString::number(ms);
            if (std::none_of(all.begin(), all.end(), [&](const auto& t) { return t.id == id; })) {
                m_sessionId = id;
                break;
            }
        }
    }
    return m_sessionId;
}

// Copies m_theme and fills in what the editor derives or fixes, overriding whatever the starting
// theme held in those fields; m_theme itself is not changed. The first call for a new theme also
// settles its session id.
CustomThemeModel ThemeCreatorState::buildThemeModel(const QString& name) {
    CustomThemeModel model = m_theme;
    model.id = sessionId();
    const QString trimmed = name.trimmed();
    model.name = trimmed.isEmpty() ? QString::fromUtf8(CustomThemeModel::kDefaultName) : trimmed;
    // The accent at 80 per cent opacity, which is an alpha of 204 out of 255.
    QColor secondary = QColor::fromRgba(m_theme.primaryColor);
    secondary.setAlphaF(0.8f);
    model.secondaryColor = secondary.rgba();
    // The mode follows from the path, so clearing the background slot is enough to return to a
    // solid colour. The particle effect below is chosen in the same way.
    model.backgroundMode = m_theme.backgroundPath && !m_theme.backgroundPath->isEmpty() ? BackgroundMode::customImage
                                                                                        : BackgroundMode::solid;
    model.backgroundOpacity = 1.0;
    model.particleEffect = m_theme.customParticleImagePath && !m_theme.customParticleImagePath->isEmpty()
        ? QStringLiteral("custom")
        : QStringLiteral("none");
    model.particleOverlayAll = false;
    model.cursorHotspotX = 0.0;
    model.cursorHotspotY = 0.0;
    return model;
}

// These wrappers drop the returned task. A QCoro task starts at once and runs on without its
// handle, so the outcome reaches the interface through notice and closeRequested.
void ThemeCreatorState::saveTheme(const QString& name) { saveThemeTask(name, true); }
void ThemeCreatorState::applyLivePreview(const QString& name) { saveThemeTask(name, false); }
void ThemeCreatorState::exportThemeToFile(const QString& name) { exportThemeTask(name); }

// Takes the name by value because the coroutine can outlive the caller's string. Preview and save
// both store and apply the theme; close only selects the message and whether the creator is asked
// to close.
QCoro::Task<bool> ThemeCreatorState::saveThemeTask(QString name, bool close) {
    QPointer<ThemeCreatorState> self(this);
    const CustomThemeModel model = buildThemeModel(name);
    CustomThemeManager& manager = CustomThemeManager::instance();
    QString failure;
    try {
        if (co_await manager.saveTheme(model)) {
            // The stored copy, whose assets now lie in the theme's own folder, is what becomes active.
            const QList<CustomThemeModel>& stored = manager.userThemes();
            const auto saved = std::find_if(stored.begin(), stored.end(), [&](const auto& t) { return t.id == model.id; });
            co_await manager.applyTheme(saved != stored.end() ? *saved : model);
        } else {
            // An empty failure means success further down, so a plain false from the manager needs
            // some text too.
            failure = QStringLiteral("refused");
        }
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    // With the creator gone or hidden nothing is announced, but the saving has run its course and
    // the result still goes to the caller.
    if (!self || !m_shown) co_return failure.isEmpty();
    if (!failure.isEmpty()) {
        qDebug().noquote() << "[ThemeCreator] save failed: " + failure;
        Q_EMIT notice(pick("Не удалось сохранить тему: ", "Could not save the theme: ") + failure, false, 3000);
        co_return false;
    }
    if (close) {
        Q_EMIT notice(pick("Тема \"%1\" сохранена и применена!", "Theme \"%1\" saved & applied!").arg(model.name), true, 2500);
        Q_EMIT closeRequested();
    } else {
        Q_EMIT notice(QStringLiteral("Тема \"%1\" применена!").arg(model.name), true, 2500);
    }
    co_return true;
}

QCoro::Task<bool> ThemeCreatorState::exportThemeTask(QString name) {
    QPointer<ThemeCreatorState> self(this);
    const CustomThemeModel model = buildThemeModel(name);
    try {
        // Packed before the dialog opens, so the file holds the theme as it was when the export
        // was requested.
        const QByteArray bytes = CustomThemeManager::instance().exportThemeToSorvthBytes(model);
        const QString title = QStringLiteral("Экспорт темы Sorvane (.sorvth)");
        const QString suggested = suggestedPackageName(model.name);
        QList<FilePicker::Filter> filters;
        filters << extensionFilter(QStringLiteral("Sorvane theme"), QStringList{QStringLiteral("sorvth"), QStringLiteral("zip")});
        const QString chosen = co_await FilePicker::instance().saveFile(title, filters, suggested);
        if (!self) co_return false;
        // Failures from here on are thrown, so that the handler below reports them all in one
        // form.
        if (chosen.isEmpty()) {
            // A cancel ends quietly; a dialog that could not be shown is a failure the user sees.
            if (!FilePicker::lastFailure().isEmpty()) throw std::runtime_error(FilePicker::lastFailure().toStdString());
            co_return false;
        }
        const QString target = packagePathFor(chosen);
        const QString folder = QFileInfo(target).absolutePath();
        if (!QDir().mkpath(folder)) throw std::runtime_error(("cannot create the folder " + folder).toStdString());
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // or short write leaves an earlier package at that path intact.
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw std::runtime_error((file.errorString() + QStringLiteral(": ") + target).toStdString());
        if (m_shown) Q_EMIT notice(QStringLiteral("Тема \"%1\" успешно экспортирована в %2").arg(model.name, target), true, 3000);
        co_return true;
    } catch (const std::exception& error) {
        if (self && m_shown)
            Q_EMIT notice(QStringLiteral("Ошибка экспорта темы: ") + QString::fromUtf8(error.what()), false, 3000);
        co_return false;
    }
}

void ThemeCreatorState::publishToWorkshop(const QString& name, const QString& tags, const QString& description) {
    publishTask(name, tags, description);
}

// Checks the account first and, without a token or a user record, stops before any state changes.
// The later outcomes are announced only while the creator is shown.
QCoro::Task<bool> ThemeCreatorState::publishTask(QString name, QString tags, QString description) {
    const ShellServices& account = ShellServices::instance();
    if (!account.hasAccountToken() || account.currentUser().isEmpty()) {
        Q_EMIT notice(QStringLiteral("Для публикации темы необходимо войти в аккаунт Sorvane"), false, 4000);
        co_return false;
    }
    // The flag is set before the wait below, so a second request during a running upload ends here
    // without a message.
    if (m_publishing) co_return false;
    QPointer<ThemeCreatorState> self(this);
    m_publishing = true;
    Q_EMIT publishingChanged();
    bool published = false;
    try {
        const CustomThemeModel model = buildThemeModel(name);
        QStringList tagList;
        // Blank pieces are dropped: "dark, ,neon" gives the two tags "dark" and "neon".
        for (const QString& piece : tags.split(QLatin1Char(','))) {
            const QString tag = piece.trimmed();
            if (!tag.isEmpty()) tagList << tag;
        }
        QString text = description.trimmed();
        if (text.isEmpty()) {
            const QString username = account.currentUser().value(QStringLiteral("username")).toString();
            text = QStringLiteral("Тема оформления от ") + (username.isEmpty() ? QStringLiteral("пользователя") : username);
        }
        WorkshopService& workshop = WorkshopService::instance();
        published = co_await workshop.publishTheme(text, tagList, model);
        // If the object is gone, its flag must not be reset, so the coroutine leaves at once with
        // the bare result.
        if (!self) co_return published;
        if (m_shown) {
            if (published) {
                Q_EMIT closeRequested();
                Q_EMIT notice(QStringLiteral("Тема \"%1\" успешно опубликована в Мастерской!").arg(model.name), true, 3000);
            } else {
                // The service's own reason is preferred; the general text appears only when it
                // gives none.
                const QString error = workshop.error().value_or(QString());
                Q_EMIT notice(error.isEmpty() ? QStringLiteral("Не удалось опубликовать тему") : error, false, 4000);
            }
        }
    } catch (const std::exception& error) {
        if (!self) co_return false;
        if (m_shown) Q_EMIT notice(QStringLiteral("Ошибка при публикации: ") + QString::fromUtf8(error.what()), false, 4000);
    }
    // Reached after success, refusal and a caught exception alike, so that publishing can be tried
    // again.
    m_publishing = false;
    Q_EMIT publishingChanged();
    co_return published;
}

}  // namespace sorvane
