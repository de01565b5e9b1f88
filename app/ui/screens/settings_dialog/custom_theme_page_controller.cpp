/*
 * Backs the custom theme page by reading its values from the shared theme, background and preset
 * services and sending edits back to them. Simple controls go through run(), which starts a
 * service task without waiting, and a service's change signal is passed on as the controller's
 * own. Longer handlers are coroutines: they await the service change first and snapshot the result
 * second, since buildLiveTheme() can only record what the services already hold. The controller
 * itself keeps little beyond the studio tab, the typed name and a pending export. Packages and
 * JSON are exported from such snapshots, while imports end in applyTheme().
 */
#include "custom_theme_page_controller.h"

#include "appearance_pages_controllers.h"
#include "core/appearance/background_service.h"
#include "core/appearance/font_service.h"
#include "core/appearance/theme_service.h"
#include "core/custom_themes/custom_theme_manager.h"
#include "core/file_picker/file_picker.h"
#include "core/platform/detached_task.h"
#include "core/settings_window/appearance_pages.h"
#include "ui/shell/navigation_service.h"
#include "ui/theme/shell_language.h"

#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QSaveFile>
#include <QUrl>

#include <quazip.h>

#include <cmath>
#include <stdexcept>

namespace sorvane {

namespace settings {

namespace {
// Fallback for the primary colour when neither the theme service nor an active theme supplies one;
// accentSwatches() falls back to the same value.
constexpr quint32 kDefaultAccent = 0xFF1DB954;
// Used only when no theme is active, because the live background colour has no other source than
// the active theme.
constexpr quint32 kDefaultBackground = 0xFF070709;
// Turns the services' "empty text means no file" into the model's "no value means no file". The
// setters that must hand back an unchanged path use it too, so an absent file stays absent instead
// of becoming an empty path.
std::optional<QString> nonEmpty(const QString& text) { return text.isEmpty() ? std::nullopt : std::optional<QString>(text); }
}  // namespace

// Collects the current look into one model. The order of preference differs by field: most come
// straight from the services, while name, primary colour and font path fall back to the active
// theme. Time is passed in rather than read here, so the result depends on the arguments alone.
CustomThemeModel buildLiveTheme(const std::optional<CustomThemeModel>& active, const QString& nameField,
                                const ThemeService& theme, const BackgroundService& bg, const FontService& fonts, qint64 nowMs) {
    CustomThemeModel m;
    // An active theme lends its id, so the snapshot stands for that same theme with its current
    // settings. Without one the id is built from the time: nowMs 1500 gives "custom_1500".
    m.id = active ? active->id : QStringLiteral("custom_%1").arg(nowMs);
    // The typed name wins over the active theme's name, but only after trimming: "  Night " gives
    // "Night", and a field of spaces counts as empty and falls through to the active name or the
    // default.
    const QString typed = nameField.trimmed();
    m.name = !typed.isEmpty() ? typed : active ? active->name : QString::fromUtf8(CustomThemeModel::kDefaultName);
    m.primaryColor = theme.customColor() ? theme.customColor()->rgba() : active ? active->primaryColor : kDefaultAccent;
    m.secondaryColor = theme.themeData().colorScheme.secondary.rgba();
    m.backgroundColor = active ? active->backgroundColor : kDefaultBackground;
    // Left unset when the user has no button colour of their own, which is how the model tells
    // "follow the theme" from a fixed colour.
    if (theme.customButtonColor()) m.buttonColor = theme.customButtonColor()->rgba();
    m.backgroundMode = bg.mode();
    m.backgroundPath = nonEmpty(bg.customImagePathText());
    m.backgroundSpeed = bg.backgroundSpeed();
    m.backgroundBlur = bg.blurSigma();
    m.backgroundDim = bg.dimOpacity();
    m.backgroundOpacity = bg.backgroundOpacity();
    m.particleEffect = bg.particleEffect();
    m.particleDensity = bg.particleDensity();
    m.particleSpeed = bg.particleSpeed();
    m.particleOverlayAll = bg.particleOverlayAll();
    m.cursorPath = nonEmpty(bg.cursorPathText());
    m.cursorHotspotX = bg.cursorHotspotX();
    m.cursorHotspotY = bg.cursorHotspotY();
    m.cursorSize = bg.cursorSize();
    m.customCoverPath = nonEmpty(bg.customCoverPathText());
    m.customCoverSpeed = bg.customCoverSpeed();
    m.customCoverOverrideAll = bg.customCoverOverrideAll();
    m.visualizerStyle = bg.visualizerStyle();
    m.visualizerImagePath = nonEmpty(bg.visualizerImagePathText());
    m.visualizerImagePulse = bg.visualizerImagePulse();
    m.customParticleImagePath = nonEmpty(bg.customParticleImagePathText());
    m.customParticleSize = bg.customParticleSize();
    m.customParticleType = bg.customParticleType();
    // An unset path and an empty one are treated alike: both fall back to the active theme's font,
    // and to no font when no theme is active.
    m.customFontPath = fonts.customFontPath() && !fonts.customFontPath()->isEmpty() ? fonts.customFontPath()
                       : active                                                     ? active->customFontPath
                                                                                    : std::nullopt;
    m.customFontScope = fonts.customFontScope();
    return m;
}

// Works without a separator too: lastIndexOf() then returns -1, so mid(0) yields the whole text.
// "/pics/a.png" gives "a.png", and a path ending in a slash gives an empty name.
QString lastPathPart(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

namespace {
// Builds the caption with two decimals and an optional tag. The tag is chosen from the unrounded
// speed, so 0.899 reads "0.90x (Slow)" while exactly 0.9 gets no tag. fastTag turns on the tag
// above 1.1; the slow tag doesn't depend on it.
QString speedLabel(double speed, bool en, bool fastTag, const char* enLabel, const char* ruLabel) {
    QString text = QString::fromUtf8(en ? enLabel : ruLabel) + QString::number(speed, 'f', 2) + QStringLiteral("x ");
    if (speed < 0.9) text += en ? QStringLiteral("(Slow)") : QStringLiteral("(Замедленно)");
    else if (fastTag && speed > 1.1) text += en ? QStringLiteral("(Fast)") : QStringLiteral("(Ускорено)");
    return text;
}
}  // namespace

// Tags both ends of the range: in English 0.5 gives "Background playback speed: 0.50x (Slow)" and
// 1.5 ends in "1.50x (Fast)".
QString backdropSpeedLabel(double speed, bool en) {
    return speedLabel(speed, en, true, "Background playback speed: ", "Скорость анимации фона: ");
}
// Passes false for the fast tag, so a cover at 1.5 shows just "1.50x" where the backdrop label
// would add "(Fast)".
QString coverSpeedLabel(double speed, bool en) {
    return speedLabel(speed, en, false, "Cover GIF animation speed: ", "Скорость анимации GIF-обложки: ");
}

// Decides by extension alone and ignores case, so "Clip.MP4" is a video. The file isn't opened,
// and an unknown or missing extension counts as an image.
QString libraryTileKind(const QString& path) {
    const QString lower = path.toLower();
    if (lower.endsWith(QLatin1String(".gif"))) return QStringLiteral("gif");
    for (const char* ext : {".mp4", ".webm", ".mkv", ".mov"})
        if (lower.endsWith(QLatin1String(ext))) return QStringLiteral("video");
    return QStringLiteral("image");
}

// Counts the archive entries under assets/. A result of -1 means the bytes can't be opened as a
// ZIP, which callers must keep apart from 0, a valid package without assets. Entries "theme.json",
// "assets/a.png" and "assets/b.gif" give 2.
int packageAssetCount(const QByteArray& bytes) {
    // QBuffer wants a pointer to a non-const array. The copy shares its data with the argument
    // until one of them is written to, so it costs little.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip)) return -1;
    int count = 0;
    for (const QString& name : zip.getFileNameList())
        if (name.startsWith(QLatin1String("assets/"))) ++count;
    zip.close();
    return count;
}

}  // namespace settings

using namespace settings;

namespace {
bool english() { return ShellLanguage::instance().isEn(); }
// Picks the text by the language at the moment of the call. UTF-8 decoding is required, as the
// Russian literals aren't Latin-1.
QString pick(const char* en, const char* ru) { return QString::fromUtf8(english() ? en : ru); }
ThemeService& theme() { return ThemeService::instance(); }
BackgroundService& backdrop() { return BackgroundService::instance(); }
CustomThemeManager& themes() { return CustomThemeManager::instance(); }
qint64 now() { return QDateTime::currentMSecsSinceEpoch(); }
QString quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }
// Keeps "no file" as an empty string, so the page can test the URL itself for emptiness.
QString urlOf(const QString& path) { return path.isEmpty() ? QString() : QUrl::fromLocalFile(path).toString(); }
bool isGifPath(const QString& path) { return path.toLower().endsWith(QLatin1String(".gif")); }

QColor mix(QColor a, QColor b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t), 1.0f);
}

