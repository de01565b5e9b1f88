// The settings window's rules: the search over the feature table, the shared controls' value and
// column rules, the frame's sizes and rail, the storage page's texts and the freeze switch's store.
#include "core/platform/settings_store.h"
#include "core/settings_window/settings_controls.h"
#include "core/settings_window/settings_features.h"
#include "core/settings_window/settings_frame.h"
#include "core/settings_window/settings_pages.h"
#include "core/settings_window/storage_figures.h"
#include "temp_home.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace sorvane;
using namespace sorvane::settings;

// Checks pure functions by calling them and comparing the returned text, number or list, with no
// window created. Slots named with a _data suffix fill a table that the slot of the same base name
// runs through row by row, reading the columns by name with QFETCH, so both sides must agree on
// names and types. The other slots hold their cases inline. The metatype declared here lets
// std::optional<QString> be one of those column types.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
// The table's rows as they are numbered from 1.
QList<int> rowNumbers(const QList<int>& indexes) {
    // matchFeatures returns zero-based positions, while the expected lists count from 1: OLED
    // expects row 5, which is index 4 in the table. Inserting or moving a feature therefore shifts
    // the numbers in search_data.
    QList<int> out;
    for (int i : indexes) out.append(i + 1);
    return out;
}
// Uses the English labels whatever language the caller built its groups in, so rail expectations
// stay in one language.
QStringList labels(const QList<Section>& sections) {
    QStringList out;
    for (Section s : sections) out.append(sectionLabel(s, true));
    return out;
}
}  // namespace

