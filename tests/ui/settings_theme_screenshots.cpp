// Renders the custom theme page to PNG for review: over the blurred main screen (wide) and as a full
// page (narrow), in both languages; the presets and library tabs, the page from top to bottom with a
// backdrop, cursor, cover, particles and a visualiser image set, and its dialogs, over real files in
// a temporary home.
//   settings_theme_screenshots [output-folder]
// Run under a display (xvfb-run -a).
#include "screenshot_util.h"
#include "settings_shot_window.h"
#include "temp_home.h"

#include "core/appearance/background_service.h"
#include "core/appearance/theme_service.h"
#include "core/custom_themes/custom_theme_manager.h"
#include "core/localization/locale_service.h"
#include "ui/screens/settings_dialog/settings_dialog_controller.h"
#include "ui/theme/shell_language.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTextStream>

#include <QCoroTask>

using namespace sorvane;
using sorvane::test::saveShot;
using sorvane::test::settle;

namespace {

// A picture with a diagonal of two colours, as a photo would have.
QString picture(const QString& name, QColor a, QColor b, QSize size = {320, 200}) {
    const QString path = QDir::home().filePath(QStringLiteral("Pictures/") + name);
    QDir().mkpath(QFileInfo(path).path());
    // RGB32 has no transparency, so the cursor picture made here is an opaque square.
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(image.rect(), g);
    // Painting has to be finished before the image is saved. The file format follows from the
    // suffix of the name.
    p.end();
    image.save(path);
    return path;
}

// Searches the visual tree depth first, an item before its children, and gives the first visible
// match. findChild would walk the QObject tree and could return a hidden item of the same name;
// here such an item is passed over, though its children are still searched. A null item is
// accepted, so the result of dialog() can be handed in unchecked.
QQuickItem* findNamed(QQuickItem* item, const QString& name) {
    if (!item) return nullptr;
    if (item->objectName() == name && item->isVisible()) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* hit = findNamed(child, name)) return hit;
    return nullptr;
}

}  // namespace