// Lists the swatches in the order of swatches(), which lets a tile's index serve directly as the
// argument of pickAccent() and pickButtonColor(). With no chosen colour, no tile is selected.
QVariantList swatchList(const std::optional<QColor>& chosen) {
    QVariantList out;
    for (const Swatch& s : swatches())
        out.append(QVariantMap{{QStringLiteral("name"), s.name},
                               {QStringLiteral("color"), s.color},
                               {QStringLiteral("light"), isLightColor(s.color)},
                               {QStringLiteral("selected"), chosen && sameArgb(*chosen, s.color)}});
    return out;
}

// One row of a static chip table. The id is the value compared with the service's current setting,
// so it must match the service's spelling exactly; the two labels are only for display.
struct Chip {
    const char* id;
    const char* en;
    const char* ru;
    const char* icon;
};
}  // namespace

// Lets an ordinary, non-coroutine setter start a service task and return at once. The text in what
// names the operation for startLogged(); nothing reports the outcome back to the caller.
void CustomThemePageController::run(QCoro::Task<> task, const char* what) {
    startLogged(std::move(task), QStringLiteral("[SettingsDialog] "), what);
}

// Forwards four sources into one signal, so a change made elsewhere, such as a language switch
// that alters the labels, reaches this page as well. Each connection has this object as its
// receiver and ends with it.
CustomThemePageController::CustomThemePageController(QObject* parent) : QObject(parent) {
    connect(&ThemeService::instance(), &ThemeService::changed, this, &CustomThemePageController::changed);
    connect(&BackgroundService::instance(), &BackgroundService::changed, this, &CustomThemePageController::changed);
    connect(&CustomThemeManager::instance(), &CustomThemeManager::changed, this, &CustomThemePageController::changed);
    connect(&ShellLanguage::instance(), &ShellLanguage::changed, this, &CustomThemePageController::changed);
}

