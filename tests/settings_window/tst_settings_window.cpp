// The settings window over the real services: every page of the page table loads (a page not
// built yet answers inside the window), the rail and the search open pages and remember the right
// one, the narrow layout's two levels, the player page reaching the player-interface service
// across a restart, the language page switching the interface, and the storage page's figures and
// clearing on a real offline folder in a temporary home.
#include "core/appearance/player_ui_service.h"
#include "core/overlay/obs_widget_service.h"
#include "core/localization/locale_service.h"
#include "core/platform/settings_store.h"
#include "core/resolver/audio_fallback_resolver.h"
#include "core/settings_window/settings_features.h"
#include "core/settings_window/settings_frame.h"
#include "core/settings_window/settings_pages.h"
#include "core/storage/offline_manager.h"
#include "quick_items.h"
#include "temp_home.h"
#include "ui/screens/main_screen/main_screen_controller.h"
#include "ui/screens/settings_dialog/settings_dialog_controller.h"
#include "ui/screens/settings_dialog/storage_page_controller.h"
#include "ui/shell/navigation_service.h"
#include "ui/theme/shell_language.h"

#include <QCoroTask>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QtQuickTest/quicktest.h>
#include <QtTest>

#include <memory>

using namespace sorvane;
using namespace sorvane::settings;

namespace {

bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An offline folder as the store leaves it: a manifest naming each track's audio file.
QString makeOfflineFolder(const QString& folder, const QStringList& ids, const QString& directoryFor = {}) {
    QJsonArray tracks;
    for (const QString& id : ids) {
        const QString file = OfflineManager::fileSafeId(id) + QStringLiteral(".mp3");
        if (id == directoryFor)  // a file the store cannot delete (a folder in its place)
            writeFile(folder + "/" + file + "/inside.bin", "x");
        else
            writeFile(folder + "/" + file, QByteArray(1000, 'a'));
        tracks.append(QJsonObject{{"id", id}, {"file", file}, {"artwork", QJsonValue()}, {"size", 1000},
                                  {"addedAt", "2026-12-01T10:00:00.000Z"},
                                  {"track", QJsonObject{{"id", id}, {"title", "Song " + id}, {"artist", "Band"},
                                                        {"source", "soundCloud"}}}});
    }
    writeFile(folder + "/manifest.json", QJsonDocument(QJsonObject{{"version", 1}, {"tracks", tracks}}).toJson());
    return folder;
}

}  // namespace

class TestSettingsWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> m_home;
    std::unique_ptr<QQuickView> m_view;
    QQuickItem* m_dialog = nullptr;

    SettingsDialogController* controller() const {
        return m_dialog->property("controller").value<SettingsDialogController*>();
    }
    QQuickItem* find(const QString& name) const { return test::findVisibleItem(m_dialog, name); }
    QQuickItem* page() const {
        auto* loader = find(QStringLiteral("settingsPageLoader"));
        return loader ? loader->property("item").value<QQuickItem*>() : nullptr;
    }
    bool click(QQuickItem* item) {
        if (!item) return false;
        // A long page: the item is brought into the scrolled view first.
        if (QQuickItem* scroll = find(QStringLiteral("settingsPageScroll"))) {
            auto* content = scroll->property("contentItem").value<QQuickItem*>();
            const double y = item->mapToItem(content, QPointF(0, 0)).y();
            const double top = scroll->property("contentY").toDouble();
            if (content && (y < top || y + item->height() > top + scroll->height()))
                scroll->setProperty("contentY", std::max(0.0, y - scroll->height() / 3));
        }
        QQuickTest::qWaitForPolish(m_view.get(), 2000);
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, at);
        return true;
    }
    // A window the size of a screen; `screenWidth` decides its layout.
    void openWindow(double width = 1100, double height = 760, const QString& section = {}) {
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_view->resize(int(width), int(height));
        QQmlComponent component(m_view->engine());
        component.setData("import QtQuick\nimport Sorvane\nSettingsDialog { }", QUrl(QStringLiteral("qrc:/tests/Settings.qml")));
        m_dialog = qobject_cast<QQuickItem*>(component.create());
        QVERIFY2(m_dialog, qPrintable(component.errorString()));
        m_dialog->setParentItem(m_view->contentItem());
        m_dialog->setSize(QSizeF(width, height));
        m_dialog->setProperty("screenWidth", width);
        controller()->start(section);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }
    void closeWindow() {
        delete m_dialog;
        m_dialog = nullptr;
        m_view.reset();
    }

