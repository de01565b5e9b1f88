/*
 * Drives the appearance, font and background settings pages by turning shared service state into
 * lists of variant maps and passing the pages' edits back to those services. Values are read from
 * the service singletons at the time of each call, while the font page's chosen category is kept
 * in its controller. A service change or language switch is relayed as the controller's own
 * changed signal, on which a page can read its values again. Setters that return a task go through
 * start and are not awaited. The file-picking coroutines do wait, so they guard against the
 * controller being destroyed in the meantime.
 */
#include "appearance_pages_controllers.h"

#include "core/platform/detached_task.h"
#include "core/appearance/background_service.h"
#include "core/appearance/font_service.h"
#include "core/appearance/player_ui_service.h"
#include "core/appearance/theme_service.h"
#include "core/appearance/ui_scale_service.h"
#include "core/custom_themes/custom_theme_manager.h"
#include "core/file_picker/file_picker.h"
#include "core/settings_window/appearance_pages.h"
#include "ui/theme/shell_language.h"

#include <QDebug>
#include <QPointer>

namespace sorvane {

using namespace settings;

namespace {
// Asked anew on each call, so lists built after a language switch come out in the new language.
bool english() { return ShellLanguage::instance().isEn(); }

// The pages start a setter and do not wait for it; a failure is the service's to log, and here
// it must not escape the detached coroutine.
void start(QCoro::Task<> task, const char* what) { startLogged(std::move(task), QStringLiteral("[Settings] "), what); }

// Serves both the interface scale and the font scale. The selected flag is computed from the value
// passed in, so a list goes stale once the scale changes and has to be built again.
QVariantList chipsToList(const QList<ScaleChip>& chips, double value) {
    QVariantList out;
    for (const ScaleChip& c : chips)
        out.append(QVariantMap{{QStringLiteral("label"), c.label},
                               {QStringLiteral("scale"), c.scale},
                               {QStringLiteral("description"), c.description},
                               {QStringLiteral("selected"), chipSelected(value, c.scale)}});
    return out;
}

// A tile is selected when its mode equals the given one exactly. A mode that matches none, such as
// "custom" when no tile carries it, leaves the whole list unselected.
QVariantList tilesToList(const QList<ThemeTile>& tiles, const QString& mode) {
    QVariantList out;
    for (const ThemeTile& t : tiles) {
        // The colours are wrapped one by one so that the tile map holds nothing but variant
        // values.
        QVariantList dots;
        for (const QColor& c : t.dots) dots.append(c);
        out.append(QVariantMap{{QStringLiteral("mode"), t.mode},
                               {QStringLiteral("title"), t.title},
                               {QStringLiteral("subtitle"), t.subtitle},
                               {QStringLiteral("dots"), dots},
                               {QStringLiteral("icon"), t.icon},
                               {QStringLiteral("selected"), t.mode == mode}});
    }
    return out;
}

ThemeService& theme() { return ThemeService::instance(); }
BackgroundService& backdrop() { return BackgroundService::instance(); }
FontService& fonts() { return FontService::instance(); }
}  // namespace

// ---- appearance page

AppearancePageController::AppearancePageController(QObject* parent) : QObject(parent) {
    // One coarse signal stands for every property: a change in one of these services makes the
    // page re-read them all. Passing this as the receiver ends the connections when the controller
    // is destroyed, although the services live on.
    connect(&ThemeService::instance(), &ThemeService::changed, this, &AppearancePageController::changed);
    connect(&UiScaleService::instance(), &UiScaleService::changed, this, &AppearancePageController::changed);
    connect(&BackgroundService::instance(), &BackgroundService::changed, this, &AppearancePageController::changed);
    connect(&PlayerUiService::instance(), &PlayerUiService::changed, this, &AppearancePageController::changed);
    // Titles and labels are built in the chosen language inside the getters, so a language switch
    // has to count as a change of their values.
    connect(&ShellLanguage::instance(), &ShellLanguage::changed, this, &AppearancePageController::changed);
}

QVariantList AppearancePageController::scaleChips() const { return chipsToList(uiScaleChips(english()), scale()); }
double AppearancePageController::scale() const { return UiScaleService::instance().scale(); }
int AppearancePageController::scalePercent() const { return UiScaleService::instance().scalePercent(); }
// The settings:: prefix is needed because the member of the same name hides the namespace function
// inside this class. The same holds for themeTiles below.
bool AppearancePageController::scaleResettable() const { return settings::scaleResettable(scale()); }
QVariantList AppearancePageController::themeTiles() const { return tilesToList(settings::themeTiles(english()), theme().themeMode()); }
// Compared against the same theme mode as themeTiles, so one stored mode decides the selection in
// both lists.
QVariantList AppearancePageController::accentTiles() const {
    return tilesToList(automaticAccentTiles(english()), theme().themeMode());
}

// A swatch is selected only while the mode is "custom" and the stored colour matches it. A custom
// colour that is still stored under another mode therefore marks nothing.
QVariantList AppearancePageController::paletteSwatches() const {
    const bool custom = theme().themeMode() == u"custom";
    // With no custom colour, an invalid QColor takes its place.
    const QColor accent = theme().customColor().value_or(QColor());
    QVariantList out;
    for (const Swatch& s : swatches())
        out.append(QVariantMap{{QStringLiteral("name"), s.name},
                               {QStringLiteral("color"), s.color},
                               {QStringLiteral("light"), isLightColor(s.color)},
                               {QStringLiteral("selected"), custom && sameArgb(accent, s.color)}});
    return out;
}

// Uses the same swatches as paletteSwatches, but without the mode check, since the button colour
// is set apart from the theme mode. The prefix tells the two sets of names apart: a swatch named X
// becomes "Button: X".
QVariantList AppearancePageController::buttonSwatches() const {
    const QColor button = theme().customButtonColor().value_or(QColor());
    const QString prefix = english() ? QStringLiteral("Button: ") : QStringLiteral("Кнопки: ");
    QVariantList out;
    for (const Swatch& s : swatches())
        out.append(QVariantMap{{QStringLiteral("name"), prefix + s.name},
                               {QStringLiteral("color"), s.color},
                               {QStringLiteral("light"), isLightColor(s.color)},
                               {QStringLiteral("selected"), sameArgb(button, s.color)}});
    return out;
}

// Empty when no custom colour is set, so the optional is dereferenced only after it has been
// tested.
QString AppearancePageController::customColorCode() const {
    return theme().customColor() ? colorCode(*theme().customColor()) : QString();
}
QColor AppearancePageController::customColor() const { return theme().customColor().value_or(QColor()); }
// Hue, saturation and brightness are the three values that setRiffPalette takes, in that order.
double AppearancePageController::hue() const { return theme().riffHue(); }
double AppearancePageController::saturation() const { return theme().riffIntensity(); }
double AppearancePageController::brightness() const { return theme().riffBrightness(); }
// Derived rather than stored: the absence of a custom button colour means that buttons follow the
// theme. useThemeButtonColor brings this about by setting std::nullopt.
bool AppearancePageController::matchTheme() const { return !theme().customButtonColor(); }
// Falls back to the theme's primary colour, so the sample has a colour to show even when buttons
// follow the theme.
QColor AppearancePageController::sampleColor() const { return theme().customButtonColor().value_or(theme().primaryColor()); }
bool AppearancePageController::sampleLight() const { return isLightColor(sampleColor()); }
double AppearancePageController::windowOpacity() const { return theme().windowOpacity(); }
// The background page reads and writes this same service value, and both controllers relay the
// service's signal, so a change made on one page reaches the other.
double AppearancePageController::glassOpacity() const { return backdrop().glassOpacity(); }
double AppearancePageController::playerOpacity() const { return PlayerUiService::instance().playerBackgroundOpacity(); }

QColor AppearancePageController::hsl(double h, double s, double l) const { return ThemeService::colorFromHsl(h, s, l); }
void AppearancePageController::setScale(double value) { UiScaleService::instance().setUiScale(value); }
void AppearancePageController::resetScale() { UiScaleService::instance().reset(); }
void AppearancePageController::setTheme(const QString& mode) { start(theme().setTheme(mode), "setTheme"); }

// The index is a position in swatches(), the order in which paletteSwatches lists them. An index
// outside that range is ignored.
void AppearancePageController::pickPaletteSwatch(int index) {
    if (index < 0 || index >= swatches().size()) return;
    // The swatch is split into hue, saturation and lightness, and all three are passed, whereas
    // each slider setter below passes just one.
    const ThemeService::Hsl c = ThemeService::hslOf(swatches().at(index).color);
    start(theme().setRiffPalette(c.hue, c.saturation, c.lightness), "setRiffPalette");
}
void AppearancePageController::setHue(double v) { start(theme().setRiffPalette(v), "setRiffPalette"); }
void AppearancePageController::setSaturation(double v) {
    // std::nullopt holds the hue's place so that only the saturation carries a value. Likewise
    // setBrightness(0.5) passes nullopt, nullopt, 0.5.
    start(theme().setRiffPalette(std::nullopt, v), "setRiffPalette");
}
void AppearancePageController::setBrightness(double v) {
    start(theme().setRiffPalette(std::nullopt, std::nullopt, v), "setRiffPalette");
}
void AppearancePageController::pickButtonSwatch(int index) {
    if (index < 0 || index >= swatches().size()) return;
    // The button takes the swatch colour as it is, with no split into hue, saturation and
    // lightness.
    start(theme().setCustomButtonColor(swatches().at(index).color), "setCustomButtonColor");
}
// Clearing the colour makes matchTheme true and sampleColor return the primary colour.
void AppearancePageController::useThemeButtonColor() { start(theme().setCustomButtonColor(std::nullopt), "setCustomButtonColor"); }
void AppearancePageController::setWindowOpacity(double v) { start(theme().setWindowOpacity(v), "setWindowOpacity"); }
void AppearancePageController::setGlassOpacity(double v) { start(backdrop().setGlassOpacity(v), "setGlassOpacity"); }
void AppearancePageController::setPlayerOpacity(double v) {
    start(PlayerUiService::instance().setPlayerBackgroundOpacity(v), "setPlayerBackgroundOpacity");
}

// ---- font page

FontPageController::FontPageController(QObject* parent) : QObject(parent) {
    connect(&FontService::instance(), &FontService::changed, this, &FontPageController::changed);
    connect(&ShellLanguage::instance(), &ShellLanguage::changed, this, &FontPageController::changed);
}

void FontPageController::setCategory(const QString& key) {
    // Choosing the current category again emits nothing, and a key with no font ids is refused, so
    // a mistyped key can't empty the tile list.
    if (key == m_category || fontCategoryIds(key).isEmpty()) return;
    // Stored before the signal, because categories and fontTiles read it when the page reacts to
    // changed.
    m_category = key;
    Q_EMIT changed();
}

QVariantList FontPageController::categories() const {
    QVariantList out;
    for (const FontCategory& c : fontCategories())
        out.append(QVariantMap{{QStringLiteral("key"), c.key}, {QStringLiteral("label"), c.label},
                               {QStringLiteral("selected"), c.key == m_category}});
    return out;
}

namespace {
// What a web family's tile says while it is fetched or when it cannot be had.
QString stateText(const QString& state) {
    // A state other than these two gives an empty text, so the tile shows no note.
    if (state == u"loading") return english() ? QStringLiteral("Loading…") : QStringLiteral("Загрузка…");
    if (state == u"unavailable") return english() ? QStringLiteral("Unavailable offline") : QStringLiteral("Недоступен офлайн");
    return {};
}
}  // namespace

// Tiles follow the order of fontOptions; the category's ids act only as a filter, and an id
// without a matching option yields no tile. When the current font belongs to another category, no
// tile is selected.
QVariantList FontPageController::fontTiles() const {
    const QStringList ids = fontCategoryIds(m_category);
    QVariantList out;
    for (const SorvaneFontOption& o : FontService::fontOptions()) {
        if (!ids.contains(o.id)) continue;
        out.append(QVariantMap{{QStringLiteral("id"), o.id},
                               {QStringLiteral("label"), fontTileLabel(o.label)},
                               {QStringLiteral("family"), o.assetFamily.value_or(QString())},
                               {QStringLiteral("state"), stateText(fonts().fontState(o.id))},
                               {QStringLiteral("selected"), o.id == fonts().fontId()}});
    }
    return out;
}

QVariantList FontPageController::scaleChips() const { return chipsToList(fontScaleChips(english()), fontScale()); }
double FontPageController::fontScale() const { return fonts().fontScale(); }
bool FontPageController::boldHeadings() const { return fonts().boldHeadings(); }
bool FontPageController::hasCustomFont() const { return fonts().hasCustomFont(); }
QString FontPageController::previewFamily() const { return fonts().currentFontFamily(); }

void FontPageController::setFont(const QString& id) { start(fonts().setFontId(id), "setFontId"); }
void FontPageController::setFontScale(double v) { fonts().setFontScale(v); }
void FontPageController::setBoldHeadings(bool bold) { fonts().setBoldHeadings(bold); }
void FontPageController::clearCustomFont() { start(fonts().clearCustomFont(), "clearCustomFont"); }

// Has three outcomes: a loaded font reports success, a recorded picker failure reports an error,
// and a false result with no recorded failure stays silent.
QCoro::Task<> FontPageController::pickCustomFont() {
    QPointer<FontPageController> self(this);
    // Read before the wait, so the message keeps the language in use when the pick began.
    const bool en = english();
    const bool loaded = co_await fonts().pickAndLoadCustomFont();
    // The page may have been closed while the picker was open; emitting through a destroyed
    // controller would be undefined behaviour.
    if (!self) co_return;
    if (loaded)
        Q_EMIT message(en ? QStringLiteral("Custom font applied successfully")
                          : QStringLiteral("Пользовательский шрифт успешно применен"),
                       true);
    else if (!FilePicker::lastFailure().isEmpty())
        Q_EMIT message(en ? QStringLiteral("Could not open the file picker") : QStringLiteral("Не удалось открыть окно выбора файлов"),
                       false);
}

// ---- background page

BackgroundPageController::BackgroundPageController(QObject* parent) : QObject(parent) {
    connect(&BackgroundService::instance(), &BackgroundService::changed, this, &BackgroundPageController::changed);
    connect(&ShellLanguage::instance(), &ShellLanguage::changed, this, &BackgroundPageController::changed);
}

QVariantList BackgroundPageController::modeTiles() const {
    QVariantList out;
    for (const BackdropTile& t : backdropTiles(english()))
        out.append(QVariantMap{{QStringLiteral("mode"), t.mode},
                               {QStringLiteral("title"), t.title},
                               {QStringLiteral("subtitle"), t.subtitle},
                               {QStringLiteral("icon"), t.icon},
                               {QStringLiteral("selected"), t.mode == mode()}});
    return out;
}
QString BackgroundPageController::mode() const { return backdrop().modeName(); }
QString BackgroundPageController::imagePath() const { return backdrop().customImagePathText(); }
double BackgroundPageController::blur() const { return backdrop().blurSigma(); }
double BackgroundPageController::dim() const { return backdrop().dimOpacity(); }
bool BackgroundPageController::glassEnabled() const { return backdrop().glassEnabled(); }
double BackgroundPageController::glassOpacity() const { return backdrop().glassOpacity(); }
bool BackgroundPageController::pauseOnBlur() const { return backdrop().pauseAnimationsOnBlur(); }

// Parameters are taken by value because a coroutine outlives the caller's temporaries once it
// suspends. Extensions come without a dot: "png" and "jpg" become "*.png" and "*.jpg".
QCoro::Task<QString> pickOneFile(QString title, QString filterName, QStringList extensions) {
    QStringList patterns;
    for (const QString& extension : extensions) patterns << QStringLiteral("*.") + extension;
    const QList<FilePicker::Filter> filters{{filterName, patterns}};
    const QStringList chosen = co_await FilePicker::instance().pickFiles(title, filters, false);
    // An empty string means nothing was chosen; callers consult FilePicker::lastFailure to tell a
    // failure apart.
    co_return chosen.isEmpty() ? QString() : chosen.first();
}

QCoro::Task<QString> pickBackdropFile() {
    const bool en = english();
    co_return co_await pickOneFile(en ? QStringLiteral("Choose a background") : QStringLiteral("Выберите фон"),
                                   en ? QStringLiteral("Images and videos") : QStringLiteral("Изображения и видео"),
                                   backdropExtensions());
}

QString filePickerFailureText() {
    return english() ? QStringLiteral("Could not open the file picker") : QStringLiteral("Не удалось открыть окно выбора файлов");
}

// Reports a picker failure itself, so callers need only test for an empty path. It also returns
// empty when the controller is gone, which is why callers check their own pointer before using
// members.
QCoro::Task<QString> BackgroundPageController::pickBackdrop() {
    QPointer<BackgroundPageController> self(this);
    const QString chosen = co_await pickBackdropFile();
    if (!self) co_return QString();
    if (chosen.isEmpty() && !FilePicker::lastFailure().isEmpty()) Q_EMIT message(filePickerFailureText(), false);
    co_return chosen;
}

// Modes other than customImage need no file and are set at once. For customImage a path is settled
// first: with no candidate the user picks one, a candidate marked storePath is saved, and any
// other candidate goes straight to the mode switch.
QCoro::Task<> BackgroundPageController::chooseMode(QString name) {
    QPointer<BackgroundPageController> self(this);
    const BackgroundMode target = backgroundModeFromName(name);
    if (target != BackgroundMode::customImage) {
        start(backdrop().setMode(target), "setMode");
        co_return;
    }
    // Three possible sources are gathered for the candidate: the path already set, the active
    // theme's backdrop and the first saved background. A missing one is passed as an empty string.
    const QStringList saved = backdrop().savedBackgrounds();
    const auto& active = CustomThemeManager::instance().activeTheme();
    const QString themeBackdrop = active ? active->backgroundPath.value_or(QString()) : QString();
    const BackdropCandidate candidate =
        customBackdropCandidate(backdrop().customImagePathText(), themeBackdrop, saved.isEmpty() ? QString() : saved.first());
    // Awaiting a failed task rethrows its exception here. It is logged rather than passed on, and
    // a failure to store the path also skips the mode switch.
    try {
        if (!candidate.path) {
            const QString picked = co_await pickBackdrop();
            // Without a picked file the coroutine ends before the mode is touched, so the current
            // backdrop stays.
            if (!self || picked.isEmpty()) co_return;
            co_await backdrop().setCustomImagePath(picked);
        } else if (candidate.storePath) {
            co_await backdrop().setCustomImagePath(*candidate.path);
        }
        // Comes after the path is stored, so the mode does not switch ahead of its image. From the
        // last check on, only the service singleton is used, so the controller need not be checked
        // again.
        co_await backdrop().setMode(BackgroundMode::customImage);
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("[Settings] custom backdrop failed: %1").arg(QString::fromUtf8(error.what()));
    }
}

// Replaces the image path without setting the mode here. The store is started and not awaited, as
// nothing in this coroutine depends on its result.
QCoro::Task<> BackgroundPageController::chooseFile() {
    QPointer<BackgroundPageController> self(this);
    const QString picked = co_await pickBackdrop();
    if (!self || picked.isEmpty()) co_return;
    start(backdrop().setCustomImagePath(picked), "setCustomImagePath");
}

// These setters return before the service has finished; the page learns the new value through the
// relayed changed signal.
void BackgroundPageController::setBlur(double v) { start(backdrop().setBlurSigma(v), "setBlurSigma"); }
void BackgroundPageController::setDim(double v) { start(backdrop().setDimOpacity(v), "setDimOpacity"); }
void BackgroundPageController::setGlassEnabled(bool on) { start(backdrop().setGlassEnabled(on), "setGlassEnabled"); }
void BackgroundPageController::setGlassOpacity(double v) { start(backdrop().setGlassOpacity(v), "setGlassOpacity"); }
void BackgroundPageController::setPauseOnBlur(bool on) { start(backdrop().setPauseAnimationsOnBlur(on), "setPauseAnimationsOnBlur"); }

}  // namespace sorvane