// Only tabs 0 and 1 exist. Any other number is ignored and the current tab stays, and setting the
// same tab again emits nothing.
void CustomThemePageController::setStudioTab(int tab) {
    if (tab == m_studioTab || (tab != 0 && tab != 1)) return;
    m_studioTab = tab;
    Q_EMIT studioTabChanged();
}

// Keeps the text exactly as typed, spaces included, so the field isn't altered while the user
// writes. Trimming happens where the name is used, in buildLiveTheme() and saveThemeToPresets().
void CustomThemePageController::setThemeName(const QString& name) {
    if (name == m_themeName) return;
    m_themeName = name;
    Q_EMIT themeNameChanged();
}

// Takes a fresh snapshot on each call. Handlers that change a setting must await that change
// before calling this, or the old value ends up in the model.
CustomThemeModel CustomThemePageController::liveTheme() const {
    return buildLiveTheme(themes().activeTheme(), m_themeName, theme(), backdrop(), FontService::instance(), now());
}

// ---- what the page shows

QVariantList CustomThemePageController::presets() const {
    const auto& active = themes().activeTheme();
    QVariantList out;
    for (const CustomThemeModel& t : themes().allThemes()) {
        const QString path = t.backgroundPath.value_or(QString());
        // The disk is checked on every read of the list. If the backdrop file is missing, all
        // three preview fields come out empty or false and the tile has only its colours to show.
        const bool preview = !path.isEmpty() && QFileInfo(path).isFile();
        const QColor bg = QColor::fromRgba(t.backgroundColor);
        const QColor primary = QColor::fromRgba(t.primaryColor);
        QColor secondary = QColor::fromRgba(t.secondaryColor);
        // Only the tile's secondary colour is made translucent here; the theme keeps its own
        // value, as the change is made to a local copy.
        secondary.setAlphaF(0.35f);
        // A theme counts as built in when its id starts with "preset_". Ids made by savePreset()
        // start with "user_preset_", so "user_preset_1500" contains that text but isn't matched.
        out.append(QVariantMap{{QStringLiteral("id"), t.id},
                               {QStringLiteral("name"), t.name},
                               {QStringLiteral("builtIn"), t.id.startsWith(QLatin1String("preset_"))},
                               {QStringLiteral("active"), active && active->id == t.id},
                               {QStringLiteral("preview"), preview ? urlOf(path) : QString()},
                               {QStringLiteral("previewGif"), preview && isGifPath(path)},
                               {QStringLiteral("previewPath"), preview ? path : QString()},
                               {QStringLiteral("background"), bg},
                               {QStringLiteral("middle"), mix(bg, primary, 0.45)},
                               {QStringLiteral("secondary"), secondary},
                               {QStringLiteral("primary"), primary},
                               {QStringLiteral("particles"), t.particleEffect != u"none"}});
    }
    return out;
}

QVariantList CustomThemePageController::library() const {
    const QString current = backdrop().customImagePathText();
    QVariantList out;
    // The current tile is found by comparing paths as plain text, so two spellings of the same
    // file count as different.
    for (const QString& path : backdrop().savedBackgrounds())
        out.append(QVariantMap{{QStringLiteral("path"), path},
                               {QStringLiteral("url"), urlOf(path)},
                               {QStringLiteral("name"), lastPathPart(path)},
                               {QStringLiteral("kind"), libraryTileKind(path)},
                               {QStringLiteral("current"), path == current}});
    return out;
}

// Without a custom colour the default accent stands in, so its swatch, if the list has one, shows
// as selected. The button swatches have no such fallback: there, nothing selected means the button
// follows the theme.
QVariantList CustomThemePageController::accentSwatches() const {
    return swatchList(theme().customColor().value_or(QColor::fromRgba(0xFF1DB954)));
}
QVariantList CustomThemePageController::buttonSwatches() const { return swatchList(theme().customButtonColor()); }
// Having no button colour is itself the setting "match the theme"; useThemeButtonColor() brings it
// about by clearing the colour.
bool CustomThemePageController::matchTheme() const { return !theme().customButtonColor(); }
// The colour buttons really get: the user's own, otherwise the theme's accent. buttonFill() and
// both lightness checks go through here, so the sample and the real fill can't differ.
QColor CustomThemePageController::sampleColor() const { return theme().customButtonColor().value_or(accent()); }
bool CustomThemePageController::sampleLight() const { return isLightColor(sampleColor()); }
QColor CustomThemePageController::accent() const { return theme().themeData().colorScheme.primary; }
QColor CustomThemePageController::secondary() const { return theme().themeData().colorScheme.secondary; }
QColor CustomThemePageController::buttonFill() const { return sampleColor(); }
bool CustomThemePageController::buttonFillLight() const { return sampleLight(); }

