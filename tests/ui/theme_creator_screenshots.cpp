// Renders the theme creator to PNG for review: a new theme with an empty library, and a theme being
// edited with its files in the library and slots, wide and narrow, in both languages, scrolled to the
// colour cards, and a library entry held over a slot that takes it.
//   theme_creator_screenshots [output-folder]
// Run under a display (xvfb-run -a).
#include "gif_writer.h"
#include "screenshot_util.h"
#include "temp_home.h"

#include "core/custom_themes/custom_theme_manager.h"
#include "core/localization/locale_service.h"
#include "ui/widgets/theme_creator/theme_creator_state.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTextStream>
#include <QTest>

using sorvane::test::saveShot;
using sorvane::test::settle;

namespace {

// Writes a gradient from corner to corner with a translucent white circle in the middle, its
// radius a quarter of the height: 960x540 gives a centre of (480, 270) and a radius of 135. A new
// QImage has undefined pixels, so the fill must cover the whole image. The path's extension picks
// the format, and the path is returned so that a call can stand directly in an assignment.
QString picture(const QString& path, QSize size, QColor from, QColor to) {
    QDir().mkpath(QFileInfo(path).path());
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(255, 255, 255, 140));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(size.width() / 2, size.height() / 2), size.height() / 4, size.height() / 4);
    painter.end();
    image.save(path);
    return path;
}

// Creates the folder first, because QFile doesn't make missing ones. The file is flushed and
// closed when the QFile goes out of scope on return.
QString file(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Searches depth first through the visual tree, which also reaches delegates made by a view or
// repeater. The first match wins and nullptr means none was found; the root itself must not be
// null.
QQuickItem* item(QQuickItem* root, const QString& name) {
    if (root->objectName() == name) return root;
    for (QQuickItem* c : root->childItems())
        if (QQuickItem* hit = item(c, name)) return hit;
    return nullptr;
}

// The edit flag chooses between opening the saved theme and starting a new one. Only a shot that
// gives a sixth value drags.
struct Shot {
    const char* name;
    bool english;
    QSize size;
    bool edit;
    bool scrolled;
    bool dragging = false;
};

}  // namespace