private Q_SLOTS:
    void initTestCase() {
        m_home = std::make_unique<test::TempHome>();
        ShellLanguage::instance().setOverride(QStringLiteral("ru"));
    }
    void init() {
        resetLastOpenedSection();
        PlayerUiService::resetInstance();
    }
    void cleanup() { closeWindow(); }
    void cleanupTestCase() {
        OfflineManager::resetInstance();
        m_home.reset();
    }

    // The page table, entry by entry: a named view loads as the page; a page without one shows the
    // shell's "not built yet" answer in the window's body, never an empty body.
    void everyPageOfThePageTableShows() {
        for (const Choice& c : playerLayoutChoices(true) + sliderStyleChoices(true))
            QVERIFY2(QFile::exists(QString(c.icon).remove(0, 3)), qPrintable(c.icon));
        openWindow();
        for (const PageEntry& entry : pageTable()) {
            const QString key = sectionKey(entry.section);
            controller()->openSection(key, false);
            QTRY_VERIFY2(page(), qPrintable(key));
            if (entry.view) {
                const QString view = QString::fromLatin1(entry.view);
                QVERIFY2(!MainScreenController::viewUrl(view).isEmpty(), entry.view);
                QString name = view;
                name[0] = name[0].toLower();
                QTRY_COMPARE(page()->objectName(), name);
                QVERIFY2(page()->implicitHeight() > 0, entry.view);
            } else {
                QTRY_COMPARE(page()->objectName(), QStringLiteral("settingsNotBuilt"));
                QCOMPARE(page()->property("text").toString(),
                         QString::fromUtf8("Ещё не готово: ") + sectionLabel(entry.section, false));
            }
            // The storage page alone has no header of the frame.
            QCOMPARE(find(QStringLiteral("settingsPageTitle")) != nullptr, entry.section != Section::storage);
        }
    }

    // The first window shows the player page, lit in the rail; a page chosen in the rail is the next
    // window's, one reached through a search result is not.
    void railAndSearchRememberTheRightPage() {
        openWindow();
        QCOMPARE(controller()->section(), QStringLiteral("player"));
        QVERIFY(find("railSection_player")->property("entry").toMap().value("selected").toBool());
        QVERIFY(!find("railSection_language"));
        QVERIFY(!find("railSection_glyph"));
        QVERIFY(find("railSection_localFiles"));
        QVERIFY(click(find("railSection_background")));
        QTRY_COMPARE(controller()->section(), QStringLiteral("background"));
        closeWindow();

        openWindow();
        QCOMPARE(controller()->section(), QStringLiteral("background"));
        // "язык" finds the language page, which has no rail entry (and the lyrics translation, whose
        // description names the Russian language).
        controller()->setSearchQuery(QString::fromUtf8(" язык "));
        QTRY_VERIFY(find("settingsResultsCaption"));
        QVERIFY(!find("railSection_player"));
        QCOMPARE(find("settingsResultsCaption")->property("text").toString(), QString::fromUtf8("Найденные функции (2)"));
        QVERIFY(click(find("settingsResult_48")));
        QTRY_COMPARE(controller()->section(), QStringLiteral("language"));
        QCOMPARE(controller()->searchQuery(), QString());
        QTRY_VERIFY(find("railSection_player"));  // the groups again
        QCOMPARE(lastOpenedSection(), Section::background);

        controller()->setSearchQuery(QStringLiteral("zzqx"));
        QTRY_VERIFY(find("settingsNoResults"));
        QCOMPARE(find("settingsResultsCaption")->property("text").toString(), QString::fromUtf8("Найденные функции (0)"));
        // Spaces only: the groups, with the clear button.
        controller()->setSearchQuery(QStringLiteral("   "));
        QTRY_VERIFY(find("railSection_player"));
        QVERIFY(find("settingsSearchClear"));
        closeWindow();

        openWindow();
        QCOMPARE(controller()->section(), QStringLiteral("background"));
    }

    // Narrow: no performance or OBS entries; a page opens over the rail, the first back returns to
    // the rail, the second closes the window.
    void narrowLayoutHasTwoLevels() {
        openWindow(480, 760);
        QVERIFY(controller()->narrow());
        QVERIFY(!controller()->mobileSectionOpen());
        QVERIFY(find("railSection_storage"));
        QVERIFY(!find("railSection_performance"));
        QVERIFY(!find("railSection_obs"));
        QSignalSpy closed(m_dialog, SIGNAL(closeRequested()));
        QVERIFY(click(find("railSection_storage")));
        QTRY_VERIFY(controller()->mobileSectionOpen());
        QTRY_COMPARE(find("settingsContent") ? find("settingsContent")->opacity() : 0.0, 1.0);
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QCOMPARE(closed.count(), 0);
        QTRY_VERIFY(!controller()->mobileSectionOpen());
        QTRY_VERIFY(find("railSection_storage"));
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QCOMPARE(closed.count(), 1);

        // A search result opens its page at once in the narrow layout too.
        controller()->setSearchQuery(QStringLiteral("hitmo"));
        QTRY_VERIFY(find("settingsResult_12"));
        QVERIFY(click(find("settingsResult_12")));
        QTRY_VERIFY(controller()->mobileSectionOpen());
        QCOMPARE(controller()->section(), QStringLiteral("player"));
    }

    // A layout tile reaches the player-interface service, which stores it: a restarted service
    // reads it back, and the page marks the tile of what the service holds.
    void playerPageReachesThePlayerService() {
        openWindow(1100, 760, QStringLiteral("player"));
        QTRY_VERIFY(find("playerLayout_large"));
        QVERIFY(find("playerLayout_large")->property("selected").toBool());  // the default
        QVERIFY(find("fadeDurationSlider"));
        QVERIFY(click(find("playerLayout_vinyl")));
        QTRY_COMPARE(PlayerUiService::instance().layout(), QStringLiteral("vinyl"));
        QTRY_VERIFY(find("playerLayout_vinyl")->property("selected").toBool());
        QVERIFY(click(find("sliderStyle_capsule")));
        QTRY_COMPARE(PlayerUiService::instance().sliderStyle(), QStringLiteral("capsule"));
        QVERIFY(click(find("volumeFadeRowSwitch")));
        QTRY_VERIFY(!PlayerUiService::instance().enableVolumeFade());
        QTRY_VERIFY(!find("fadeDurationSlider"));  // its length hides with it

        QVERIFY(SettingsStore::instance().flush());
        test::TempHome::restart();
        PlayerUiService::resetInstance();
        QCOMPARE(PlayerUiService::instance().layout(), QStringLiteral("large"));
        QCoro::waitFor(PlayerUiService::instance().init());
        QCOMPARE(PlayerUiService::instance().layout(), QStringLiteral("vinyl"));
        QCOMPARE(PlayerUiService::instance().sliderStyle(), QStringLiteral("capsule"));
        QVERIFY(!PlayerUiService::instance().enableVolumeFade());
    }

    // The overlay page shows the stopped server's address, follows the service's fields and
    // writes them back: a delay no chip offers selects none, dimming off hides its slider.
    void overlayPageFollowsTheOverlayService() {
        ObsWidgetService::resetInstance();
        ObsWidgetService& obs = ObsWidgetService::instance();
        QCoro::waitFor(obs.setEnabled(false));
        QCoro::waitFor(obs.setAutoHideSeconds(7));
        QCoro::waitFor(obs.setScale(1.15));
        openWindow(1100, 760, QStringLiteral("obs"));
        QTRY_VERIFY(find("obsAddress"));
        QCOMPARE(find("obsAddress")->property("text").toString(), QStringLiteral("http://localhost:19847/obs"));
        QCOMPARE(find("obsServerStatus")->property("text").toString(), QString::fromUtf8("Сервер остановлен"));
        QCOMPARE(find("obsScale")->property("valueText").toString(), QStringLiteral("115%"));
        for (const char* s : {"0", "5", "10", "15", "30", "60"})
            QVERIFY(!find(QStringLiteral("obsAutoHide_") + s)->property("selected").toBool());
        QVERIFY(click(find("obsAutoHide_30")));
        QTRY_COMPARE(obs.autoHideSeconds(), 30);
        QVERIFY(click(find("obsStyle_neon")));
        QTRY_COMPARE(obs.style(), QStringLiteral("neon"));
        QVERIFY(find("obsPausedOpacity"));
        QVERIFY(click(find("obsPausedDimRowSwitch")));
        QTRY_VERIFY(!obs.pausedOpacityEnabled());
        QTRY_VERIFY(!find("obsPausedOpacity"));
        QVERIFY(click(find("obsBackground_4")));
        QTRY_COMPARE(obs.bgColor(), QStringLiteral("rgba(0, 0, 0, 0)"));
        QTRY_COMPARE(find("obsPreviewCard")->property("color").value<QColor>().alpha(), 0);
        ObsWidgetService::resetInstance();
    }

    // The language page switches the whole interface at once and the language service stores it.
    void languagePageSwitchesTheInterface() {
        ShellLanguage::instance().setOverride(QString());
        openWindow(1100, 760, QStringLiteral("language"));
        QTRY_VERIFY(find("languageOption_en"));
        QCOMPARE(find("railSection_player")->property("entry").toMap().value("label").toString(), QString::fromUtf8("Плеер"));
        QVERIFY(click(find("languageOption_en")));
        QTRY_VERIFY(LocaleService::instance().isEn());
        QTRY_COMPARE(find("railSection_player")->property("entry").toMap().value("label").toString(), QStringLiteral("Player"));
        QCOMPARE(SettingsStore::instance().getString(QLatin1String(LocaleService::kLanguageKey)), std::optional<QString>("en"));
        // The rail's chip switches back.
        QVERIFY(click(find("settingsLanguageChip")));
        QTRY_VERIFY(!LocaleService::instance().isEn());
        ShellLanguage::instance().setOverride(QStringLiteral("ru"));
    }

    // The figures of a real offline folder and stream cache; a clearing that cannot delete a file
    // says so, one that can says all is cleared; the cache empties at once.
    void storageFiguresAndClearing() {
        OfflineManager::resetInstance();
        OfflineManager& store = OfflineManager::instance();
        QCoro::waitFor(store.init());
        const QString folder = makeOfflineFolder(m_home->file("Offline"), {"sc:1", "sc:2", "sc:3"}, "sc:2");
        QVERIFY(store.setCustomDownloadsPath(folder));
        QCOMPARE(store.downloadedCount(), 3);
        const QString cache = AudioFallbackResolver::instance().persistentCacheDir();
        QVERIFY(writeFile(cache + "/stream_a.json", QByteArray(1536, 'c')));
        QVERIFY(writeFile(cache + "/candidates_a.json", QByteArray(512, 'c')));

        openWindow(1100, 760, QStringLiteral("storage"));
        StoragePageController* storage = controller()->storage();
        const qint64 bytes = OfflineManager::bytesInFolder(folder);
        QTRY_COMPARE(storage->downloadsLine(),
                     QString::fromUtf8("Сохранено: 3 треков (%1 МБ)").arg(QString::number(bytes / 1048576.0, 'f', 1)));
        QTRY_COMPARE(storage->cacheLine(), QString::fromUtf8("Кэшировано: 2 записей (2.0 КБ)"));
        QTRY_VERIFY(find("clearDownloadsButton"));

        // Clearing asks first; the folder in place of a track's file stays, and the page says so.
        QSignalSpy messages(storage, &StoragePageController::message);
        QVERIFY(click(find("clearDownloadsButton")));
        QTRY_VERIFY(test::findVisibleItem(m_view->contentItem(), "confirmAccept"));
        QCOMPARE(store.downloadedCount(), 3);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[OfflineManager\\] Could not delete "));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[OfflineManager\\] Clear all error: "));
        QVERIFY(click(test::findVisibleItem(m_view->contentItem(), "confirmAccept")));
        QTRY_COMPARE(messages.count(), 1);
        QCOMPARE(messages.first().at(1).toBool(), false);
        QCOMPARE(messages.first().at(0).toString(), QString::fromUtf8("Не удалось удалить часть загрузок"));
        QCOMPARE(store.downloadedCount(), 0);
        QTRY_COMPARE(storage->downloadsLine().left(23), QString::fromUtf8("Сохранено: 0 треков (0."));
        QTRY_VERIFY(!find("clearDownloadsButton"));

        // A folder the store can empty: all cleared.
        const QString second = makeOfflineFolder(m_home->file("Offline2"), {"sc:4"});
        QVERIFY(store.setCustomDownloadsPath(second));
        QTRY_VERIFY(storage->downloadsLine().startsWith(QString::fromUtf8("Сохранено: 1 треков")));
        messages.clear();
        QCoro::waitFor(storage->clearDownloads());
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().at(0).toString(), QString::fromUtf8("Все загрузки очищены"));
        QVERIFY(messages.first().at(1).toBool());
        QVERIFY(!QFile::exists(second + "/sc_4.mp3"));

        QTRY_VERIFY(find("clearCacheButton"));
        QVERIFY(click(find("clearCacheButton")));
        QTRY_COMPARE(storage->cacheLine(), QString::fromUtf8("Кэшировано: 0 записей (0.0 КБ)"));
        QVERIFY(QDir(cache).entryList(QDir::Files).isEmpty());
    }
};

QTEST_MAIN(TestSettingsWindow)
#include "tst_settings_window.moc"