// True only when the active theme is among the user's own themes. An active theme found in
// allThemes() but not in userThemes() gives false, as does having no active theme.
bool CustomThemePageController::canDeletePreset() const {
    const auto& active = themes().activeTheme();
    if (!active) return false;
    for (const CustomThemeModel& t : themes().userThemes())
        if (t.id == active->id) return true;
    return false;
}
QString CustomThemePageController::activeName() const {
    return themes().activeTheme() ? themes().activeTheme()->name : QString();
}

double CustomThemePageController::dim() const { return backdrop().dimOpacity(); }
double CustomThemePageController::backgroundOpacity() const { return backdrop().backgroundOpacity(); }
QString CustomThemePageController::imagePath() const { return backdrop().customImagePathText(); }
QString CustomThemePageController::imageUrl() const { return urlOf(imagePath()); }
QString CustomThemePageController::coverUrl() const { return urlOf(coverPath()); }
bool CustomThemePageController::imageIsGif() const { return backdrop().isCustomMediaGif(); }
bool CustomThemePageController::imageIsVideo() const { return backdrop().isCustomMediaVideo(); }
bool CustomThemePageController::paused() const { return backdrop().isBackgroundPaused(); }
double CustomThemePageController::backgroundSpeed() const { return backdrop().backgroundSpeed(); }
QString CustomThemePageController::backgroundSpeedLabel() const { return backdropSpeedLabel(backgroundSpeed(), english()); }
double CustomThemePageController::blur() const { return backdrop().blurSigma(); }

QVariantList CustomThemePageController::particleChips() const {
    static const Chip chips[] = {{"none", "No particles", "Без частиц", "close"},
                                 {"rain", "Rain", "Дождь (Rain)", "cloud_wave"},
                                 {"snow", "Snow", "Снег (Snow)", "cloud"},
                                 {"stars", "Stars", "Звёзды (Stars)", "sparkles"},
                                 {"matrix", "Matrix", "Матрица (Matrix)", "type"}};
    QVariantList out;
    for (const Chip& c : chips)
        out.append(QVariantMap{{QStringLiteral("id"), QString::fromLatin1(c.id)},
                               {QStringLiteral("label"), pick(c.en, c.ru)},
                               {QStringLiteral("icon"), QString::fromLatin1(c.icon)},
                               {QStringLiteral("selected"), backdrop().particleEffect() == QLatin1String(c.id)}});
    return out;
}
QString CustomThemePageController::particleEffect() const { return backdrop().particleEffect(); }
int CustomThemePageController::particleDensity() const { return backdrop().particleDensity(); }
double CustomThemePageController::particleSpeed() const { return backdrop().particleSpeed(); }
bool CustomThemePageController::particleOverlayAll() const { return backdrop().particleOverlayAll(); }
QString CustomThemePageController::cursorPath() const { return backdrop().cursorPathText(); }
double CustomThemePageController::cursorSize() const { return backdrop().cursorSize(); }
QString CustomThemePageController::coverPath() const { return backdrop().customCoverPathText(); }
double CustomThemePageController::coverSpeed() const { return backdrop().customCoverSpeed(); }
QString CustomThemePageController::coverSpeedText() const { return coverSpeedLabel(coverSpeed(), english()); }
bool CustomThemePageController::coverOverrideAll() const { return backdrop().customCoverOverrideAll(); }

QVariantList CustomThemePageController::visualizerChips() const {
    static const Chip chips[] = {{"bars", "Bars", "Столбцы (Bars)", "signal"},
                                 {"wave", "Wave", "Волна (Wave)", "wave_path"},
                                 {"mirror", "Mirror", "Зеркало (Mirror)", "capsule_fill"},
                                 {"radial", "Radial", "Круговой (Radial)", "circle_fill"},
                                 {"none", "Disabled", "Выключен", "close"}};
    // A visualizer image takes precedence over the drawn styles, so while one is set no chip is
    // selected, even though the service still reports a style.
    const bool noImage = backdrop().visualizerImagePathText().isEmpty();
    QVariantList out;
    for (const Chip& c : chips)
        out.append(QVariantMap{{QStringLiteral("id"), QString::fromLatin1(c.id)},
                               {QStringLiteral("label"), pick(c.en, c.ru)},
                               {QStringLiteral("icon"), QString::fromLatin1(c.icon)},
                               {QStringLiteral("selected"), noImage && backdrop().visualizerStyle() == QLatin1String(c.id)}});
    return out;
}
QString CustomThemePageController::visualizerStyle() const { return backdrop().visualizerStyle(); }
QString CustomThemePageController::visualizerImage() const { return backdrop().visualizerImagePathText(); }
bool CustomThemePageController::visualizerPulse() const { return backdrop().visualizerImagePulse(); }

// ---- handlers

QCoro::Task<bool> CustomThemePageController::saveLiveTheme() { co_return co_await themes().saveTheme(liveTheme()); }

