// Renders the player bar to PNG for review: wide in each seek-bar style and narrow, over a page
// backdrop, with a real track playing (libmpv, null output) and a generated cover.
//   player_bar_screenshots [output-folder]
// Run under a display (xvfb-run -a) so glows and blurs are drawn.
#include "quick_items.h"
#include "core/localization/locale_service.h"
#include "screenshot_util.h"
#include "player_test_util.h"
#include "temp_home.h"

#include "core/platform/window_manager.h"
#include "core/player_ui/player_ui_settings.h"
#include "ui/theme/shell_language.h"
#include "ui/widgets/player_bar/player_bar_services.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRadialGradient>
#include <QTextStream>

#include <cstdlib>

using namespace sorvane;

using sorvane::test::saveShot;
using sorvane::test::settle;

namespace {

// A cover in the style of a synth-pop single: a warm sun over violet dusk.
QString writeCover(const QString& dir) {
    QImage image(600, 600, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 600);
    sky.setColorAt(0, QColor(0x1b, 0x10, 0x3a));
    sky.setColorAt(0.55, QColor(0x7a, 0x1f, 0x6b));
    sky.setColorAt(1, QColor(0xf2, 0x6b, 0x3a));
    p.fillRect(image.rect(), sky);
    QRadialGradient sun(300, 360, 170);
    sun.setColorAt(0, QColor(0xff, 0xd8, 0x6b));
    sun.setColorAt(1, QColor(0xff, 0x7a, 0x59));
    p.setBrush(sun);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(300, 360), 150, 150);
    p.setBrush(QColor(0x1b, 0x10, 0x3a));
    for (int i = 0; i < 6; ++i) p.drawRect(QRectF(0, 380 + i * 26, 600, 4 + i * 2));
    p.setBrush(QColor(0x12, 0x0a, 0x26));
    p.drawRect(QRectF(0, 520, 600, 80));
    p.end();
    const QString path = QDir(dir).filePath(QStringLiteral("cover.png"));
    image.save(path);
    return path;
}

struct Shot {
    const char* name;
    int width;
    const char* language;
    const char* style;
    bool menuOpen = false;
    // Where the track is for this shot (ms); the bar's played part starts at 83 s otherwise.
    qint64 positionMs = 83000;
};


}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    test::TempHome home;
    test::disableFades();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(SORVANE_SCREENSHOT_DIR);
    QDir().mkpath(out);

    AudioPlayerService player(test::nullOutput());
    PlayerBarServices::instance().setPlayer(&player);
    // A quiet 3:41 track, long enough for a real timeline.
    Track track = test::quietTrack(QDir(home.path()).filePath(QStringLiteral("track.wav")), QStringLiteral("Neon Harbour (Night Drive Mix)"), 221);
    track.artist = QStringLiteral("Lumen Fields, Aria Vale");
    track.extra.insert(QStringLiteral("localArtworkPath"), writeCover(home.path()));
    player.playTrack(track);
    for (int i = 0; i < 200 && !player.isPlaying(); ++i) settle(25);
    player.seek(83000);
    settle(400);

    const Shot shots[] = {
        {"player_bar_wide_thin_ru", 1120, "ru", "thin"},
        {"player_bar_wide_capsule_en", 1120, "en", "capsule"},
        {"player_bar_wide_wave_en", 1120, "en", "wave"},
        // The played part within the capsule's rounded left end, and its edge mark there.
        {"player_bar_wide_capsule_start_en", 1120, "en", "capsule", false, 10000},
        {"player_bar_narrow_ru", 760, "ru", "thin"},
        {"player_bar_narrow_en", 420, "en", "thin"},
        {"player_bar_wide_menu_en", 1120, "en", "thin", true},
    };

    QTextStream log(stdout);
    int failures = 0;
    for (const Shot& shot : shots) {
        ShellLanguage::instance().setOverride(QString::fromLatin1(shot.language));
        // The shared texts follow the language service itself, as in the application.
        QCoro::waitFor(sorvane::LocaleService::instance().setLanguage(
            QByteArray(shot.language) == "en" ? sorvane::AppLanguage::en : sorvane::AppLanguage::ru));
        PlayerUiSettings::instance().setOverrides({}, QString::fromLatin1(shot.style));
        if (std::abs(player.positionMs() - shot.positionMs) > 1500) {
            player.seek(shot.positionMs);
            settle(400);
        }

        QQuickView view;
        view.setColor(QColor::fromRgba(0xFF080809));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.resize(shot.width, shot.menuOpen ? 320 : 200);
        QQmlComponent component(view.engine());
        // A strip of page above the bar, as the main screen shows it.
        component.setData(R"(
import QtQuick
import Qt5Compat.GraphicalEffects
import Sorvane
Item {
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#101112" }
            GradientStop { position: 1.0; color: "#09090a" }
        }
    }
    RadialGradient {
        anchors.fill: parent
        horizontalOffset: -parent.width * 0.25
        verticalOffset: parent.height * 0.1
        horizontalRadius: parent.width * 0.6
        verticalRadius: parent.height * 0.9
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(0.48, 0.12, 0.42, 0.18) }
            GradientStop { position: 1.0; color: "transparent" }
        }
    }
    PlayerBar {
        width: parent.width
        anchors.bottom: parent.bottom
    }
}
)",
                          QUrl(QStringLiteral("qrc:/screenshots/PlayerBarShot.qml")));
        auto* root = qobject_cast<QQuickItem*>(component.create());
        if (!root) {
            log << component.errorString() << "\n";
            ++failures;
            continue;
        }
        view.setContent(QUrl(), nullptr, root);
        view.show();
        settle(&shot == shots ? 1600 : 900);
        if (shot.menuOpen) {
            if (QQuickItem* more = sorvane::test::findVisibleItem(root, QStringLiteral("playerBarMoreMenu")))
                QMetaObject::invokeMethod(qvariant_cast<QObject*>(more->property("menu")), "open");
            settle(500);
        }
        if (!saveShot(view, out, shot.name, log)) ++failures;
    }
    // The bar in place on the main screen, wide and narrow.
    const Shot screens[] = {
        {"main_wide_with_player_bar_ru", 1120, "ru", "thin"},
        {"main_narrow_with_player_bar_en", 760, "en", "thin"},
    };
    for (const Shot& shot : screens) {
        ShellLanguage::instance().setOverride(QString::fromLatin1(shot.language));
        // The shared texts follow the language service itself, as in the application.
        QCoro::waitFor(sorvane::LocaleService::instance().setLanguage(
            QByteArray(shot.language) == "en" ? sorvane::AppLanguage::en : sorvane::AppLanguage::ru));
        PlayerUiSettings::instance().setOverrides({}, QString::fromLatin1(shot.style));
        QQuickView view;
        view.setColor(QColor::fromRgba(0xFF080809));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.resize(shot.width, 760);
        WindowManager::instance().attach(&view);
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Sorvane/ui/screens/main_screen/MainScreen.qml")));
        if (view.status() != QQuickView::Ready) {
            for (const auto& e : view.errors()) log << e.toString() << "\n";
            ++failures;
            continue;
        }
        view.show();
        settle(1200);
        if (!saveShot(view, out, shot.name, log)) ++failures;
        WindowManager::instance().attach(nullptr);
    }
    PlayerBarServices::instance().setPlayer(nullptr);
    log.flush();
    return failures == 0 ? 0 : 1;
}