// There is no init or cleanup slot, so state that outlives a slot has to be handled where it is
// touched: the remembered section is reset in frame(), and the language of the shared feature
// table is never assumed.
class TestSettingsRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void search_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("OLED") << false << "OLED" << QList<int>{5};
        QTest::newRow("obs") << false << "obs" << QList<int>{45, 46};
        QTest::newRow("шрифт with spaces") << false << QString::fromUtf8("  шрифт ") << QList<int>{1, 2, 3};
        QTest::newRow("прокси") << false << QString::fromUtf8("прокси") << QList<int>{27, 28, 30, 31};
        // Matching ignores case but does not fold these two letters: this spelling finds nothing,
        // while the one in the next row finds row 43.
        QTest::newRow("е is not ё") << false << QString::fromUtf8("звезды") << QList<int>{};
        QTest::newRow("ё") << false << QString::fromUtf8("звёзды") << QList<int>{43};
        QTest::newRow("upper-case Cyrillic") << false << QString::fromUtf8("КРОССФЕЙД") << QList<int>{17};
        QTest::newRow("wave, built in English") << true << "wave" << QList<int>{10, 40};
        // Row 40 has a title that depends on the build language, so "wave" reaches it in the
        // English table and not in the Russian one. Row 10 matches in both.
        QTest::newRow("wave, built in Russian") << false << "wave" << QList<int>{10};
        // A query that is blank after trimming matches no rows, rather than the whole table.
        QTest::newRow("spaces only") << false << "   " << QList<int>{};
        QTest::newRow("nothing matches") << false << "zzqx" << QList<int>{};
    }
    void search() {
        QFETCH(bool, english);
        QFETCH(QString, query);
        QFETCH(QList<int>, rows);
        const QList<SettingFeature> table = buildFeatureTable(english);
        // The row count is checked for both languages, because the row numbers mean the same
        // feature only while the two tables line up.
        QCOMPARE(table.size(), 51);
        QCOMPARE(rowNumbers(matchFeatures(table, query)), rows);
    }

    void featureTablePointsAtSeventeenPages() {
        QSet<Section> pages;
        for (const SettingFeature& f : buildFeatureTable(false)) pages.insert(f.section);
        QCOMPARE(pages.size(), 17);
        QVERIFY(!pages.contains(Section::accounts));
        QVERIFY(!pages.contains(Section::localFiles));
        // The two bilingual titles; the process's table keeps the language of its first use.
        QCOMPARE(buildFeatureTable(true).at(41).title, QStringLiteral("Background Optimization & Power Saving"));
        // Index 39 is a title that differs by language, so equality after asking for the other
        // language shows that the table was not rebuilt. The check compares the two calls with
        // each other instead of with a fixed text, since another caller in the process may already
        // have chosen the language.
        const QString first = featureTable(false).at(39).title;
        QCOMPARE(featureTable(true).at(39).title, first);
        QVERIFY(!isSearching("  \t"));
        QVERIFY(isSearching(" a "));
    }

    void sliderValueText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<std::optional<QString>>("display");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("position");
        const std::optional<QString> none;
        // The maximum picks the format: ranges ending at 1 or 2 read as percent (0.5 becomes 50%),
        // while those ending at 2.5 or more read as a rounded plain number.
        QTest::newRow("0..1 at 0.5") << 0.5 << 0.0 << 1.0 << none << "50%" << 0.5;
        QTest::newRow("0..2 at 1.5") << 1.5 << 0.0 << 2.0 << none << "150%" << 1.5;
        QTest::newRow("0..80 at 12.5, half rounds up") << 12.5 << 0.0 << 80.0 << none << "13" << 12.5;
        QTest::newRow("0.25..2.5 at 1.5") << 1.5 << 0.25 << 2.5 << none << "2" << 1.5;
        QTest::newRow("2..2.5 at 2.2") << 2.2 << 2.0 << 2.5 << none << "2" << 2.2;
        // Text and thumb follow different rules: the text shows the real value 50, and the
        // position is clamped to the minimum 100.
        QTest::newRow("below the range: unclamped text, thumb at the end") << 50.0 << 100.0 << 1500.0 << none << "50" << 100.0;
        QTest::newRow("above the range") << 1.4 << 0.0 << 1.0 << none << "140%" << 1.0;
        QTest::newRow("negative half away from zero") << -2.5 << -10.0 << 10.0 << none << "-3" << -2.5;
        // A supplied text replaces the computed one as it stands; the position still comes from
        // the value.
        QTest::newRow("given text") << 400.0 << 100.0 << 1500.0 << std::optional<QString>(QStringLiteral("400 ms")) << "400 ms" << 400.0;
    }
    void sliderValueText() {
        QFETCH(double, value);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(std::optional<QString>, display);
        QFETCH(QString, text);
        QFETCH(double, position);
        // The namespace is spelled out because this slot has the same name as the function and
        // would hide it inside the class.
        QCOMPARE(settings::sliderValueText(value, minimum, maximum, display), text);
        QCOMPARE(sliderPosition(value, minimum, maximum), position);
    }

    void gridColumns_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("preferred");
        QTest::addColumn<int>("columns");
        QTest::newRow("five at 400") << 400.0 << 5 << 5 << 1;
        QTest::newRow("five at 500") << 500.0 << 5 << 5 << 2;
        QTest::newRow("five at 700") << 700.0 << 5 << 5 << 5;
        // This row and the next two pin the limits: below 430 one column, from 430 two, from 680
        // the preferred number.
        QTest::newRow("429 is one") << 429.0 << 3 << 3 << 1;
        QTest::newRow("430 is two") << 430.0 << 3 << 3 << 2;
        QTest::newRow("680 takes the preferred") << 680.0 << 3 << 3 << 3;
        // The middle band gives two columns even when fewer are preferred; the preference counts
        // from 680 up.
        QTest::newRow("preferred one still two at 500") << 500.0 << 2 << 1 << 2;
        // Comparisons with NaN are false, so a width not yet known must land in the wide case and
        // not in the single column.
        QTest::newRow("no number counts as wide") << std::numeric_limits<double>::quiet_NaN() << 4 << 4 << 4;
        QTest::newRow("empty grid") << 700.0 << 0 << 3 << 0;
    }
    void gridColumns() {
        QFETCH(double, width);
        QFETCH(int, count);
        QFETCH(int, preferred);
        QFETCH(int, columns);
        QCOMPARE(settings::gridColumns(width, count, preferred), columns);
    }

    void tileWidths() {
        // Two columns at 500: (500 - 10) / 2; five choices in a row of 540: (540 - 40) / 5.
        QCOMPARE(tileWidth(500, 2), 245.0);
        QCOMPARE(tileWidth(540, 5), 100.0);
        // Zero columns must give width 0 instead of a division by zero.
        QCOMPARE(tileWidth(500, 0), 0.0);
    }

    void frame() {
        QVERIFY(!opensAsDialog(599));
        QVERIFY(opensAsDialog(600));
        // An unknown width is treated as wide by both functions, so the dialog and the narrow
        // layout cannot both be chosen for it.
        QVERIFY(opensAsDialog(std::nan("")));
        QVERIFY(isNarrow(599.5));
        QVERIFY(!isNarrow(600));
        QVERIFY(!isNarrow(std::nan("")));
        // The four sizes cover the upper cap, the 600 by 500 floor, plain scaling (1000 x 0.92 =
        // 920, 800 x 0.88 = 704) and a width under 600, where 500 gives 470 and the floor no
        // longer applies.
        QCOMPARE(dialogSize({2000, 1200}), QSizeF(1400, 920));
        QCOMPARE(dialogSize({620, 520}), QSizeF(600, 500));
        QCOMPARE(dialogSize({1000, 800}), QSizeF(920, 704));
        QCOMPARE(dialogSize({500, 800}), QSizeF(470, 720));

        // The remembered section is shared by the whole process. It is reset first so that the
        // default can be seen, and again at the end so that background does not leak into later
        // slots.
        resetLastOpenedSection();
        QCOMPARE(lastOpenedSection(), Section::player);
        setLastOpenedSection(Section::background);
        QCOMPARE(lastOpenedSection(), Section::background);
        resetLastOpenedSection();
    }

    void rail() {
        // Flattens each group to one string, so a single comparison covers captions, membership
        // and order.
        auto listed = [](bool narrow) {
            QStringList out;
            for (const RailGroupEntry& g : railGroups(narrow, true)) out << g.caption + ": " + labels(g.sections).join(", ");
            return out;
        };
        QCOMPARE(listed(false),
                 QStringList({"General: Performance, Network & VPN, Storage & Cache, Local Music, OBS Streaming",
                              "Appearance: Player, Appearance, Custom Themes, Background, Typography & Font",
                              "Services: Accounts & Services, Sorvane, YouTube, SoundCloud, Spotify, Yandex Music"}));
        // The narrow rail drops Performance and OBS Streaming from the first group; the other two
        // groups stay the same.
        QCOMPARE(listed(true), QStringList({"General: Network & VPN, Storage & Cache, Local Music",
                                            "Appearance: Player, Appearance, Custom Themes, Background, Typography & Font",
                                            "Services: Accounts & Services, Sorvane, YouTube, SoundCloud, Spotify, Yandex Music"}));
        QCOMPARE(railGroups(false, false).at(1).caption, QString::fromUtf8("Оформление"));
        for (Section s : {Section::plugins, Section::language, Section::glyph}) {
            QVERIFY(!isListed(s, false));
            QVERIFY(!isListed(s, true));
        }
        // Every page is reached: through the rail, or through the search for the three it leaves out.
        const QList<SettingFeature> table = buildFeatureTable(false);
        // Accounts and local files have no row in the feature table, so they depend on the rail;
        // plugins, language and glyph depend on the search. A new section in neither place fails
        // here with its key.
        for (Section s : allSections()) {
            bool searched = false;
            for (const SettingFeature& f : table) searched = searched || f.section == s;
            QVERIFY2(isListed(s, false) || searched, qPrintable(sectionKey(s)));
        }
    }

    void everyPageHasItsTexts() {
        QCOMPARE(allSections().size(), kSectionCount);
        QSet<QString> glyphs;
        for (Section s : allSections()) {
            // The key must lead back to the same section, so two sections can never share one.
            QCOMPARE(sectionFromKey(sectionKey(s)), std::optional<Section>(s));
            QVERIFY(!sectionLabel(s, true).isEmpty() && !sectionLabel(s, false).isEmpty());
            QVERIFY(!sectionDescription(s, true).isEmpty() && !sectionDescription(s, false).isEmpty());
            QVERIFY(!sectionGlyph(s).isEmpty());
            // Looks in the compiled resources, so an icon missing from the resource list fails
            // even if the file is on disk.
            QVERIFY(QFile::exists(QStringLiteral(":/sorvane/icons/settings/") + sectionGlyph(s) + ".svg"));
            glyphs.insert(sectionGlyph(s));
        }
        // The network and language pages share their glyph; all others differ.
        QCOMPARE(glyphs.size(), kSectionCount - 1);
        QCOMPARE(sectionGlyph(Section::network), sectionGlyph(Section::language));
        // An unknown key gives an empty optional, not a default page.
        QVERIFY(!sectionFromKey("nothing"));
        QVERIFY(!hasFrameHeader(Section::storage));
        QVERIFY(hasFrameHeader(Section::player));
        QCOMPARE(pageTable().size(), kSectionCount);
        for (const Choice& c : playerLayoutChoices(true) + sliderStyleChoices(false))
            QVERIFY2(!c.id.isEmpty() && c.icon.startsWith(QLatin1String("qrc:/sorvane/icons/")), qPrintable(c.icon));
    }

    void storageTexts() {
        StorageFigures f;
        // Figures that have not been measured yet are distinct from zero: the fresh struct reads
        // as calculating, and setting cacheBytes to 0 turns the line into a real result.
        QCOMPARE(cacheLine(f, true), QStringLiteral("Calculating cache size..."));
        QCOMPARE(cacheLine(f, false), QString::fromUtf8("Вычисление размера кэша..."));
        f.cacheBytes = 0;
        QCOMPARE(cacheLine(f, true), QStringLiteral("Cached: 0 entries (0.0 KB)"));
        f.cacheBytes = 2560;
        f.cacheCount = 3;
        // 2560 / 1024 = 2.5. The Russian noun keeps one form for any count used here, so 3 is
        // followed by the same word as other numbers.
        QCOMPARE(cacheLine(f, false), QString::fromUtf8("Кэшировано: 3 записей (2.5 КБ)"));
        f.downloadedCount = 0;
        // 1572864 / 1048576 = 1.5, so the size is shown from the bytes alone and is not forced to
        // zero by the track count.
        f.downloadBytes = 1572864;  // a manifest and leftovers weigh even with no track
        QCOMPARE(downloadsLine(f, true), QStringLiteral("Saved: 0 tracks (1.5 MB)"));
        f.downloadedCount = 2;
        QCOMPARE(downloadsLine(f, false), QString::fromUtf8("Сохранено: 2 треков (1.5 МБ)"));
        QCOMPARE(clearDownloadsMessage(true, true), QStringLiteral("All downloads cleared"));
        // Pins only that failure reads differently from success, leaving its wording free.
        QVERIFY(clearDownloadsMessage(false, true) != clearDownloadsMessage(true, true));
        QVERIFY(clearDownloadsMessage(false, false) != clearDownloadsMessage(true, false));
        // The failure text leaves the path out, although one is passed.
        QCOMPARE(folderChangeMessage(false, "/x", false), QString::fromUtf8("Не удалось установить папку"));
        QCOMPARE(folderChangeMessage(true, "/x", true), QStringLiteral("Download folder updated: /x"));
    }
};

// Runs on a QCoreApplication without a display, so nothing tested here may need a window or other
// GUI object.
QTEST_GUILESS_MAIN(TestSettingsRules)
#include "tst_settings_rules.moc"