// Shared by the cursor, cover, visualizer and import pickers. An empty result covers a cancel, a
// picker failure and a controller destroyed while the dialog was open, so one isEmpty() test is
// enough for callers. The title also serves as the filter's name, and extensions are given without
// a dot.
QCoro::Task<QString> CustomThemePageController::pickOne(QString title, QStringList extensions) {
    QPointer<CustomThemePageController> self(this);
    const QString chosen = co_await pickOneFile(title, title, extensions);
    // A cancel stays silent; the user is told something only when the picker recorded a failure.
    // The guard comes first, because say() needs a living controller.
    if (self && chosen.isEmpty() && !FilePicker::lastFailure().isEmpty()) say(filePickerFailureText(), false);
    co_return self ? chosen : QString();
}

QCoro::Task<> CustomThemePageController::pickAccent(int index) {
    // The index comes from the page, so both ends are checked before at() is reached. With ten
    // swatches, 0 to 9 pass while -1 and 10 do nothing.
    if (index < 0 || index >= swatches().size()) co_return;
    co_await theme().setTheme(QStringLiteral("custom"), swatches().at(index).color);
}

// Clears the colour before saving, so the snapshot leaves the button colour unset. In the opposite
// order the saved theme would still carry the old one.
QCoro::Task<> CustomThemePageController::useThemeButtonColor() {
    co_await theme().setCustomButtonColor(std::nullopt);
    co_await saveLiveTheme();
}

QCoro::Task<> CustomThemePageController::pickButtonColor(int index) {
    if (index < 0 || index >= swatches().size()) co_return;
    co_await theme().setCustomButtonColor(swatches().at(index).color);
    co_await saveLiveTheme();
}

// Saves the current look as a new theme and makes it the active one. A blank name ends the call
// without a message.
QCoro::Task<> CustomThemePageController::saveThemeToPresets() {
    QPointer<CustomThemePageController> self(this);
    const QString name = m_themeName.trimmed();
    if (name.isEmpty()) co_return;
    // The snapshot bears the active theme's id, so a new id is set here; otherwise the save would
    // go out under the id of the theme the user started from.
    CustomThemeModel::Changes changes;
    changes.id = QStringLiteral("custom_%1").arg(now());
    changes.name = name;
    const CustomThemeModel saved = liveTheme().copyWith(changes);
    co_await themes().saveTheme(saved);
    co_await themes().applyTheme(saved);
    if (self) say(pick("Theme ", "Тема ") + quoted(name) + pick(" saved to presets!", " сохранена в пресеты!"), true);
}

QCoro::Task<> CustomThemePageController::deleteActivePreset() {
    QPointer<CustomThemePageController> self(this);
    if (!themes().activeTheme()) co_return;
    // Id and name are copied out before the delete, since the closing message needs the name once
    // the theme is gone.
    const QString id = themes().activeTheme()->id;
    const QString name = themes().activeTheme()->name;
    co_await themes().deleteTheme(id);
    if (self) say(pick("Theme ", "Тема ") + quoted(name) + pick(" deleted", " удалена"), true);
}

QString CustomThemePageController::presetName(const QString& id) const {
    for (const CustomThemeModel& t : themes().allThemes())
        if (t.id == id) return t.name;
    return {};
}

// The id is taken by value because a coroutine outlives its caller's arguments: a reference could
// dangle after the first suspension.
QCoro::Task<> CustomThemePageController::applyPreset(QString id) {
    QPointer<CustomThemePageController> self(this);
    // Holds a copy of the theme, so nothing points into the manager's list while applyTheme() is
    // awaited. An unknown id leaves it empty and the call ends quietly.
    std::optional<CustomThemeModel> chosen;
    for (const CustomThemeModel& t : themes().allThemes())
        if (t.id == id) chosen = t;
    if (!chosen) co_return;
    co_await themes().applyTheme(*chosen);
    if (!self) co_return;
    // The typed name outranks the active theme's name in buildLiveTheme(). Without this update,
    // the next snapshot would give the newly applied theme whatever text was left in the field.
    setThemeName(chosen->name);
    say(QStringLiteral("Применена тема ") + quoted(chosen->name), true, 1400);
}

QCoro::Task<> CustomThemePageController::deletePreset(QString id) { co_await themes().deleteTheme(id); }

QCoro::Task<> CustomThemePageController::addBackground() {
    const QString path = co_await pickBackdropFile();
    if (path.isEmpty()) {
        if (!FilePicker::lastFailure().isEmpty()) say(filePickerFailureText(), false);
        co_return;
    }
    co_await useBackground(path);
}

// Sets the path before switching the mode, so custom image mode never starts with the previous
// file. The save comes last, because the snapshot reads both values.
QCoro::Task<> CustomThemePageController::useBackground(QString path) {
    co_await backdrop().setCustomImagePath(path);
    co_await backdrop().setMode(BackgroundMode::customImage);
    co_await saveLiveTheme();
}

QCoro::Task<> CustomThemePageController::removeBackground(QString path) {
    co_await backdrop().removeSavedBackground(path);
    // Only removing the file in use resets the backdrop to a solid one; removing any other entry
    // leaves it alone. The check follows the await, so it judges by the path set at that point.
    if (backdrop().customImagePathText() == path) {
        co_await backdrop().setCustomImagePath(std::nullopt);
        co_await backdrop().setMode(BackgroundMode::solid);
    }
}

