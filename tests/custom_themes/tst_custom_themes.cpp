// User themes: the record's JSON, the manager's store, folders and applying, and theme packages built
// here as hostile ones (entries leaving the folder, links, bombs, foreign ids and asset paths).
#include "core/appearance/background_service.h"
#include "core/appearance/font_service.h"
#include "core/appearance/theme_service.h"
#include "core/custom_themes/custom_theme_manager.h"
#include "core/platform/settings_store.h"
#include "loopback_http_server.h"
#include "temp_home.h"

#include <QBuffer>
#include <QCoroTask>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTest>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// Fetched anew on each call, since freshServices() resets the instance between tests and a kept
// reference would point at the old one.
CustomThemeManager& manager() { return CustomThemeManager::instance(); }
SettingsStore& settings() { return SettingsStore::instance(); }

// Creates the parent folders first, so tests can name deep paths directly, and returns the path so
// the call can be assigned straight to a theme field. An existing file is overwritten.
QString writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(data);
    return path;
}
// A file that cannot be opened reads as an empty array, so comparing with non-empty content also
// proves that the file exists.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One archive entry to be written. The mode is a Unix mode in octal, file type bits included:
// 0100644 is the regular-file type 0100000 plus permissions 0644.
struct Entry {
    QString name;
    QByteArray data;
    quint32 mode = 0100644;  // a regular file; 0120777 makes a symbolic link
};
// Builds an archive in memory with the entries in the given order. Names go in as they stand,
// which lets the tests write climbing and absolute ones.
QByteArray zipOf(const QList<Entry>& entries) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    zip.open(QuaZip::mdCreate);
    for (const Entry& e : entries) {
        QuaZipNewInfo info(e.name);
        // ZIP keeps the Unix mode in the upper 16 bits of the external attributes: 0120777 is
        // 0xA1FF and becomes 0xA1FF0000. The field is unsigned, so the shift does not overflow.
        info.externalAttr = e.mode << 16;
        QuaZipFile file(&zip);
        file.open(QIODevice::WriteOnly, info);
        file.write(e.data);
        // An archive can have just one entry open for writing, so each is closed before the next
        // one starts.
        file.close();
    }
    // Closing writes the central directory; without it the returned bytes would not be a readable
    // archive.
    zip.close();
    return bytes;
}
struct Listed {
    QString name;
    QByteArray data;
    quint32 externalAttr;
    // Stricter than its name: entriesOf() sets it only when the name is flagged as UTF-8 and the
    // entry is also deflated.
    bool utf8;
};
// Taken by value because QBuffer needs a pointer to a modifiable array. Bytes that do not open as
// an archive give an empty list, the same as an archive without entries.
QList<Listed> entriesOf(QByteArray bytes) {
    QList<Listed> out;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip)) return out;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        zip.getCurrentFileInfo(&info);
        QuaZipFile file(&zip);
        int method = 0;
        // With raw set to false the data is read unpacked, while the compression method is still
        // reported through the pointer.
        file.open(QIODevice::ReadOnly, &method, nullptr, false);
        // Bit 0x800 of the ZIP flags marks a UTF-8 name, and method 8 is deflate.
        out.append({info.name, file.readAll(), info.externalAttr, (info.flags & 0x800) != 0 && method == 8});
    }
    return out;
}
QStringList namesOf(const QList<Listed>& entries) {
    QStringList names;
    for (const Listed& e : entries) names << e.name;
    return names;
}

// Every file below `root` whose name holds `marker`, outside `allowed`.
QStringList strayFiles(const QString& root, const QString& marker, const QString& allowed) {
    QStringList found;
    // Hidden is needed to see dot files and folders, and System to see links whose target is
    // missing; either could otherwise be left behind unnoticed.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The slash added to the allowed folder keeps a sibling with the same beginning from
        // passing: "/themes/hostile2/x" is not inside "/themes/hostile".
        if (QFileInfo(path).fileName().contains(marker) && !path.startsWith(allowed + QLatin1Char('/'))) found << path;
    }
    return found;
}

// The extra text is placed right before the closing brace, so it must begin with a comma and hold
// complete members. The colour 4294907716 is 0xFFFF1744.
QByteArray themeJson(const QString& extra = {}) {
    return QString::fromUtf8("{\"id\":\"pkg\",\"name\":\"Package Theme\",\"primaryColor\":4294907716%1}").arg(extra).toUtf8();
}

// Drops the singletons so that no theme, font or background state held in memory passes from one
// test to the next.
void freshServices() {
    TempHome::restart();
    CustomThemeManager::resetInstance();
    ThemeService::resetInstance();
    FontService::resetInstance();
    BackgroundService::resetInstance();
}

}  // namespace

