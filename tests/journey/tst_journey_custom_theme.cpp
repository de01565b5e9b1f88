// A theme a friend sent: the user imports the package file through the file picker, applies it and
// sees its colours; after a restart the theme is still on and the user's own font is as it was.
// The restart is a real one: this program runs itself again in the same home.
#include "app_entry.h"
#include "core/appearance/font_service.h"
#include "core/appearance/theme_service.h"
#include "core/custom_themes/custom_theme_manager.h"
#include "core/platform/settings_store.h"
#include "core/onboarding/onboarding_service.h"
#include "journey_harness.h"
#include "ui/shell/quick_file_picker.h"
#include "ui/theme/shell_language.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>

using namespace sorvane;
using namespace sorvane::test;

namespace {

constexpr quint32 kThemeRed = 0xFFFF1744;
constexpr const char* kRestartVariable = "SORVANE_JOURNEY_RESTARTED_THEME";
constexpr const char* kBeforeVariable = "SORVANE_JOURNEY_RED_BEFORE";
constexpr const char* kFakePortVariable = "SORVANE_JOURNEY_FAKE_PORT";

// The second life of the program: the application as it starts again from what the first one left.
int afterRestart(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickView view;
    const auto port = quint16(qEnvironmentVariableIntValue(kFakePortVariable));
    routeToLoopback(port);
    const bool started = appMain(view, {});
    routeToLoopback(port);
    if (!started) {
        qWarning("restart: the application did not start");
        return 2;
    }
    view.resize(1280, 800);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) return 3;
    const QString id = qEnvironmentVariable(kRestartVariable);
    const int before = qEnvironmentVariableIntValue(kBeforeVariable);
    const auto& active = CustomThemeManager::instance().activeTheme();
    const FontService& fonts = FontService::instance();
    const bool shown = QTest::qWaitFor([&] { return redPixels(view.grabWindow()) > before + 20; }, 10000);
    const bool ok = active && active->id == id && ThemeService::instance().themeMode() == u"custom"
        && ThemeService::instance().primaryColor().rgba() == kThemeRed && fonts.fontId() == u"manrope"
        && !fonts.hasCustomFont() && shown;
    qWarning().noquote() << QStringLiteral("restart: active=%1 mode=%2 font=%3 custom font=%4 red shown=%5")
                                .arg(active ? active->id : QStringLiteral("none"), ThemeService::instance().themeMode(),
                                     fonts.fontId())
                                .arg(fonts.hasCustomFont())
                                .arg(shown);
    return ok ? 0 : 1;
}

}  // namespace

class TestJourneyCustomTheme : public QObject {
    Q_OBJECT

    std::unique_ptr<JourneyApp> m_app;
    QString m_importedId;
    int m_redBefore = 0;

private Q_SLOTS:
    void initTestCase() {
        ShellLanguage::instance().setOverride(QStringLiteral("ru"));
        m_app = std::make_unique<JourneyApp>();
        QVERIFY(m_app->startOnMainScreen());
        // The user's own font, chosen before any theme.
        QCoro::waitFor(FontService::instance().setFontId(QStringLiteral("manrope")));
    }
    void cleanupTestCase() { m_app.reset(); }

    void importAPackageThroughTheFilePickerAndApplyIt() {
        // The package as a friend made it on their machine, with a backdrop picture inside.
        const QString source = m_app->home.file(QStringLiteral("friend/sunset.png"));
        QDir().mkpath(QFileInfo(source).path());
        QImage picture(32, 32, QImage::Format_RGB32);
        picture.fill(QColor(200, 30, 40));
        QVERIFY(picture.save(source));
        CustomThemeModel theme;
        theme.id = QStringLiteral("friend_theme");
        theme.name = QStringLiteral("Красный закат");
        theme.primaryColor = kThemeRed;
        theme.secondaryColor = 0xFFB71C1C;
        theme.backgroundColor = 0xFF120406;
        theme.customCoverPath = source;
        const QString package = m_app->home.file(QStringLiteral("Downloads/red-sunset.sorvth"));
        QDir().mkpath(QFileInfo(package).path());
        QFile file(package);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(CustomThemeManager::instance().exportThemeToSorvthBytes(theme));
        file.close();
        QDir(QFileInfo(source).path()).removeRecursively();  // only the package travels

        QCoro::waitFor(ThemeService::instance().setTheme(QStringLiteral("oled")));
        QTest::qWait(400);  // the colour change runs its animation
        m_redBefore = redPixels(m_app->view.grabWindow());

        // No settings page offers the import yet: the journey starts it where that page will.
        auto imported = std::make_shared<std::optional<CustomThemeModel>>();
        auto done = std::make_shared<bool>(false);
        [](auto imported, auto done) -> QCoro::Task<> {
            *imported = co_await CustomThemeManager::instance().pickAndImportTheme();
            *done = true;
        }(imported, done);
        QTRY_VERIFY_WITH_TIMEOUT(QuickDialogFilePicker::openDialog() != nullptr, 8000);
        QObject* dialog = QuickDialogFilePicker::openDialog();
        QCOMPARE(dialog->objectName(), QStringLiteral("fallbackFileDialog"));
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(QFileInfo(package).path()));
        dialog->setProperty("selectedFile", QUrl::fromLocalFile(package));
        QTest::qWait(200);
        QMetaObject::invokeMethod(dialog, "accept");
        QTRY_VERIFY_WITH_TIMEOUT(*done, 10000);
        QVERIFY(imported->has_value());
        const CustomThemeModel& mine = **imported;
        QCOMPARE(mine.name, QStringLiteral("Красный закат"));
        QVERIFY(mine.id.startsWith(QLatin1String("custom_")));
        // The packed cover now lives in the theme's own folder.
        QVERIFY(mine.customCoverPath->startsWith(CustomThemeManager::getThemesStorageDir() + QLatin1Char('/') + mine.id));
        QVERIFY(QFileInfo(*mine.customCoverPath).isFile());

        QCoro::waitFor(CustomThemeManager::instance().applyTheme(mine));
        m_importedId = mine.id;
        QTRY_VERIFY_WITH_TIMEOUT(redPixels(m_app->view.grabWindow()) > m_redBefore + 20, 5000);
        QCOMPARE(ThemeService::instance().primaryColor().rgba(), kThemeRed);
        // The theme brought no font: the user's stays.
        QCOMPARE(FontService::instance().fontId(), QStringLiteral("manrope"));
    }

    void afterARestartTheThemeIsStillOn() {
        QVERIFY(!m_importedId.isEmpty());
        QVERIFY(SettingsStore::instance().flush());
        m_app->view.hide();
        QProcess restarted;
        QProcessEnvironment env = homeEnvironment(m_app->home.path());
        env.insert(QString::fromLatin1(kRestartVariable), m_importedId);
        env.insert(QString::fromLatin1(kBeforeVariable), QString::number(m_redBefore));
        env.insert(QString::fromLatin1(kFakePortVariable), QString::number(m_app->world.server.port()));
        restarted.setProcessEnvironment(env);
        restarted.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        restarted.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(restarted.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return restarted.state() == QProcess::NotRunning; }, 120000));
        QCOMPARE(restarted.exitStatus(), QProcess::NormalExit);
        QCOMPARE(restarted.exitCode(), 0);
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(kRestartVariable)) return afterRestart(argc, argv);
    QGuiApplication app(argc, argv);
    TestJourneyCustomTheme test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_journey_custom_theme.moc"