// Like the other setters built on run(), this changes the service and doesn't save the theme. The
// new value enters a theme the next time a snapshot is taken.
void CustomThemePageController::setDim(double v) { run(backdrop().setDimOpacity(v), "setDimOpacity"); }
void CustomThemePageController::setBackgroundOpacity(double v) { run(backdrop().setBackgroundOpacity(v), "setBackgroundOpacity"); }

QCoro::Task<> CustomThemePageController::chooseBackdropFile() { co_await addBackground(); }

QCoro::Task<> CustomThemePageController::clearBackdrop() {
    co_await backdrop().setCustomImagePath(std::nullopt);
    co_await backdrop().setMode(BackgroundMode::solid);
    co_await saveLiveTheme();
}

void CustomThemePageController::setPaused(bool on) { run(backdrop().setBackgroundPaused(on), "setBackgroundPaused"); }
void CustomThemePageController::setBackgroundSpeed(double v) {
    // Rounds to two decimals, the precision the label shows: 1.2345 becomes 123.45, then 123, then
    // 1.23.
    run(backdrop().setBackgroundSpeed(std::round(v * 100) / 100), "setBackgroundSpeed");
}
void CustomThemePageController::setBlur(double v) { run(backdrop().setBlurSigma(v), "setBlurSigma"); }
void CustomThemePageController::setParticleEffect(const QString& id) { run(backdrop().setParticleEffect(id), "setParticleEffect"); }
void CustomThemePageController::setParticleDensity(double v) {
    // The slider delivers a fraction but the service takes a whole number, so the nearest is used:
    // 49.6 gives 50, where a bare int() would cut it to 49.
    run(backdrop().setParticleDensity(int(std::lround(v))), "setParticleDensity");
}
void CustomThemePageController::setParticleSpeed(double v) {
    // One decimal is kept here, not two as for the backdrop speed: 1.26 becomes 12.6, then 13,
    // then 1.3.
    run(backdrop().setParticleSpeed(std::round(v * 10) / 10), "setParticleSpeed");
}
void CustomThemePageController::setParticleOverlayAll(bool on) { run(backdrop().setParticleOverlayAll(on), "setParticleOverlayAll"); }

QCoro::Task<> CustomThemePageController::chooseCursor() {
    const QStringList extensions{QStringLiteral("cur"), QStringLiteral("png"), QStringLiteral("ico")};
    const QString path = co_await pickOne(pick("Choose .cur / .png", "Выбрать .cur / .png"), extensions);
    // Nothing to do after a cancel or a failure; pickOne() has already reported the latter.
    if (path.isEmpty()) co_return;
    co_await backdrop().setCursor(path);
    co_await saveLiveTheme();
}

QCoro::Task<> CustomThemePageController::resetCursor() {
    co_await backdrop().setCursor(std::nullopt);
    co_await saveLiveTheme();
}

void CustomThemePageController::setCursorSize(double v) {
    // The first argument is the cursor file, and passing no value is how resetCursor() drops it.
    // The current path is therefore handed back when only the size changes. The two hotspot
    // arguments are left without a value.
    run(backdrop().setCursor(nonEmpty(backdrop().cursorPathText()), std::nullopt, std::nullopt, v), "setCursor");
}

QCoro::Task<> CustomThemePageController::chooseCover() {
    const QStringList extensions{QStringLiteral("gif"), QStringLiteral("png"), QStringLiteral("jpg"),
                                           QStringLiteral("jpeg"), QStringLiteral("webp")};
    const QString path = co_await pickOne(pick("Choose cover", "Выбрать обложку"), extensions);
    if (path.isEmpty()) co_return;
    co_await backdrop().setCustomCover(path);
    co_await saveLiveTheme();
}

QCoro::Task<> CustomThemePageController::clearCover() {
    co_await backdrop().setCustomCover(std::nullopt);
    co_await saveLiveTheme();
}

void CustomThemePageController::setCoverOverrideAll(bool on) {
    // Hands the current cover path back, since an empty first argument is what clearCover() uses
    // to remove the cover. The speed is left without a value, as only the flag is meant to change.
    run(backdrop().setCustomCover(nonEmpty(backdrop().customCoverPathText()), std::nullopt, on), "setCustomCover");
}
void CustomThemePageController::setCoverSpeed(double v) {
    // Same rule for the path as in setCoverOverrideAll(). The speed is rounded to the two decimals
    // of its label, so 0.874 is stored as 0.87.
    run(backdrop().setCustomCover(nonEmpty(backdrop().customCoverPathText()), std::round(v * 100) / 100), "setCustomCover");
}

// Choosing a style also drops the visualizer image, because visualizerChips() selects no chip
// while an image is set.
void CustomThemePageController::setVisualizerStyle(const QString& id) {
    run(backdrop().setVisualizerImage(std::nullopt), "setVisualizerImage");
    run(backdrop().setVisualizerStyle(id), "setVisualizerStyle");
}
void CustomThemePageController::clearVisualizerImage() { run(backdrop().setVisualizerImage(std::nullopt), "setVisualizerImage"); }