int main(int argc, char** argv) {
    // Set before the application object exists, since Qt's platform code may connect to the
    // session bus while it is being built.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    QGuiApplication app(argc, argv);
    sorvane::test::TempHome home;
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(SORVANE_SCREENSHOT_DIR);
    QDir().mkpath(out);
    QTextStream log(stdout);

    sorvane::CustomThemeModel theme;
    // The edit shots pass this id to the dialog, so the theme has to be stored under it before the
    // loop starts.
    theme.id = QStringLiteral("neon_night");
    theme.name = QStringLiteral("Neon Night");
    theme.primaryColor = 0xFF00E6FF;
    theme.buttonColor = 0xFFFFD700;
    theme.backgroundColor = 0xFF080809;
    theme.backgroundPath = picture(home.file(QStringLiteral("Pictures/city.png")), {960, 540}, QColor("#1e3a8a"), QColor("#ec4899"));
    // A GIF cover: its tile and slot play it.
    theme.customCoverPath = home.file(QStringLiteral("Pictures/cover.gif"));
    QDir().mkpath(QFileInfo(*theme.customCoverPath).path());
    sorvane::test::writeGif(*theme.customCoverPath, 120, 120, {QColor("#f97316"), QColor("#7c3aed"), QColor("#0ea5e9"), QColor("#22c55e")},
                            {{0, 30}, {1, 30}, {2, 30}, {3, 30}});
    // Plain text under a cursor's name: the theme needs a file that exists at this path, not a
    // usable cursor. The font and the video below are filler too, 48 * 1024 = 49152 and 300 * 1024
    // = 307200 bytes long, so they have a real size.
    theme.cursorPath = file(home.file(QStringLiteral("Pictures/arrow.cur")), QByteArray("not a cursor"));
    theme.customParticleImagePath = picture(home.file(QStringLiteral("Pictures/star.png")), {64, 64}, QColor("#fde047"), QColor("#f59e0b"));
    theme.customFontPath = file(home.file(QStringLiteral("Fonts/Orbitron.ttf")), QByteArray(48 * 1024, 'f'));
    theme.visualizerImagePath = file(home.file(QStringLiteral("Videos/loop.mp4")), QByteArray(300 * 1024, 'v'));
    theme.backgroundBlur = 8;
    theme.backgroundDim = 0.3;
    theme.customParticleType = QStringLiteral("orbit");
    theme.customFontScope = QStringLiteral("headings");
    // Waits for the save to finish. Without the stored theme the edit shots would have nothing to
    // open, so a failure ends the run.
    if (!QCoro::waitFor(sorvane::CustomThemeManager::instance().saveTheme(theme))) {
        log << "the theme could not be saved\n";
        return 1;
    }

    const Shot shots[] = {
        {"wide_ru_new_empty", false, {1280, 860}, false, false},
        {"wide_en_edit_filled", true, {1280, 860}, true, false},
        {"wide_ru_edit_colours", false, {1280, 860}, true, true},
        {"narrow_ru_edit_filled", false, {900, 640}, true, false},
        {"narrow_en_new_colours", true, {900, 640}, false, true},
        {"wide_en_dragging_over_slot", true, {1280, 860}, true, false, true},
    };
    // The bars give the dialog something to lie over. Ten of 70 px with nine gaps of 14 px make
    // 826 px, so from y = 40 they reach 866, past the bottom of an 860 px window. The object name
    // is the one the loop searches for.
    const QByteArray scene =
        "import QtQuick\nimport Sorvane\n"
        "Rectangle { color: '#0b0b0e'\n"
        "  Column { x: 40; y: 40; spacing: 14\n"
        "    Repeater { model: 10; Rectangle { width: 1200; height: 70; radius: 14; color: Qt.rgba(1,1,1,0.05) } } }\n"
        "  ThemeCreatorDialog { objectName: 'creator' }\n"
        "}\n";

    int failures = 0;
    for (const Shot& shot : shots) {
        QCoro::waitFor(sorvane::LocaleService::instance().setLanguage(shot.english ? sorvane::AppLanguage::en
                                                                                    : sorvane::AppLanguage::ru));
        QQuickView view;
        view.setColor(Qt::black);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.resize(shot.size);
        QQmlComponent component(view.engine());
        component.setData(scene, QUrl(QStringLiteral("qrc:/theme_creator_screenshots.qml")));
        if (!component.isReady()) {
            log << component.errorString() << "\n";
            return 1;
        }
        view.setContent(QUrl(), &component, component.create());
        view.show();
        // The first shot gets more time to start up. Comparing addresses works only because the
        // loop variable is a reference into the array; a copy would never match.
        settle(&shot == &shots[0] ? 1200 : 300);
        QObject* dialog = view.rootObject()->findChild<QObject*>(QStringLiteral("creator"));
        // Untyped parameters of a QML function are QVariants to the meta-object system, so the
        // argument has to be wrapped as one for the call to match.
        QMetaObject::invokeMethod(dialog, "show", Q_ARG(QVariant, shot.edit ? theme.id : QString()));
        settle(600);
        // Scrolls to the very end: a content height of 1500 in a 600 px view gives contentY = 900.
        // The search starts at the window's content item, so it also covers what is laid over the
        // scene's root.
        if (shot.scrolled)
            if (QQuickItem* column = item(view.contentItem(), QStringLiteral("themeCreatorAspects")))
                column->setProperty("contentY", column->property("contentHeight").toReal() - column->height());
        settle(800);
        // Looked up after the waits, when the dialog has been laid out, because the drag takes its
        // coordinates from these items' geometry.
        QQuickItem* tile = item(view.contentItem(), QStringLiteral("assetTile_1"));
        QQuickItem* slot = item(view.contentItem(), QStringLiteral("slot_background"));
        // Stays null unless a drag takes place, and so tells the end of the loop whether a button
        // is still held.
        QPoint end;
        if (shot.dragging && tile && slot) {
            // Scene coordinates are the window's own, which is what the QTest mouse calls expect.
            const QPoint start = tile->mapToScene(QPointF(40, tile->height() / 2)).toPoint();
            end = slot->mapToScene(QPointF(slot->width() / 2, 80)).toPoint();
            QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, start);
            // The pointer moves in small steps, as a hand would, because a drag starts only after
            // the pointer has travelled some distance with the button down. Multiplying before
            // dividing avoids adding up rounding: over 100 px the first step lands on 8 and the
            // twelfth exactly on 100.
            for (int i = 1; i <= 12; ++i) {
                QTest::mouseMove(&view, start + (end - start) * i / 12);
                settle(20);
            }
            settle(400);
        }
        if (!saveShot(view, out, shot.name, log)) ++failures;
        // Released only after the picture is saved, since letting go would end the drag that the
        // shot is there to show.
        if (!end.isNull()) QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, end);
    }
    log.flush();
    return failures == 0 ? 0 : 1;
}