// Qt Test runs each private slot as a test, with init() before and cleanup() after it, also for
// every row of a table. Slots ending in _data only fill the table for the slot of the same name.
class TestCustomThemes : public QObject {
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    // Asked from the manager each time, because the home folder is a new one for every test.
    QString themes() const { return CustomThemeManager::getThemesStorageDir(); }

private Q_SLOTS:
    // The temporary home is created before the services are reset, so the instances made
    // afterwards start in the new home.
    void init() {
        m_home = std::make_unique<TempHome>();
        freshServices();
    }
    void cleanup() {
        // The saving test hands over a client that lives on its own stack. That client is gone by
        // the time this runs, so the manager's pointer has to be cleared here.
        manager().setHttpClient(nullptr);
        m_home.reset();
    }

    // ---- the record ----

    void encodesEveryFieldInOrder() {
        CustomThemeModel theme;
        theme.id = QStringLiteral("t1");
        theme.name = QStringLiteral("Неон \"1\"");
        theme.primaryColor = 0xFF1DB954;
        theme.secondaryColor = 0xFF2ED970;
        theme.backgroundColor = 0xFF080809;
        theme.buttonColor = 0x80FF0000;
        theme.backgroundMode = BackgroundMode::customImage;
        theme.backgroundPath = QStringLiteral("assets/background.gif");
        theme.backgroundSpeed = 1.5;
        theme.backgroundBlur = 12;
        theme.particleDensity = 120;
        theme.particleOverlayAll = true;
        theme.cursorHotspotX = 3;
        theme.customCoverPath = QStringLiteral("http://127.0.0.1:9/c.png");
        // Set, but to a null string, which is not the same as unset: it is written as "", while
        // the untouched cursorPath is written as null.
        theme.customFontPath = QString();
        const QByteArray expected =
            "{\"id\":\"t1\",\"name\":\"Неон \\\"1\\\"\",\"primaryColor\":4280138068,\"secondaryColor\":4281260400,"
            "\"backgroundColor\":4278716425,\"buttonColor\":2164195328,\"backgroundMode\":\"customImage\","
            "\"backgroundPath\":\"assets/background.gif\",\"backgroundSpeed\":1.5,\"backgroundBlur\":12.0,"
            "\"backgroundDim\":0.4,\"backgroundOpacity\":1.0,\"particleEffect\":\"none\",\"particleDensity\":120,"
            "\"particleSpeed\":1.0,\"particleOverlayAll\":true,\"cursorPath\":null,\"cursorHotspotX\":3.0,"
            "\"cursorHotspotY\":0.0,\"cursorSize\":28.0,\"customCoverPath\":\"http://127.0.0.1:9/c.png\","
            "\"customCoverSpeed\":1.0,\"customCoverOverrideAll\":false,\"visualizerStyle\":\"bars\","
            "\"visualizerImagePath\":null,\"visualizerImagePulse\":true,\"customParticleImagePath\":null,"
            "\"customParticleSize\":24.0,\"customParticleType\":\"fall\",\"customFontPath\":\"\",\"customFontScope\":\"all\"}";
        QCOMPARE(QString::fromUtf8(theme.encodeJson()), QString::fromUtf8(expected));
        // Unset fields are written as null and not left out, so the number of keys does not depend
        // on the theme. A new field changes both this count and the text above.
        QCOMPARE(theme.toJson().size(), 31);
        // Read back it is the same theme, and written again the same text.
        const auto read = CustomThemeModel::decodeJson(expected);
        QVERIFY(read);
        // The font path comes back as an empty string and not a null one; QString treats the two
        // as equal, so the themes still match.
        QVERIFY(*read == theme);
        QCOMPARE(read->encodeJson(), expected);
    }

