// Renders the main screen to PNG for review: wide and narrow, Russian and English.
//   main_screen_screenshots [output-folder]
// Run under a display (xvfb-run -a) so glows and blurs are drawn.
#include "core/platform/window_manager.h"
#include "temp_home.h"
#include "theme/shell_language.h"
#include "widgets/shell_services.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTextStream>

namespace {

void settle(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

struct Shot {
    const char* name;
    QSize size;
    const char* language;
    int initialIndex;
    int downloads;
    bool signedIn;
};

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    sorvane::test::TempHome home;
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(SORVANE_SCREENSHOT_DIR);
    QDir().mkpath(out);

    const Shot shots[] = {
        {"main_wide_ru", {1120, 760}, "ru", 0, 0, false},
        {"main_wide_en", {1120, 760}, "en", 0, 0, false},
        {"main_narrow_ru", {760, 760}, "ru", 0, 0, false},
        {"main_narrow_en", {760, 760}, "en", 0, 0, false},
        {"main_wide_en_library_signed_in", {1120, 760}, "en", 2, 0, true},
        {"main_narrow_ru_search", {760, 760}, "ru", 1, 0, false},
    };

    QTextStream log(stdout);
    int failures = 0;
    for (const Shot& shot : shots) {
        sorvane::ShellLanguage::instance().setOverride(QString::fromLatin1(shot.language));
        sorvane::ShellServices::instance().setAccountForPreview(
            shot.signedIn ? QVariantMap{{QStringLiteral("displayName"), QStringLiteral("Mira")},
                                        {QStringLiteral("username"), QStringLiteral("mira")}}
                          : QVariantMap{},
            shot.signedIn);

        QQuickView view;
        view.setColor(QColor::fromRgba(0xFF080809));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.resize(shot.size);
        sorvane::WindowManager::instance().attach(&view);
        view.setInitialProperties({{QStringLiteral("initialIndex"), shot.initialIndex}});
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Sorvane/ui/screens/main_screen/MainScreen.qml")));
        if (view.status() != QQuickView::Ready) {
            for (const auto& e : view.errors()) log << e.toString() << "\n";
            ++failures;
            continue;
        }
        view.show();
        settle(700);
        const QImage image = view.grabWindow();
        const QString path = QDir(out).filePath(QString::fromLatin1(shot.name) + QStringLiteral(".png"));
        if (image.isNull() || !image.save(path)) {
            log << "failed: " << path << "\n";
            ++failures;
        } else {
            log << path << "\n";
        }
        sorvane::WindowManager::instance().attach(nullptr);
    }
    log.flush();
    return failures == 0 ? 0 : 1;
}