QCoro::Task<> CustomThemePageController::chooseVisualizerImage() {
    const QStringList extensions{QStringLiteral("gif"), QStringLiteral("png"), QStringLiteral("jpg"),
                                           QStringLiteral("jpeg"), QStringLiteral("webp"), QStringLiteral("svg")};
    const QString path = co_await pickOne(pick("Choose GIF/photo...", "Выбрать GIF/фото..."), extensions);
    if (path.isEmpty()) co_return;
    co_await backdrop().setVisualizerImage(path);
}

void CustomThemePageController::setVisualizerPulse(bool on) {
    // The image path is passed again along with the flag; without it the call would clear the
    // image, as clearVisualizerImage() does.
    run(backdrop().setVisualizerImage(nonEmpty(backdrop().visualizerImagePathText()), on), "setVisualizerImage");
}

void CustomThemePageController::openCreator() { NavigationService::instance().showThemeCreator(); }
void CustomThemePageController::openWorkshop() { NavigationService::instance().showThemeWorkshop(); }

// ---- packages

QCoro::Task<> CustomThemePageController::exportTheme(CustomThemeModel exported) {
    QPointer<CustomThemePageController> self(this);
    try {
        // The package is built before the dialog opens, so the file holds the theme as it was when
        // the export was requested, even if settings change in the meantime.
        const QByteArray bytes = themes().exportThemeToSorvthBytes(exported);
        const QList<FilePicker::Filter> filters{{QStringLiteral("Sorvane (.sorvth, .zip)"), {QStringLiteral("*.sorvth"), QStringLiteral("*.zip")}}};
        const QString chosen = co_await FilePicker::instance().saveFile(QStringLiteral("Экспорт темы Sorvane (.sorvth)"), filters,
                                                                        suggestedPackageName(exported.name));
        if (!self) co_return;
        if (chosen.isEmpty()) {
            if (!FilePicker::lastFailure().isEmpty()) say(filePickerFailureText(), false);
            co_return;
        }
        // From here on this path is used, not the picker's answer, so the folder, the file and the
        // closing message all refer to the same target.
        const QString path = packagePathFor(chosen);
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) throw std::runtime_error(("cannot create the folder of " + path).toStdString());
        // QSaveFile writes to a temporary file and replaces the target only in commit(). A failed
        // or short write therefore leaves an existing package as it was. The tests run from left
        // to right, so commit() isn't reached after a short write.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw std::runtime_error((path + QStringLiteral(": ") + file.errorString()).toStdString());
        const int assets = packageAssetCount(bytes);
        if (assets < 0) throw std::runtime_error("the written package is no ZIP archive");
        // Size in units of 1024 bytes with one decimal: 1536 bytes gives "1.5".
        const QString size = QString::number(double(bytes.size()) / 1024.0, 'f', 1);
        say(QStringLiteral("Тема ") + quoted(exported.name) + QStringLiteral(" экспортирована в ") + path
                + QStringLiteral(" (ассетов в архиве: %1, %2 КБ)").arg(assets).arg(size),
            true);
    } catch (const std::exception& error) {
        const QString why = QString::fromUtf8(error.what());
        qDebug().noquote() << QStringLiteral("[SettingsDialog] Export .sorvth error: ") + why;
        if (self) say(QStringLiteral("Ошибка экспорта темы: ") + why, false);
    }
}

// Finds the theme by id and stops at the first match; an unknown id does nothing. exportTheme()
// receives its own copy, so later changes to the list don't affect a running export.
void CustomThemePageController::requestExportPreset(const QString& id) {
    for (const CustomThemeModel& t : themes().allThemes())
        if (t.id == id) {
            run(exportTheme(t), "exportTheme");
            return;
        }
}
void CustomThemePageController::requestExportLive() { run(exportTheme(liveTheme()), "exportTheme"); }

// Freezes the current look and returns what the export dialog shows. The snapshot is kept so that
// requestExportPending() packs the very theme whose JSON was displayed, not a newer state.
QVariantMap CustomThemePageController::openJsonExport() {
    m_pendingExport = liveTheme();
    const CustomThemeModel& t = *m_pendingExport;
    QStringList lines;
    const std::pair<const char*, std::optional<QString>> assets[] = {
        {"• Фон: ", t.backgroundPath}, {"• Курсор: ", t.cursorPath}, {"• Обложка: ", t.customCoverPath},
        {"• Визуализатор: ", t.visualizerImagePath}};
    // Lists only assets that have a path, as label, short name and full path: a backdrop at
    // "/pics/a.png" gives "• Фон: a.png (/pics/a.png)".
    for (const auto& [label, path] : assets)
        if (path && !path->isEmpty())
            lines << QString::fromUtf8(label) + lastPathPart(*path) + QStringLiteral(" (") + *path + QLatin1Char(')');
    return {{QStringLiteral("name"), t.name},
            {QStringLiteral("json"), QString::fromUtf8(t.encodeJson())},
            {QStringLiteral("hasAssets"), t.hasLocalAssets()},
            {QStringLiteral("assetLines"), lines}};
}