    // The rows show where reading forgives and where it refuses. Wrong types for colours, paths
    // and truth values refuse the whole record, while missing names and unknown background modes
    // fall back to defaults.
    void readsTolerantly_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("encodedPart");  // a piece of the text the read theme writes
        // Nothing is required: the name, the colours and the mode all have defaults, and only the
        // button colour stays null.
        QTest::newRow("empty object") << QByteArray("{}") << true << QStringLiteral("Моя тема")
            << QString::fromUtf8("\"primaryColor\":4280138068,\"secondaryColor\":4281260400,\"backgroundColor\":4278716425,\"buttonColor\":null,\"backgroundMode\":\"solid\"");
        QTest::newRow("title with blanks") << QByteArray("{\"title\":\"  Dusk  \"}") << true << QStringLiteral("Dusk") << QString();
        // A null name counts as absent, so the search goes on to the next key that may hold one.
        QTest::newRow("null name, theme_name") << QByteArray("{\"name\":null,\"theme_name\":\"Dawn\"}") << true << QStringLiteral("Dawn") << QString();
        QTest::newRow("blank name") << QByteArray("{\"name\":\"   \"}") << true << QStringLiteral("Моя тема") << QString();
        QTest::newRow("hex colour") << QByteArray("{\"primaryColor\":\"0xFF00FF00\"}") << false << QString() << QString();
        // A colour must be a whole number; contrast the density row below, where a fraction is
        // accepted and cut.
        QTest::newRow("fraction colour") << QByteArray("{\"primaryColor\":1.5}") << false << QString() << QString();
        QTest::newRow("number for a path") << QByteArray("{\"cursorPath\":3}") << false << QString() << QString();
        QTest::newRow("text for a truth") << QByteArray("{\"visualizerImagePulse\":\"yes\"}") << false << QString() << QString();
        QTest::newRow("unknown mode") << QByteArray("{\"backgroundMode\":\"plasma\"}") << true << QStringLiteral("Моя тема")
            << QString::fromUtf8("\"backgroundMode\":\"solid\"");
        // A number in place of the mode's name falls back to solid and does not refuse the record,
        // unlike a number in place of a path.
        QTest::newRow("numeric mode") << QByteArray("{\"backgroundMode\":2}") << true << QStringLiteral("Моя тема")
            << QString::fromUtf8("\"backgroundMode\":\"solid\"");
        // The fraction is cut and not rounded: 120.9 becomes 120, not 121.
        QTest::newRow("fractional density, whole size") << QByteArray("{\"particleDensity\":120.9,\"cursorSize\":32}") << true
            << QStringLiteral("Моя тема") << QString::fromUtf8("\"particleDensity\":120,");
        QTest::newRow("cursor size keeps its point") << QByteArray("{\"cursorSize\":32}") << true << QStringLiteral("Моя тема")
            << QString::fromUtf8("\"cursorSize\":32.0,");
        // Only the low 32 bits are kept: 8575105364 is 0x1FF1DB954, which leaves 0xFF1DB954, or
        // 4280138068.
        QTest::newRow("colour beyond 32 bits") << QByteArray("{\"primaryColor\":8575105364}") << true << QStringLiteral("Моя тема")
            << QString::fromUtf8("\"primaryColor\":4280138068,");
        QTest::newRow("not json") << QByteArray("{oops") << false << QString() << QString();
        // The top level must be an object; one wrapped in an array is not looked for.
        QTest::newRow("array") << QByteArray("[{}]") << false << QString() << QString();
    }
    void readsTolerantly() {
        QFETCH(QByteArray, json);
        QFETCH(bool, valid);
        QFETCH(QString, name);
        QFETCH(QString, encodedPart);
        const auto theme = CustomThemeModel::decodeJson(json);
        QCOMPARE(theme.has_value(), valid);
        // Refused rows end here, because the optional is empty and must not be dereferenced below.
        if (!valid) return;
        QCOMPARE(theme->name, name);
        // None of the rows gives an id, so each accepted record must have received a generated
        // one.
        QVERIFY(theme->id.startsWith(QLatin1String("custom_")));
        // Rows that pass QString() for this column check only the name and the id, as any text
        // contains an empty piece.
        QVERIFY(QString::fromUtf8(theme->encodeJson()).contains(encodedPart));
    }

    // Shows two limits of the record's helpers: copyWith() cannot tell "clear this" from "not
    // given", and hasLocalAssets() looks at the path text without needing the file to exist.
    void copyWithAndLocalAssets() {
        CustomThemeModel theme;
        theme.backgroundPath = QStringLiteral("/a.png");
        QVERIFY(theme.hasLocalAssets());
        const CustomThemeModel copy = theme.copyWith({.id = QStringLiteral("x"), .backgroundPath = std::nullopt});
        QCOMPARE(copy.id, QStringLiteral("x"));
        QCOMPARE(copy.backgroundPath, theme.backgroundPath);  // an absent argument cannot clear a path
        CustomThemeModel empty;
        // The optional holds a value here, yet an empty path must not count as an asset.
        empty.backgroundPath = QString();
        empty.customFontPath = QString();
        QVERIFY(!empty.hasLocalAssets());
        empty.customFontPath = QStringLiteral("f.ttf");
        QVERIFY(empty.hasLocalAssets());
    }

    // ---- the manager ----

    void initReadsTheLegacyListAndFallsBackToThePreset() {
        CustomThemeModel mine;
        mine.id = QStringLiteral("mine");
        mine.name = QStringLiteral("Mine");
        mine.primaryColor = 0xFF112233;
        // A moved backdrop whose folder copy is still there is found again.
        mine.backgroundPath = QStringLiteral("/gone/elsewhere/back.png");
        writeFile(themes() + QStringLiteral("/mine/back.png"), "png");
        settings().setStringList(QStringLiteral("tavrine_custom_themes_list"),
                                 {QStringLiteral("{broken"), QString::fromUtf8(mine.encodeJson())});
        settings().setString(QStringLiteral("sorvane_active_custom_theme_id"), QStringLiteral("vanished"));
        QCoro::waitFor(manager().init());
        QCOMPARE(manager().userThemes().size(), 1);
        // The lookup goes by file name within the theme's own folder: /gone/elsewhere/back.png is
        // found as back.png under mine.
        QCOMPARE(*manager().userThemes().first().backgroundPath, themes() + QStringLiteral("/mine/back.png"));
        QCOMPARE(manager().activeTheme()->id, QStringLiteral("preset_oled_pure"));
        // The fallback is also stored, so the id that no longer exists is not met again at the
        // next start.
        QCOMPARE(*settings().getString(QStringLiteral("sorvane_active_custom_theme_id")), QStringLiteral("preset_oled_pure"));
        // One user theme plus five built-in presets.
        QCOMPARE(manager().allThemes().size(), 6);
        QCOMPARE(manager().builtInPresets().at(1).name, QStringLiteral("Midnight Rain"));
        // The next save writes the new key only.
        QVERIFY(QCoro::waitFor(manager().saveTheme(manager().userThemes().first())));
        QCOMPARE(settings().getStringList(QStringLiteral("sorvane_custom_themes_list"))->size(), 1);
        // The old list keeps both of its entries, the broken one included, since saving does not
        // touch that key.
        QCOMPARE(settings().getStringList(QStringLiteral("tavrine_custom_themes_list"))->size(), 2);
    }

    // Having no stored id differs from having an unknown one: no preset is applied and the key is
    // not created.
    void noStoredActiveIdAppliesNothing() {
        QCoro::waitFor(manager().init());
        QVERIFY(!manager().activeTheme());
        QVERIFY(!settings().contains(QStringLiteral("sorvane_active_custom_theme_id")));
    }

    // Covers the four outcomes for an asset path on saving: a local file is copied, an address is
    // downloaded, a failed download keeps its address and a missing file keeps its path. None of
    // them makes the save fail.
    void savingCopiesDownloadsAndReplacesInPlace() {
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        server.route("GET", QStringLiteral("/art/cover.png"), FakeResponse::text("cover-bytes", "image/png"));
        server.route("GET", QStringLiteral("/art/missing.png"), FakeResponse::withStatus(404));
        QNetworkAccessManager client;
        // Only the pointer is handed over, so the client has to outlive both saves of the theme
        // below.
        manager().setHttpClient(&client);

        const QString outside = writeFile(m_home->file(QStringLiteral("Pictures/back.webm")), "video");
        CustomThemeModel theme;
        theme.id = QStringLiteral("saved");
        theme.name = QStringLiteral("Saved");
        // The blanks around the path must be trimmed before the file is looked up, or nothing
        // would be copied.
        theme.backgroundPath = QStringLiteral("  ") + outside + QStringLiteral("  ");
        theme.customCoverPath = server.url(QStringLiteral("/art/cover.png")).toString();
        theme.visualizerImagePath = server.url(QStringLiteral("/art/missing.png")).toString();
        theme.cursorPath = QStringLiteral("/nowhere/cursor.cur");
        CustomThemeModel first;
        first.id = QStringLiteral("first");
        first.name = QStringLiteral("First");
        // Saved ahead of the main theme, so that theme sits at index 1 and a later save that moved
        // it would show.
        QVERIFY(QCoro::waitFor(manager().saveTheme(first)));
        QVERIFY(QCoro::waitFor(manager().saveTheme(theme)));

        const QString folder = themes() + QStringLiteral("/saved");
        // A copy and not a reference, because the second save replaces this element of the list.
        const CustomThemeModel saved = manager().userThemes().at(1);
        QCOMPARE(*saved.backgroundPath, folder + QStringLiteral("/back.webm"));
        QCOMPARE(readFile(*saved.backgroundPath), QByteArray("video"));
        QCOMPARE(*saved.customCoverPath, folder + QStringLiteral("/cover.png"));
        QCOMPARE(readFile(*saved.customCoverPath), QByteArray("cover-bytes"));
        QCOMPARE(*saved.visualizerImagePath, *theme.visualizerImagePath);  // a 404 keeps the address
        QCOMPARE(*saved.cursorPath, QStringLiteral("/nowhere/cursor.cur"));
        QVERIFY(QDir(themes() + QStringLiteral("/first")).exists());  // a folder even without assets

        // Saved again: nothing copied or fetched again but the address that failed; still second.
        server.clearRequests();
        // With the source gone, a second copy from it could not succeed; the saved path already
        // points into the theme's folder.
        QFile::remove(outside);
        CustomThemeModel renamed = saved;
        renamed.name = QStringLiteral("Renamed");
        QVERIFY(QCoro::waitFor(manager().saveTheme(renamed)));
        QCOMPARE(server.requestsTo(QStringLiteral("/art/cover.png")).size(), 0);
        // An address that failed stays in the record, so each save tries it once more.
        QCOMPARE(server.requestsTo(QStringLiteral("/art/missing.png")).size(), 1);
        QCOMPARE(manager().userThemes().size(), 2);
        QCOMPARE(manager().userThemes().at(1).name, QStringLiteral("Renamed"));
        const QStringList stored = *settings().getStringList(QStringLiteral("sorvane_custom_themes_list"));
        // The stored entry is byte for byte the record's own JSON.
        QCOMPARE(stored.at(1).toUtf8(), manager().userThemes().at(1).encodeJson());
    }

    void unsafeIdsAreRefused_data() {
        QTest::addColumn<QString>("id");
        // Separators of both kinds, the dot names, a leading blank and a control character: each
        // could change or confuse the folder name built from the id.
        for (const char* id : {"", ".", "..", "../escape", "a/b", "a\\b", " padded", "line\nbreak"})
            QTest::newRow(id) << QString::fromUtf8(id);
    }
    void unsafeIdsAreRefused() {
        QFETCH(QString, id);
        QVERIFY(!CustomThemeManager::isSafeThemeId(id));
        // A file in another theme's folder, there to show that neither the save nor the delete
        // reaches beyond its own id.
        writeFile(themes() + QStringLiteral("/keep/file.txt"), "kept");
        CustomThemeModel theme;
        theme.id = id;
        theme.name = QStringLiteral("Bad");
        QVERIFY(!QCoro::waitFor(manager().saveTheme(theme)));
        QVERIFY(manager().userThemes().isEmpty());
        // A delete by such an id removes no folder (".." is the themes folder's parent).
        QCoro::waitFor(manager().deleteTheme(id));
        QCOMPARE(readFile(themes() + QStringLiteral("/keep/file.txt")), QByteArray("kept"));
        const auto package = QCoro::waitFor(manager().importThemeFromSorvthBytes(zipOf({{"theme.json", themeJson()}}), {}, id));
        // Import is only required to refuse ids that are still unusable after trimming. " padded"
        // turns into the valid "padded", so its outcome is left open here.
        if (!id.trimmed().isEmpty() && !CustomThemeManager::isSafeThemeId(id.trimmed())) QVERIFY(!package);
        // Whatever the outcome of the import, no theme.json may land outside the themes folder.
        QVERIFY(strayFiles(m_home->path(), QStringLiteral("theme.json"), themes()).isEmpty());
    }

    // Deleting has to remove the folder and the record and also switch to the preset, or the
    // active theme would be one that no longer exists.
    void deletingTheActiveThemeAppliesThePreset() {
        CustomThemeModel theme;
        theme.id = QStringLiteral("gone");
        theme.name = QStringLiteral("Gone");
        QVERIFY(QCoro::waitFor(manager().saveTheme(theme)));
        QCoro::waitFor(manager().applyTheme(theme));
        QCoro::waitFor(manager().deleteTheme(QStringLiteral("gone")));
        QVERIFY(!QDir(themes() + QStringLiteral("/gone")).exists());
        QVERIFY(manager().userThemes().isEmpty());
        QCOMPARE(manager().activeTheme()->id, QStringLiteral("preset_oled_pure"));
    }

    void applyingPushesTheThemeAndLeavesTheUsersFont() {
        // The font and the particle size are set beforehand to values the theme does not bring, so
        // the checks below show that they survive.
        QCoro::waitFor(FontService::instance().setFontId(QStringLiteral("manrope")));
        QCoro::waitFor(BackgroundService::instance().setCustomParticleSize(40));
        // A copy of the preset "Midnight Rain"; changing its button colour does not touch the
        // built-in one.
        CustomThemeModel theme = manager().builtInPresets().at(1);
        theme.buttonColor = 0xFF00FF00;
        QCoro::waitFor(manager().applyTheme(theme));
        // Polls while the event loop runs, as the mode may change only after the awaited call has
        // finished.
        QTRY_COMPARE(ThemeService::instance().themeMode(), QStringLiteral("custom"));
        QCOMPARE(ThemeService::instance().customColor()->rgba(), 0xFF00E5FFu);
        QCOMPARE(ThemeService::instance().customButtonColor()->rgba(), 0xFF00FF00u);
        // This reference stays good for the second apply too, since the service is not reset
        // within the test.
        const BackgroundService& bg = BackgroundService::instance();
        QCOMPARE(bg.particleEffect(), QStringLiteral("rain"));
        QCOMPARE(bg.particleDensity(), 110);
        QCOMPARE(bg.visualizerStyle(), QStringLiteral("wave"));
        QCOMPARE(bg.customParticleSize(), 40.0);  // no particle image: size and type stay
        // The theme brings no font: the user's choice stays (only a theme's own font would go).
        QCOMPARE(FontService::instance().fontId(), QStringLiteral("manrope"));

        // With a particle image the effect becomes "custom" whatever the theme names.
        const QString particle = writeFile(m_home->file(QStringLiteral("p.png")), "png");
        theme.customParticleImagePath = particle;
        // Takes effect this time because an image is set; without one the size stayed at 40 above.
        theme.customParticleSize = 30;
        QCoro::waitFor(manager().applyTheme(theme));
        QCOMPARE(bg.particleEffect(), QStringLiteral("custom"));
        QCOMPARE(bg.customParticleSize(), 30.0);
        QCOMPARE(*settings().getString(QStringLiteral("sorvane_active_custom_theme_id")), theme.id);
    }

    // ---- packages ----

    void exportsEntriesInSlotOrder() {
        const QString back = writeFile(m_home->file(QStringLiteral("media/Back.WebM")), "webm-bytes");
        // A font without an extension is packed as .ttf.
        const QString font = writeFile(m_home->file(QStringLiteral("media/fontfile")), "font-bytes");
        CustomThemeModel theme;
        theme.id = QStringLiteral("exp");
        theme.name = QStringLiteral("Export");
        theme.backgroundPath = back;
        theme.cursorPath = QStringLiteral("/nowhere/cursor.cur");
        theme.customCoverPath = QStringLiteral("http://127.0.0.1:9/cover.png");
        // A file URL must be understood as a local path, just like a plain one.
        theme.customFontPath = QUrl::fromLocalFile(font).toString();
        const QList<Listed> entries = entriesOf(manager().exportThemeToSorvthBytes(theme));
        QCOMPARE(namesOf(entries), (QStringList{"assets/background.WebM", "assets/font.ttf", "theme.json"}));
        for (const Listed& e : entries) {
            // The exporter stores permissions without the file type bits, so the expected value is
            // 0644 and not the 0100644 that zipOf() uses.
            QCOMPARE(e.externalAttr >> 16, 0644u);
            QVERIFY(e.utf8);
        }
        QCOMPARE(entries.at(0).data, QByteArray("webm-bytes"));
        const auto json = CustomThemeModel::decodeJson(entries.at(2).data);
        QVERIFY(json);
        QCOMPARE(*json->backgroundPath, QStringLiteral("assets/background.WebM"));
        QCOMPARE(*json->cursorPath, QStringLiteral("/nowhere/cursor.cur"));
        QCOMPARE(*json->customCoverPath, QStringLiteral("http://127.0.0.1:9/cover.png"));
        QCOMPARE(*json->customFontPath, QStringLiteral("assets/font.ttf"));
    }

    // The round trip demands byte equality, so an export may depend only on the theme and the
    // contents of its files, not on where those files lie.
    void exportImportExportGivesTheSamePackage() {
        CustomThemeModel theme;
        theme.id = QStringLiteral("round");
        theme.name = QStringLiteral("Round Trip");
        theme.primaryColor = 0xFFFF1744;
        theme.backgroundPath = writeFile(m_home->file(QStringLiteral("src/bg.gif")), "GIF89a");
        theme.customCoverPath = writeFile(m_home->file(QStringLiteral("src/cover.png")), "cover");
        theme.visualizerImagePath = writeFile(m_home->file(QStringLiteral("src/vis.png")), "vis");
        theme.customParticleImagePath = writeFile(m_home->file(QStringLiteral("src/star.png")), "star");
        theme.cursorPath = writeFile(m_home->file(QStringLiteral("src/arrow.cur")), "cur");
        theme.customFontPath = writeFile(m_home->file(QStringLiteral("src/face.otf")), "otf");
        const QByteArray first = manager().exportThemeToSorvthBytes(theme);
        // Six assets and theme.json.
        QCOMPARE(entriesOf(first).size(), 7);

        // The target id equals the exported one; a different id would change theme.json and with
        // it the bytes compared below.
        const auto imported = QCoro::waitFor(manager().importThemeFromSorvthBytes(first, {}, QStringLiteral("round")));
        QVERIFY(imported);
        // Unpacked files keep their slot names, so face.otf comes back as font.otf in the assets
        // folder.
        QCOMPARE(*imported->customFontPath, themes() + QStringLiteral("/round/assets/font.otf"));
        QCOMPARE(readFile(*imported->backgroundPath), QByteArray("GIF89a"));
        QCOMPARE(manager().exportThemeToSorvthBytes(*imported), first);
        QVERIFY(!manager().activeTheme());  // imported, not applied

        // Twice without a target id: two themes; with the same target id again: replaced in place.
        const auto a = QCoro::waitFor(manager().importThemeFromSorvthBytes(first, {}));
        const auto b = QCoro::waitFor(manager().importThemeFromSorvthBytes(first, {}));
        // Without a target id the package's own id, "round", is not used; each import gets a fresh
        // one.
        QVERIFY(a && b && a->id != b->id && a->id.startsWith(QLatin1String("custom_")));
        QVERIFY(QCoro::waitFor(manager().importThemeFromSorvthBytes(first, {}, QStringLiteral("round"))));
        // "round" and the two generated ones; the repeated import added nothing and kept its place
        // at the front.
        QCOMPARE(manager().userThemes().size(), 3);
        QCOMPARE(manager().userThemes().first().id, QStringLiteral("round"));
    }

    // The theme entry is matched by file name, ignoring case and folder, and wins over another
    // JSON file that comes earlier in the archive.
    void findsTheThemeEntryAnywhere() {
        const QByteArray nameless = "{\"primaryColor\":4294907716}";
        auto other = QCoro::waitFor(manager().importThemeFromSorvthBytes(
            zipOf({{"notes/readme.json", "{\"name\":\"Wrong\"}"}, {"deep/dir/THEME.JSON", nameless}}), QStringLiteral("Fallback")));
        QVERIFY(other);
        // The given fallback name is not reached, because decoding has already filled in the
        // default name.
        QCOMPARE(other->name, QStringLiteral("Моя тема"));  // reading always names it
        QCOMPARE(other->primaryColor, 0xFFFF1744u);
        QVERIFY(!QCoro::waitFor(manager().importThemeFromSorvthBytes(zipOf({{"a.txt", "x"}}), {})));
        QVERIFY(!QCoro::waitFor(manager().importThemeFromSorvthBytes("not a zip at all", {})));
    }

    // Every planted entry has "evil" in its name, which is what the search for stray files looks
    // for. In the first three rows the bad entries are skipped and the theme still arrives; too
    // many entries refuse the whole package.
    void hostilePackages_data() {
        QTest::addColumn<QByteArray>("package");
        QTest::addColumn<bool>("imported");
        const QString outsideAbs = QDir::tempPath() + QStringLiteral("/evil-absolute.txt");
        QTest::newRow("traversal") << zipOf({{"../../evil-up.txt", "x"}, {"assets/../../evil-mid.txt", "x"},
                                             {"..\\evil-back.txt", "x"}, {"theme.json", themeJson()}}) << true;
        QTest::newRow("absolute") << zipOf({{outsideAbs, "x"}, {"C:/evil-drive.txt", "x"}, {"theme.json", themeJson()}}) << true;
        // The data of a link entry is its target. The theme names the link as its backdrop, so
        // following it would bring in the planted secret file.
        QTest::newRow("symlink") << zipOf({{"assets/evil-link", "../../../../secret/id_evil", 0120777},
                                           {"theme.json", themeJson(",\"backgroundPath\":\"assets/evil-link\"")}}) << true;
        QList<Entry> many;
        // One more than the limit even before theme.json is added.
        for (int i = 0; i < CustomThemeManager::kMaxPackageEntries + 1; ++i) many.append({QStringLiteral("evil-%1").arg(i), "x"});
        many.append({"theme.json", themeJson()});
        QTest::newRow("too many entries") << zipOf(many) << false;
    }
    void hostilePackages() {
        QFETCH(QByteArray, package);
        QFETCH(bool, imported);
        // The link's target really exists, so a link that was followed would find something to
        // read.
        writeFile(m_home->file(QStringLiteral("secret/id_evil")), "PRIVATE KEY");
        const auto theme = QCoro::waitFor(manager().importThemeFromSorvthBytes(package, {}, QStringLiteral("hostile")));
        QCOMPARE(theme.has_value(), imported);
        const QString folder = themes() + QStringLiteral("/hostile");
        // The planted file matches the marker itself, so it must be the one and only result.
        QCOMPARE(strayFiles(m_home->path(), QStringLiteral("evil"), folder), QStringList{m_home->file(QStringLiteral("secret/id_evil"))});
        QVERIFY(strayFiles(QDir::tempPath(), QStringLiteral("evil-absolute"), folder).isEmpty());
        QVERIFY(!QFileInfo(folder + QStringLiteral("/assets/evil-link")).exists());
        // exists() follows a link and is false for one whose target is missing, so the link itself
        // needs this second check.
        QVERIFY(!QFileInfo(folder + QStringLiteral("/assets/evil-link")).isSymLink());
        // A refusal must leave no half-unpacked folder behind.
        if (!imported) QVERIFY(!QDir(folder).exists());
        // Only the link row names a backdrop; in the other rows the field was unset from the
        // start.
        if (theme) QVERIFY(!theme->backgroundPath);  // the link was not unpacked, so its path went
    }

    void zipBombIsRefused() {
        // One entry of zeros that unpacks past the limit, written in pieces (the package stays small).
        QByteArray bytes;
        {
            // The inner scope ends the archive and its buffer before the bytes are used below.
            QBuffer buffer(&bytes);
            QuaZip zip(&buffer);
            zip.open(QuaZip::mdCreate);
            QuaZipFile file(&zip);
            file.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("bomb.bin")));
            const QByteArray zeros(1 << 20, '\0');
            // Writes 1 MiB pieces until the total is past the limit, since the loop still runs
            // when the two are equal. A limit of 4 MiB would take five pieces.
            for (qint64 written = 0; written <= CustomThemeManager::kMaxUnpackedBytes; written += zeros.size()) file.write(zeros);
            file.close();
            QuaZipFile json(&zip);
            json.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("theme.json")));
            // A valid theme is included, so the refusal cannot come from a missing one.
            json.write(themeJson());
            json.close();
            zip.close();
        }
        // 2 << 20 is 2 MiB: the package is small, and only its unpacked size breaks the limit.
        QVERIFY(bytes.size() < (2 << 20));
        QVERIFY(!QCoro::waitFor(manager().importThemeFromSorvthBytes(bytes, {}, QStringLiteral("bomb"))));
        // Neither a folder nor a record may remain from the refused import.
        QVERIFY(!QDir(themes() + QStringLiteral("/bomb")).exists());
        QVERIFY(manager().userThemes().isEmpty());
    }

    // Three ways of naming a file outside the package are tried: an absolute path, a climbing
    // relative one and a file URL. All are dropped, while a packed asset and a web address are
    // kept.
    void foreignAssetPathsAreDroppedAndNeverExported() {
        const QString secret = writeFile(m_home->file(QStringLiteral(".ssh/id_ed25519")), "PRIVATE KEY");
        // arg() replaces both %1 marks with the secret's path before themeJson() puts the text
        // into the object.
        const QString json = QString::fromUtf8(
            ",\"customFontPath\":\"%1\",\"cursorPath\":\"../../../.ssh/id_ed25519\",\"customCoverPath\":\"file:" "//%1\","
            "\"backgroundPath\":\"assets/bg.png\",\"visualizerImagePath\":\"http:" "//127.0.0.1:9/v.png\"")
                                 .arg(secret);
        const auto theme = QCoro::waitFor(manager().importThemeFromSorvthBytes(
            zipOf({{"assets/bg.png", "bg"}, {"theme.json", themeJson(json)}}), {}, QStringLiteral("foreign")));
        QVERIFY(theme);
        QVERIFY(!theme->customFontPath && !theme->cursorPath && !theme->customCoverPath);
        QCOMPARE(*theme->backgroundPath, themes() + QStringLiteral("/foreign/assets/bg.png"));
        QCOMPARE(*theme->visualizerImagePath, QStringLiteral("http://127.0.0.1:9/v.png"));
        // Only theme.json lies at the top, as assets go into their own subfolder; a copied key
        // file would show up here.
        QCOMPARE(QDir(themes() + QStringLiteral("/foreign")).entryList(QDir::Files), QStringList{"theme.json"});
        // Exporting reads whatever local files the record names, so a foreign path that survived
        // the import would carry its contents out here.
        for (const Listed& e : entriesOf(manager().exportThemeToSorvthBytes(*theme)))
            QVERIFY2(!e.data.contains("PRIVATE KEY"), qPrintable(e.name));

        // A lone theme text brings no files: its local paths go too.
        writeFile(m_home->file(QStringLiteral("t.txt")), themeJson(QString::fromUtf8(",\"customFontPath\":\"%1\"").arg(secret)));
        const auto fromText = QCoro::waitFor(manager().importThemeFromFile(m_home->file(QStringLiteral("t.txt"))));
        // A text import gets a new id with its own prefix, although the text itself says "pkg".
        QVERIFY(fromText && fromText->id.startsWith(QLatin1String("imported_")));
        QVERIFY(!fromText->customFontPath);
        // No file lies under the allowed folder "/none", so the whole themes folder is searched.
        QVERIFY(strayFiles(themes(), QStringLiteral("id_ed25519"), QStringLiteral("/none")).isEmpty());
        // A ".zip" that is no archive gives nothing.
        writeFile(m_home->file(QStringLiteral("fake.zip")), themeJson());
        // The content would be a valid theme as text, so this shows that a .zip file is not tried
        // as text when it fails to open as an archive.
        QVERIFY(!QCoro::waitFor(manager().importThemeFromFile(m_home->file(QStringLiteral("fake.zip")))));
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file and
// not in a header.
QTEST_MAIN(TestCustomThemes)
#include "tst_custom_themes.moc"
