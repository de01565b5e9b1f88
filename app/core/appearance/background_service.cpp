/*
 * Keeps the look of the backdrop, particles, cursor, cover and visualizer in memory and mirrors it
 * in the settings store. init() loads stored values over the defaults; after that, a setter for a
 * stored value changes the field, calls notify() and then writes the setting, so a failed write
 * reaches the awaiting caller as an exception while the new value stays in effect. notify() is the
 * common way out: it updates ShellAppearance, emits changed() and announces a flip of the frozen
 * state of animations. The write and apply functions start the same setters for callers that
 * cannot await, leaving failures to the log.
 */
#include "background_service.h"

#include "core/platform/detached_task.h"
#include "core/platform/settings_store.h"
#include "core/appearance/shell_appearance.h"

#include <QDebug>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace sorvane {
namespace {

// Gives access to the pointer without creating the service, which instance() would do.
// pushToShell() needs that to compare itself with the shared object.
std::unique_ptr<BackgroundService>& globalService() {
    static std::unique_ptr<BackgroundService> service;
    return service;
}

QString key(const char* name) { return QString::fromLatin1(name); }

SettingsStore& store() { return SettingsStore::instance(); }

// Turns a failed write into an exception that the setter's task carries to whoever awaits it. The
// name in the text tells which setting was being written.
void storeOrThrow(bool ok, const char* name) {
    if (!ok) throw std::runtime_error(std::string("the settings file could not be written (") + name + ")");
}

// No path removes the key instead of storing an empty string; a path that is present but empty is
// stored as it is.
bool storePath(const char* name, const std::optional<QString>& path) {
    return path ? store().setString(key(name), *path) : store().remove(key(name));
}

// Fires a setter for a view, which cannot wait for it; a failed store ends in the log.
void fire(QCoro::Task<> task, const char* what) { startLogged(std::move(task), QStringLiteral("[BackgroundService] "), what); }

// Views pass plain strings, where empty means none. The setters want nullopt for that, as it makes
// them remove the stored key.
std::optional<QString> nonEmpty(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Indexed by the enum's integer value in both directions, so the order must match BackgroundMode.
// The settings file holds these names too: rename one, and a mode stored under the old name reads
// back as solid.
constexpr const char* kModeNames[] = {"solid", "blurredArtwork", "customImage", "gradient"};

// Keeps the first of equal entries and cuts from the end, where the older ones are, since
// setCustomImagePath() adds at the front. If the limit were 3, the list a, b, a, c, d would become
// a, b, c.
QStringList boundedUnique(const QStringList& list) {
    QStringList out;
    for (const QString& entry : list)
        if (!out.contains(entry)) out << entry;
    while (out.size() > BackgroundService::kSavedBackgroundsLimit) out.removeLast();
    return out;
}

}  // namespace

QString backgroundModeName(BackgroundMode mode) { return QString::fromLatin1(kModeNames[static_cast<int>(mode)]); }

// A name that matches none of the four, the empty one included, gives solid, so a damaged setting
// still yields a valid mode.
BackgroundMode backgroundModeFromName(const QString& name) {
    for (int i = 0; i < 4; ++i)
        if (name == QLatin1String(kModeNames[i])) return static_cast<BackgroundMode>(i);
    return BackgroundMode::solid;
}

BackgroundService& BackgroundService::instance() {
    auto& service = globalService();
    if (!service) service.reset(new BackgroundService());
    return *service;
}

// Resets memory and leaves the settings file alone, so a later init() loads the stored values
// again. A field added to the class needs its own line in the copy below.
void BackgroundService::resetInstance() {
    BackgroundService& s = instance();
    // A second object that just supplies defaults; it never becomes the shared one, so it cannot
    // reach the shell.
    const BackgroundService fresh;
    // Every field back to its default; the object (and who listens to it) stays.
    s.m_mode = fresh.m_mode;
    s.m_blurSigma = fresh.m_blurSigma;
    s.m_dimOpacity = fresh.m_dimOpacity;
    s.m_glassEnabled = fresh.m_glassEnabled;
    s.m_glassOpacity = fresh.m_glassOpacity;
    s.m_backgroundOpacity = fresh.m_backgroundOpacity;
    s.m_customImagePath = fresh.m_customImagePath;
    s.m_backgroundSpeed = fresh.m_backgroundSpeed;
    s.m_particleEffect = fresh.m_particleEffect;
    s.m_particleDensity = fresh.m_particleDensity;
    s.m_particleSpeed = fresh.m_particleSpeed;
    s.m_particleOverlayAll = fresh.m_particleOverlayAll;
    s.m_particleImagePath = fresh.m_particleImagePath;
    s.m_particleSize = fresh.m_particleSize;
    s.m_particleType = fresh.m_particleType;
    s.m_cursorPath = fresh.m_cursorPath;
    s.m_cursorHotspotX = fresh.m_cursorHotspotX;
    s.m_cursorHotspotY = fresh.m_cursorHotspotY;
    s.m_cursorSize = fresh.m_cursorSize;
    s.m_coverPath = fresh.m_coverPath;
    s.m_coverSpeed = fresh.m_coverSpeed;
    s.m_coverOverrideAll = fresh.m_coverOverrideAll;
    s.m_visualizerStyle = fresh.m_visualizerStyle;
    s.m_visualizerImagePath = fresh.m_visualizerImagePath;
    s.m_visualizerImagePulse = fresh.m_visualizerImagePulse;
    s.m_pauseOnBlur = fresh.m_pauseOnBlur;
    s.m_paused = fresh.m_paused;
    s.m_savedBackgrounds = fresh.m_savedBackgrounds;
    s.m_focused = fresh.m_focused;
    s.m_minimized = fresh.m_minimized;
    s.m_backdropBright = fresh.m_backdropBright;
    // m_frozen is left out of the copy on purpose of this call: it still holds the state last
    // announced, so notify() can tell whether the reset flipped it.
    s.notify();
    Q_EMIT s.customCoverChanged();
}

BackgroundService::BackgroundService() = default;

// Goes by the file extension alone, ignoring case, without opening the file: "clip.MP4" counts as
// video, "clip.mp4.png" does not.
bool BackgroundService::isCustomMediaVideo() const {
    if (!m_customImagePath) return false;
    const QString lower = m_customImagePath->toLower();
    for (const char* ext : {".mp4", ".webm", ".mkv", ".mov", ".avi"})
        if (lower.endsWith(QLatin1String(ext))) return true;
    return false;
}

bool BackgroundService::isCustomMediaGif() const {
    return m_customImagePath && m_customImagePath->toLower().endsWith(QLatin1String(".gif"));
}

// The shell is updated first, so a listener of changed() that reads ShellAppearance finds the new
// look there.
void BackgroundService::notify() {
    pushToShell();
    Q_EMIT changed();
    if (animationsFrozen() != m_frozen) {
        // Stored before the signal goes out: if a listener changes a setting and so enters
        // notify() again, the same flip is not announced twice.
        m_frozen = animationsFrozen();
        Q_EMIT animationsFrozenChanged();
    }
}

void BackgroundService::pushToShell() {
    // Only the shared instance may drive the shell. Any other object of this class would overwrite
    // the real look with its own.
    if (this != globalService().get()) return;
    shell::BackgroundLook look;
    look.solidBackdrop = m_mode == BackgroundMode::solid;
    look.glassEnabled = m_glassEnabled;
    look.glassOpacity = m_glassOpacity;
    look.backgroundOpacity = m_backgroundOpacity;
    ShellAppearance& shell = ShellAppearance::instance();
    const shell::BackgroundLook& was = shell.backgroundLook();
    // notify() runs for each change, yet few of them concern the shell: a new blur value, for
    // example, alters none of these fields and stops here. While hasBackgroundService() is false,
    // the look is sent even if it equals the shell's current one.
    if (shell.hasBackgroundService() && was.solidBackdrop == look.solidBackdrop && was.glassEnabled == look.glassEnabled &&
        was.glassOpacity == look.glassOpacity && was.backgroundOpacity == look.backgroundOpacity &&
        shell.isBackdropBright() == m_backdropBright)
        return;
    shell.setBackground(look, m_backdropBright);
}

// A setting that is absent leaves its field as it was. An exception ends the reading at that
// point: fields already read keep their new values and the rest keep the old ones. Nothing here
// suspends, and QCoro tasks start at once, so the loading is done when the call returns.
QCoro::Task<> BackgroundService::init() {
    try {
        const SettingsStore& settings = store();
        auto read = [&](const char* name) { return settings.keyWithLegacyFallback(key(name)); };
        auto readDouble = [&](double& field, const char* name) {
            if (const auto v = settings.getDouble(read(name))) field = *v;
        };
        auto readBool = [&](bool& field, const char* name) {
            if (const auto v = settings.getBool(read(name))) field = *v;
        };
        auto readText = [&](QString& field, const char* name) {
            if (const auto v = settings.getString(read(name))) field = *v;
        };
        // Media a view would fail to open stay none; the key is left for the file to come back.
        auto readExistingFile = [&](std::optional<QString>& field, const char* name) {
            if (const auto v = settings.getString(read(name)); v && QFileInfo::exists(*v)) field = *v;
        };
        // Takes the path without looking at the disk, unlike readExistingFile. A cursor or cover
        // whose file is gone is therefore still set after loading.
        auto readPath = [&](std::optional<QString>& field, const char* name) {
            if (const auto v = settings.getString(read(name))) field = *v;
        };
        if (const auto v = settings.getString(read(kModeKey))) m_mode = backgroundModeFromName(*v);
        readDouble(m_blurSigma, kBlurKey);
        readDouble(m_dimOpacity, kDimKey);
        readBool(m_glassEnabled, kGlassEnabledKey);
        readDouble(m_glassOpacity, kGlassOpacityKey);
        // The window opacity is a fallback for when no background opacity is stored. With 0.8
        // under the first key and 0.5 under the second, the result is 0.8; with the second alone
        // it is 0.5. setBackgroundOpacity() writes the first key, which wins from then on.
        if (const auto v = settings.getDouble(read(kOpacityKey)))
            m_backgroundOpacity = *v;
        else if (const auto w = settings.getDouble(read(kWindowOpacityKey)))
            m_backgroundOpacity = *w;
        readExistingFile(m_customImagePath, kImagePathKey);
        readDouble(m_backgroundSpeed, kSpeedKey);
        readText(m_particleEffect, kParticleEffectKey);
        if (const auto v = settings.getInt(read(kParticleDensityKey))) m_particleDensity = static_cast<int>(*v);
        readDouble(m_particleSpeed, kParticleSpeedKey);
        readBool(m_particleOverlayAll, kParticleOverlayAllKey);
        readExistingFile(m_particleImagePath, kParticleImagePathKey);
        readDouble(m_particleSize, kParticleSizeKey);
        readText(m_particleType, kParticleTypeKey);
        readPath(m_cursorPath, kCursorPathKey);
        readDouble(m_cursorHotspotX, kCursorHotspotXKey);
        readDouble(m_cursorHotspotY, kCursorHotspotYKey);
        readDouble(m_cursorSize, kCursorSizeKey);
        readPath(m_coverPath, kCoverPathKey);
        readDouble(m_coverSpeed, kCoverSpeedKey);
        readBool(m_coverOverrideAll, kCoverOverrideAllKey);
        readText(m_visualizerStyle, kVisualizerStyleKey);
        readExistingFile(m_visualizerImagePath, kVisualizerImagePathKey);
        readBool(m_visualizerImagePulse, kVisualizerImagePulseKey);
        readBool(m_pauseOnBlur, kPauseOnBlurKey);
        readBool(m_paused, kPausedKey);
        // Lists of earlier releases may hold repeats and grew without end: read back de-duplicated
        // and bounded (rewritten at the next change).
        m_savedBackgrounds = boundedUnique(settings.getStringList(key(kSavedBackgroundsKey)).value_or(QStringList{}));
        if (m_customImagePath && !m_customImagePath->isEmpty() && !m_savedBackgrounds.contains(*m_customImagePath)) {
            // With a limit of N, appending to a full list puts the backdrop at index N. Removing
            // index N - 1 drops the entry just before it, so the list is back at N entries with
            // the backdrop last.
            m_savedBackgrounds.append(*m_customImagePath);
            // The current backdrop stays in the list even at the bound.
            if (m_savedBackgrounds.size() > kSavedBackgroundsLimit) m_savedBackgrounds.removeAt(kSavedBackgroundsLimit - 1);
        }
    } catch (const std::exception& error) {
        qDebug().noquote() << "BackgroundService init error: " + QString::fromUtf8(error.what());
    }
    // Outside the try block so that views and shell get whatever was loaded, even after an error.
    // The cover has a signal of its own that notify() does not emit.
    notify();
    Q_EMIT customCoverChanged();
    co_return;
}

// Shared body of the setters that change one field and one key. QCoro tasks start at once and
// nothing here suspends, so the field, the signals and the write are all done when the setter
// returns; an exception from storeValue waits in the task until it is awaited. Equal values are
// not filtered out: setting the same value again notifies and writes again.
template <typename T, typename Store>
QCoro::Task<> BackgroundService::assign(T& field, T value, Store storeValue) {
    field = value;
    notify();
    storeValue(value);
    co_return;
}

QCoro::Task<> BackgroundService::setMode(BackgroundMode mode) {
    return assign(m_mode, mode, [](BackgroundMode v) { storeOrThrow(store().setString(key(kModeKey), backgroundModeName(v)), kModeKey); });
}

QCoro::Task<> BackgroundService::setBlurSigma(double value) {
    return assign(m_blurSigma, value, [](double v) { storeOrThrow(store().setDouble(key(kBlurKey), v), kBlurKey); });
}

QCoro::Task<> BackgroundService::setDimOpacity(double value) {
    return assign(m_dimOpacity, value, [](double v) { storeOrThrow(store().setDouble(key(kDimKey), v), kDimKey); });
}

QCoro::Task<> BackgroundService::setGlassEnabled(bool value) {
    return assign(m_glassEnabled, value, [](bool v) { storeOrThrow(store().setBool(key(kGlassEnabledKey), v), kGlassEnabledKey); });
}

// The clamped value is what gets both kept and stored: 1.4 ends up as 1.0 in memory and in the
// file.
QCoro::Task<> BackgroundService::setGlassOpacity(double value) {
    return assign(m_glassOpacity, std::clamp(value, 0.0, 1.0),
                  [](double v) { storeOrThrow(store().setDouble(key(kGlassOpacityKey), v), kGlassOpacityKey); });
}

// The floor is 0.05 rather than 0, so a request for 0 still leaves the background faintly there.
QCoro::Task<> BackgroundService::setBackgroundOpacity(double value) {
    return assign(m_backgroundOpacity, std::clamp(value, 0.05, 1.0),
                  [](double v) { storeOrThrow(store().setDouble(key(kOpacityKey), v), kOpacityKey); });
}

// A request for 0 gives 0.1, not a standstill; pausing has its own flag, set by
// setBackgroundPaused().
QCoro::Task<> BackgroundService::setBackgroundSpeed(double value) {
    return assign(m_backgroundSpeed, std::clamp(value, 0.1, 4.0),
                  [](double v) { storeOrThrow(store().setDouble(key(kSpeedKey), v), kSpeedKey); });
}

// A path new to the saved list goes to its front and may push out the last entry; a path already
// listed keeps its place. With nullopt or a blank path the list stays as it is and only the
// current backdrop changes.
QCoro::Task<> BackgroundService::setCustomImagePath(std::optional<QString> path) {
    m_customImagePath = path;
    if (path && !path->trimmed().isEmpty() && !m_savedBackgrounds.contains(*path)) {
        m_savedBackgrounds.prepend(*path);
        while (m_savedBackgrounds.size() > kSavedBackgroundsLimit) m_savedBackgrounds.removeLast();
        // storeSavedList() has no suspension point, so this await goes straight on and notify()
        // still runs before the call returns.
        co_await storeSavedList();
    }
    // Comes after the list change, so that views see the new backdrop and the list that holds it
    // in the same update.
    notify();
    storeOrThrow(storePath(kImagePathKey, path), kImagePathKey);
}

QCoro::Task<> BackgroundService::storeSavedList() {
    // The list is a convenience: a failed write of it is not the caller's failure.
    store().setStringList(key(kSavedBackgroundsKey), m_savedBackgrounds);
    co_return;
}

QCoro::Task<> BackgroundService::setParticleEffect(QString effect) {
    return assign(m_particleEffect, effect,
                  [](const QString& v) { storeOrThrow(store().setString(key(kParticleEffectKey), v), kParticleEffectKey); });
}

// Limits the count to 10 to 500: 5 becomes 10 and 900 becomes 500.
QCoro::Task<> BackgroundService::setParticleDensity(int value) {
    return assign(m_particleDensity, std::clamp(value, 10, 500),
                  [](int v) { storeOrThrow(store().setInt(key(kParticleDensityKey), v), kParticleDensityKey); });
}

QCoro::Task<> BackgroundService::setParticleSpeed(double value) {
    return assign(m_particleSpeed, std::clamp(value, 0.2, 5.0),
                  [](double v) { storeOrThrow(store().setDouble(key(kParticleSpeedKey), v), kParticleSpeedKey); });
}

QCoro::Task<> BackgroundService::setParticleOverlayAll(bool value) {
    return assign(m_particleOverlayAll, value,
                  [](bool v) { storeOrThrow(store().setBool(key(kParticleOverlayAllKey), v), kParticleOverlayAllKey); });
}

QCoro::Task<> BackgroundService::setCustomParticleImagePath(std::optional<QString> path) {
    m_particleImagePath = path;
    // Picking an image also selects the effect that goes with it, so the caller need not call
    // setParticleEffect() as well.
    if (path && !path->isEmpty()) m_particleEffect = QStringLiteral("custom");
    notify();
    // Removing the image does not touch the effect, so its key needs no write here.
    if (!path) {
        storeOrThrow(store().remove(key(kParticleImagePathKey)), kParticleImagePathKey);
        co_return;
    }
    // The effect may have switched above, so it is written along with the path. If the path write
    // throws, the effect write is not reached.
    storeOrThrow(store().setString(key(kParticleImagePathKey), *path), kParticleImagePathKey);
    storeOrThrow(store().setString(key(kParticleEffectKey), m_particleEffect), kParticleEffectKey);
}

// Sizes outside 8 to 64 move to the nearer end: 4 becomes 8 and 100 becomes 64.
QCoro::Task<> BackgroundService::setCustomParticleSize(double value) {
    return assign(m_particleSize, std::clamp(value, 8.0, 64.0),
                  [](double v) { storeOrThrow(store().setDouble(key(kParticleSizeKey), v), kParticleSizeKey); });
}

QCoro::Task<> BackgroundService::setCustomParticleType(QString type) {
    return assign(m_particleType, type,
                  [](const QString& v) { storeOrThrow(store().setString(key(kParticleTypeKey), v), kParticleTypeKey); });
}

// Absent means different things here: without a path the cursor is cleared, while an absent
// hotspot or size keeps its current value.
QCoro::Task<> BackgroundService::setCursor(std::optional<QString> path, std::optional<double> hotspotX,
                                           std::optional<double> hotspotY, std::optional<double> size) {
    m_cursorPath = path;
    if (hotspotX) m_cursorHotspotX = *hotspotX;
    if (hotspotY) m_cursorHotspotY = *hotspotY;
    if (size) m_cursorSize = *size;
    notify();
    // All four keys are written, changed or not, so the file holds one matching set. The first
    // write that fails throws and ends the sequence.
    storeOrThrow(storePath(kCursorPathKey, path), kCursorPathKey);
    storeOrThrow(store().setDouble(key(kCursorHotspotXKey), m_cursorHotspotX), kCursorHotspotXKey);
    storeOrThrow(store().setDouble(key(kCursorHotspotYKey), m_cursorHotspotY), kCursorHotspotYKey);
    storeOrThrow(store().setDouble(key(kCursorSizeKey), m_cursorSize), kCursorSizeKey);
    co_return;
}

// As with the cursor, no path clears the cover, while an absent speed or flag keeps the current
// one. A given speed is limited to 0.1 to 4.0, so 10 becomes 4.0.
QCoro::Task<> BackgroundService::setCustomCover(std::optional<QString> path, std::optional<double> speed,
                                                std::optional<bool> overrideAll) {
    m_coverPath = path;
    if (speed) m_coverSpeed = std::clamp(*speed, 0.1, 4.0);
    if (overrideAll) m_coverOverrideAll = *overrideAll;
    notify();
    // notify() does not cover this signal, so each place that changes the cover has to emit it
    // too.
    Q_EMIT customCoverChanged();
    storeOrThrow(storePath(kCoverPathKey, path), kCoverPathKey);
    storeOrThrow(store().setDouble(key(kCoverSpeedKey), m_coverSpeed), kCoverSpeedKey);
    storeOrThrow(store().setBool(key(kCoverOverrideAllKey), m_coverOverrideAll), kCoverOverrideAllKey);
    co_return;
}

QCoro::Task<> BackgroundService::setVisualizerStyle(QString style) {
    return assign(m_visualizerStyle, style,
                  [](const QString& v) { storeOrThrow(store().setString(key(kVisualizerStyleKey), v), kVisualizerStyleKey); });
}

// Without a pulse value the current one is kept and written again; without a path the image is
// cleared and its key removed.
QCoro::Task<> BackgroundService::setVisualizerImage(std::optional<QString> path, std::optional<bool> pulse) {
    m_visualizerImagePath = path;
    if (pulse) m_visualizerImagePulse = *pulse;
    notify();
    storeOrThrow(storePath(kVisualizerImagePathKey, path), kVisualizerImagePathKey);
    storeOrThrow(store().setBool(key(kVisualizerImagePulseKey), m_visualizerImagePulse), kVisualizerImagePulseKey);
    co_return;
}

QCoro::Task<> BackgroundService::setPauseAnimationsOnBlur(bool value) {
    return assign(m_pauseOnBlur, value, [](bool v) { storeOrThrow(store().setBool(key(kPauseOnBlurKey), v), kPauseOnBlurKey); });
}

QCoro::Task<> BackgroundService::setBackgroundPaused(bool value) {
    return assign(m_paused, value, [](bool v) { storeOrThrow(store().setBool(key(kPausedKey), v), kPausedKey); });
}

// Takes the path off the list and leaves the current backdrop alone. If that backdrop is the path
// removed, the next init() that finds its file appends it to the list again.
QCoro::Task<> BackgroundService::removeSavedBackground(QString path) {
    // An unknown path ends here, with no signal and no write.
    if (!m_savedBackgrounds.removeOne(path)) co_return;
    notify();
    co_await storeSavedList();
}

// Kept in memory only. The early return matters because callers may report the same brightness
// repeatedly, and each notify() makes the views update.
void BackgroundService::setBackdropBrightness(bool bright) {
    if (bright == m_backdropBright) return;
    m_backdropBright = bright;
    notify();
}

// An absent value means no news and leaves its field alone. Both fields are settled before the
// single notify(), so losing focus and being minimised in one call emits changed() once, and
// repeating the same report emits nothing. Nothing is stored, as this state belongs to the running
// window.
void BackgroundService::setWindowState(std::optional<bool> isFocused, std::optional<bool> isMinimized) {
    bool any = false;
    if (isFocused && *isFocused != m_focused) {
        m_focused = *isFocused;
        any = true;
    }
    if (isMinimized && *isMinimized != m_minimized) {
        m_minimized = *isMinimized;
        any = true;
    }
    if (any) notify();
}

// The write functions pass the value on as it is; limits and storing are left to the setter. The
// text given to fire() names the setter in the log.
void BackgroundService::writeMode(const QString& name) { fire(setMode(backgroundModeFromName(name)), "setMode"); }
void BackgroundService::writeBlurSigma(double v) { fire(setBlurSigma(v), "setBlurSigma"); }
void BackgroundService::writeDimOpacity(double v) { fire(setDimOpacity(v), "setDimOpacity"); }
void BackgroundService::writeGlassEnabled(bool v) { fire(setGlassEnabled(v), "setGlassEnabled"); }
void BackgroundService::writeGlassOpacity(double v) { fire(setGlassOpacity(v), "setGlassOpacity"); }
void BackgroundService::writeBackgroundOpacity(double v) { fire(setBackgroundOpacity(v), "setBackgroundOpacity"); }
void BackgroundService::writeBackgroundSpeed(double v) { fire(setBackgroundSpeed(v), "setBackgroundSpeed"); }
void BackgroundService::writeParticleEffect(const QString& v) { fire(setParticleEffect(v), "setParticleEffect"); }
void BackgroundService::writeParticleDensity(int v) { fire(setParticleDensity(v), "setParticleDensity"); }
void BackgroundService::writeParticleSpeed(double v) { fire(setParticleSpeed(v), "setParticleSpeed"); }
void BackgroundService::writeParticleOverlayAll(bool v) { fire(setParticleOverlayAll(v), "setParticleOverlayAll"); }
void BackgroundService::writeCustomParticleSize(double v) { fire(setCustomParticleSize(v), "setCustomParticleSize"); }
void BackgroundService::writeCustomParticleType(const QString& v) { fire(setCustomParticleType(v), "setCustomParticleType"); }
void BackgroundService::writeVisualizerStyle(const QString& v) { fire(setVisualizerStyle(v), "setVisualizerStyle"); }
void BackgroundService::writePauseAnimationsOnBlur(bool v) { fire(setPauseAnimationsOnBlur(v), "setPauseAnimationsOnBlur"); }
void BackgroundService::writeBackgroundPaused(bool v) { fire(setBackgroundPaused(v), "setBackgroundPaused"); }

// An empty path clears the backdrop, since nonEmpty() turns it into nullopt.
void BackgroundService::applyCustomImagePath(const QString& path) { fire(setCustomImagePath(nonEmpty(path)), "setCustomImagePath"); }
void BackgroundService::applyCustomParticleImagePath(const QString& path) {
    fire(setCustomParticleImagePath(nonEmpty(path)), "setCustomParticleImagePath");
}
// Passes all three numbers along, so hotspot and size are replaced even when an empty path clears
// the cursor.
void BackgroundService::applyCursor(const QString& path, double hotspotX, double hotspotY, double size) {
    fire(setCursor(nonEmpty(path), hotspotX, hotspotY, size), "setCursor");
}
void BackgroundService::applyCustomCover(const QString& path, double speed, bool overrideAll) {
    fire(setCustomCover(nonEmpty(path), speed, overrideAll), "setCustomCover");
}
// The pulse flag is set and stored in either case, also when an empty path removes the image.
void BackgroundService::applyVisualizerImage(const QString& path, bool pulse) {
    fire(setVisualizerImage(nonEmpty(path), pulse), "setVisualizerImage");
}
void BackgroundService::forgetSavedBackground(const QString& path) { fire(removeSavedBackground(path), "removeSavedBackground"); }

}  // namespace sorvane