// Stores the themes, pictures and effects first, so that the window is built over finished data,
// then makes one pass per language. A pass shoots the page wide in five parts, the library tab and
// four dialogs, then narrow in six parts with two dialogs. The ok flag collects failed shots and
// missing dialogs and decides the exit code.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    test::TempHome home;
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(SORVANE_SCREENSHOT_DIR);
    QDir().mkpath(out);
    QTextStream log(stdout);

    // A user theme with a backdrop of its own, two saved backdrops, and the media groups filled.
    QCoro::waitFor(CustomThemeManager::instance().init());
    BackgroundService& bg = BackgroundService::instance();
    const QString sea = picture(QStringLiteral("sea.png"), QColor(20, 70, 140), QColor(10, 20, 40));
    const QString dusk = picture(QStringLiteral("dusk.png"), QColor(160, 60, 110), QColor(30, 10, 40));
    CustomThemeModel mine;
    mine.id = QStringLiteral("custom_shots");
    mine.name = QString::fromUtf8("Морской закат");
    mine.primaryColor = 0xFF06B6D4;
    mine.secondaryColor = 0xFF3B82F6;
    mine.backgroundColor = 0xFF081018;
    mine.backgroundPath = sea;
    mine.backgroundMode = BackgroundMode::customImage;
    QCoro::waitFor(CustomThemeManager::instance().saveTheme(mine));
    // A copy, so the fields not set again below, such as secondaryColor and backgroundColor, stay
    // as they are in mine. The id is replaced to make it a theme of its own.
    CustomThemeModel plain = mine;
    plain.id = QStringLiteral("custom_plain");
    plain.name = QStringLiteral("Violet Rain");
    plain.primaryColor = 0xFF8B5CF6;
    plain.backgroundPath.reset();
    plain.particleEffect = QStringLiteral("rain");
    QCoro::waitFor(CustomThemeManager::instance().saveTheme(plain));
    // Comes after the saves, because first() needs a list that is not empty.
    QCoro::waitFor(CustomThemeManager::instance().applyTheme(CustomThemeManager::instance().userThemes().first()));
    QCoro::waitFor(bg.setCustomImagePath(dusk));
    // The last path set is the one in use, so the active theme's own picture follows dusk, which
    // stays as the other saved backdrop. The call relies on applyTheme having run, since it reads
    // the active theme.
    QCoro::waitFor(bg.setCustomImagePath(CustomThemeManager::instance().activeTheme()->backgroundPath));
    QCoro::waitFor(bg.setParticleEffect(QStringLiteral("snow")));
    QCoro::waitFor(bg.setCursor(picture(QStringLiteral("pointer.png"), Qt::white, Qt::gray, {32, 32})));
    QCoro::waitFor(bg.setCustomCover(picture(QStringLiteral("cover.png"), QColor(240, 160, 40), QColor(90, 20, 10), {120, 120})));
    QCoro::waitFor(bg.setVisualizerImage(picture(QStringLiteral("pulse.png"), QColor(230, 70, 150), Qt::black, {64, 64})));
    // This QColor constructor takes an RGB value and ignores the top byte: F5, 9E and 0B give red
    // 245, green 158 and blue 11.
    QCoro::waitFor(ThemeService::instance().setCustomButtonColor(QColor(0xFFF59E0B)));

    test::SettingsShotWindow shots;
    if (!shots.build(log)) return 1;
    QQuickView& view = shots.view;
    QObject* window = shots.window;
    auto dialog = [&shots] { return shots.dialog(); };
    auto controller = [&] { return dialog()->property("controller").value<SettingsDialogController*>(); };
    auto page = [&] { return findNamed(dialog(), QStringLiteral("settingsCustomThemePage")); };
    auto show = [&](const char* section) {
        QMetaObject::invokeMethod(window, "show", Q_ARG(QVariant, QString::fromLatin1(section)));
        settle(600);
    };
    auto close = [&] {
        QMetaObject::invokeMethod(window, "close");
        settle(250);
    };
    auto scrollTo = [&](double share) {
        auto* flick = dialog()->findChild<QQuickItem*>(QStringLiteral("settingsPageScroll"));
        if (!flick) return;
        flick->setProperty("contentY", share * std::max(0.0, flick->property("contentHeight").toDouble() - flick->height()));
        settle(300);
    };
    bool ok = true;
    auto shot = [&](const QByteArray& name) { ok = saveShot(view, out, name.constData(), log) && ok; };
    // Spreads the shots evenly from the top to the end: a count of 5 gives the shares 0, 0.25,
    // 0.5, 0.75 and 1, with names ending in _1 to _5. A count of 1 is handled apart, as count - 1
    // would then be a zero divisor.
    auto parts = [&](const QByteArray& prefix, int count) {
        for (int i = 0; i < count; ++i) {
            scrollTo(count == 1 ? 0 : double(i) / (count - 1));
            shot(prefix + "_" + QByteArray::number(i + 1));
        }
    };
    // A missing page or dialog is logged and clears ok, so the program ends with 1 although the
    // remaining shots are still attempted.
    auto openDialog = [&](const char* dialogId) {
        QObject* d = page() ? page()->findChild<QObject*>(QString::fromLatin1(dialogId)) : nullptr;
        if (!d) {
            log << "no " << dialogId << "\n";
            ok = false;
            return;
        }
        // invokeMethod returns false when the object has no begin function; such a dialog gets a
        // theme name and is opened directly. If it has no themeName property, setProperty just
        // attaches a dynamic one.
        if (!QMetaObject::invokeMethod(d, "begin")) {
            d->setProperty("themeName", QString::fromUtf8("Морской закат"));
            QMetaObject::invokeMethod(d, "open");
        }
        settle(450);
    };
    auto closeDialog = [&](const char* dialogId) {
        if (QObject* d = page()->findChild<QObject*>(QString::fromLatin1(dialogId))) QMetaObject::invokeMethod(d, "close");
        settle(300);
    };

    view.resize(1280, 800);
    view.show();
    settle(600);
    for (const char* lang : {"ru", "en"}) {
        ShellLanguage::instance().setOverride(QString::fromLatin1(lang));
        QCoro::waitFor(LocaleService::instance().setLanguage(QByteArray(lang) == "en" ? AppLanguage::en : AppLanguage::ru));
        const QByteArray wide = QByteArray("wide_") + lang + "_";
        view.resize(1280, 800);
        settle(300);
        show("customTheme");
        parts(wide + "custom_theme", 5);
        // parts leaves the page scrolled to its end, so it is taken back to the top before the
        // library shot.
        scrollTo(0);
        page()->property("controller").value<QObject*>()->setProperty("studioTab", 0);
        settle(400);
        shot(wide + "library");
        // The library shot was taken on tab 0; the dialogs are opened with tab 1 selected.
        page()->property("controller").value<QObject*>()->setProperty("studioTab", 1);
        settle(300);
        openDialog("jsonExportDialog");
        shot(wide + "json_dialog");
        closeDialog("jsonExportDialog");
        openDialog("importThemeDialog");
        shot(wide + "import_dialog");
        closeDialog("importThemeDialog");
        openDialog("savePresetDialog");
        shot(wide + "save_preset_dialog");
        closeDialog("savePresetDialog");
        openDialog("confirmDeleteDialog");
        shot(wide + "confirm_delete_dialog");
        closeDialog("confirmDeleteDialog");
        close();

        const QByteArray narrow = QByteArray("narrow_") + lang + "_";
        view.resize(480, 860);
        settle(400);
        show("");
        controller()->openSection(QStringLiteral("customTheme"), true);
        settle(600);
        // Six parts put the shots 0.2 of the scroll range apart, against 0.25 in the wide window.
        parts(narrow + "custom_theme", 6);
        openDialog("jsonExportDialog");
        shot(narrow + "json_dialog");
        closeDialog("jsonExportDialog");
        openDialog("importThemeDialog");
        shot(narrow + "import_dialog");
        closeDialog("importThemeDialog");
        close();
    }
    return ok ? 0 : 1;
}