// Does nothing until openJsonExport() has stored a snapshot. The snapshot isn't used up, so the
// same theme can be exported more than once.
void CustomThemePageController::requestExportPending() {
    if (m_pendingExport) run(exportTheme(*m_pendingExport), "exportTheme");
}

void CustomThemePageController::copyJson(const QString& json) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(json);
    say(QStringLiteral("JSON темы скопирован в буфер обмена!"), true, 4000);
}

QCoro::Task<> CustomThemePageController::importFromFile() {
    QPointer<CustomThemePageController> self(this);
    const QStringList extensions{QStringLiteral("sorvth"), QStringLiteral("zip"), QStringLiteral("json")};
    const QString path = co_await pickOne(QStringLiteral("Выбрать файл (.sorvth / .zip / .json)"), extensions);
    if (!self || path.isEmpty()) co_return;
    // The dialog closes once a file has been chosen, before it is read, so the result shows up as
    // a message on the page. After a cancel this point isn't reached and the dialog stays open.
    Q_EMIT importDialogCloseRequested();
    // Declared outside the try block so that both kinds of failure, an exception and an empty
    // result, lead to the same message below. The exception's text goes to the log only.
    std::optional<CustomThemeModel> imported;
    try {
        imported = co_await themes().importThemeFromFile(path);
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("[SettingsDialog] import error: ") + QString::fromUtf8(error.what());
    }
    if (!self) co_return;
    if (!imported) {
        say(QStringLiteral("Ошибка импорта: не удалось прочитать тему из файла"), false, 4000);
        co_return;
    }
    co_await themes().applyTheme(*imported);
    if (self) say(QStringLiteral("Тема ") + quoted(imported->name) + QStringLiteral(" успешно импортирована и применена!"), true);
}

// Blank text is ignored and the dialog stays open. Otherwise it closes after the import attempt,
// whether or not that succeeded, and a theme that was read is applied straight away.
QCoro::Task<> CustomThemePageController::importFromJson(QString text) {
    QPointer<CustomThemePageController> self(this);
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) co_return;
    const std::optional<CustomThemeModel> imported = co_await themes().importThemeFromJson(trimmed.toUtf8());
    if (!self) co_return;
    Q_EMIT importDialogCloseRequested();
    if (!imported) {
        say(QStringLiteral("Ошибка импорта: неверный формат JSON темы"), false, 4000);
        co_return;
    }
    co_await themes().applyTheme(*imported);
    if (self) say(QStringLiteral("Тема ") + quoted(imported->name) + QStringLiteral(" успешно импортирована и применена!"), true);
}

// Saves the current look under a new name and applies it. Unlike saveThemeToPresets(), which
// copies the whole snapshot, this one carries over a chosen set of fields, so a field added to the
// model must also be added here to be part of a preset.
QCoro::Task<> CustomThemePageController::savePreset(QString name) {
    QPointer<CustomThemePageController> self(this);
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) co_return;
    // Taken before the first await, so all copied fields come from the same moment.
    const CustomThemeModel live = liveTheme();
    // Only the fields a preset carries; the rest keep the model's defaults (no button colour, no
    // particle image, no font).
    CustomThemeModel preset;
    // A new id per preset, so the active theme's id isn't reused. The "user_" prefix also keeps
    // presets() from marking it as built in.
    preset.id = QStringLiteral("user_preset_%1").arg(now());
    preset.name = trimmed;
    preset.primaryColor = live.primaryColor;
    preset.secondaryColor = live.secondaryColor;
    preset.backgroundColor = live.backgroundColor;
    preset.backgroundMode = live.backgroundMode;
    preset.backgroundPath = live.backgroundPath;
    preset.backgroundSpeed = live.backgroundSpeed;
    preset.backgroundBlur = live.backgroundBlur;
    preset.backgroundDim = live.backgroundDim;
    preset.backgroundOpacity = live.backgroundOpacity;
    preset.particleEffect = live.particleEffect;
    preset.particleDensity = live.particleDensity;
    preset.particleSpeed = live.particleSpeed;
    preset.particleOverlayAll = live.particleOverlayAll;
    preset.cursorPath = live.cursorPath;
    preset.cursorHotspotX = live.cursorHotspotX;
    preset.cursorHotspotY = live.cursorHotspotY;
    preset.cursorSize = live.cursorSize;
    preset.customCoverPath = live.customCoverPath;
    preset.customCoverSpeed = live.customCoverSpeed;
    preset.customCoverOverrideAll = live.customCoverOverrideAll;
    preset.visualizerStyle = live.visualizerStyle;
    preset.visualizerImagePath = live.visualizerImagePath;
    preset.visualizerImagePulse = live.visualizerImagePulse;
    // Saves first and applies second, the same order as in saveThemeToPresets(), so the preset has
    // been through the save before it becomes the active theme.
    co_await themes().saveTheme(preset);
    co_await themes().applyTheme(preset);
    if (self) say(QStringLiteral("Пресет ") + quoted(trimmed) + QStringLiteral(" успешно сохранён!"), true);
}

}  // namespace sorvane
