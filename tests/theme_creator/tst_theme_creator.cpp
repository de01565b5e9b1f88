// The theme creator's working state as the dialog drives it: which files are which kind, which slot
// takes which entry, the theme it builds, one stored theme per dialog session, and the export file.
#include "core/appearance/background_service.h"
#include "core/appearance/font_service.h"
#include "core/appearance/theme_service.h"
#include "core/custom_themes/custom_theme_manager.h"
#include "core/file_picker/file_picker.h"
#include "core/account/sorvane_account_service.h"
#include "core/platform/settings_store.h"
#include "core/server_api/sorvane_api_config.h"
#include "core/server_api/sorvane_http_overrides.h"
#include "core/workshop/workshop_service.h"
#include "loopback_http_server.h"
#include "temp_home.h"
#include "ui/shell/navigation_service.h"
#include "ui/theme/shell_language.h"
#include "ui/widgets/shell_services.h"
#include "ui/widgets/theme_creator/theme_creator_state.h"

#include <QCoroTask>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QFile>
#include <QSignalSpy>
#include <QTest>


using namespace sorvane;
using namespace sorvane::test;

// The category column of classifiesByExtension stores its values in QVariant, so the enum has to
// be a metatype. The macro specialises a Qt template and must stay at global scope, outside the
// anonymous namespace below.
Q_DECLARE_METATYPE(sorvane::ThemeAssetCategory)

namespace {

// Makes the parent folders first, because QFile creates a file but not the folders above it. The
// file is closed when the local object goes out of scope, so its bytes are on disk by the time the
// caller gets the path back.
QString writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(data);
    return path;
}

// Answers every pick with what the test set; an empty answer is a cancel.
class ScriptedPicker : public FilePicker {
public:
    // Read when a pick runs, not when the picker is installed, so one test can script several
    // picks in a row by assigning this again between them.
    QStringList files;
    QString savePath;
    // False hands saveFile on to the base class, which the export test expects to end in a
    // reported failure instead of a silent cancel.
    bool hasSaveDialog = true;
    QString savedSuggestion;
    // Grows with each answered saveFile call and is not cleared in between, so a comparison with
    // an exact list only holds after the first call.
    QStringList saveExtensions;
    // Copies: g++ 12 moves a member named in co_return.
    QCoro::Task<QStringList> pickFiles(QString, QList<Filter>, bool) override {
        QStringList answer = files;
        co_return answer;
    }
    // Folder picks have no scripted answer: the empty list reads as a cancel.
    QCoro::Task<QStringList> pickFolder(QString) override { co_return {}; }
    QCoro::Task<QString> saveFile(QString title, QList<Filter> filters, QString suggestedName) override {
        if (!hasSaveDialog) co_return co_await FilePicker::saveFile(title, filters, suggestedName);
        // Resets the failure text before answering, so that an empty path is a plain cancel and
        // does not carry the text of an earlier failed call.
        FilePicker::setLastFailure(QString());
        savedSuggestion = suggestedName;
        for (const Filter& f : filters) saveExtensions += f.patterns;
        QString answer = savePath;
        co_return answer;
    }
};

// The singletons live as long as the process and would carry themes, fonts and the background of
// one test into the next. The workshop, account and API config services are not reset here; the
// publish test, which uses them, does that itself.
void freshServices() {
    TempHome::restart();
    CustomThemeManager::resetInstance();
    ThemeService::resetInstance();
    FontService::resetInstance();
    BackgroundService::resetInstance();
}

using Slot = ThemeCreatorState::Slot;

}  // namespace

// Each test function runs between init and cleanup with its own home folder, new appearance
// services and a new scripted picker. The tests build a ThemeCreatorState on the stack and call it
// as the dialog would. Actions that return a task are run to their end with QCoro::waitFor, while
// those started without one are polled with QTRY_COMPARE. A function ending in _data fills the
// table for its namesake.
class TestThemeCreator : public QObject {
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    // Shared with FilePicker, which holds it as the current instance; this handle lets a test
    // change the answers while the state under test picks through FilePicker.
    std::shared_ptr<ScriptedPicker> m_picker;

    // Asked for on each call and not kept, because the home folder changes from test to test.
    QString themesDir() const { return CustomThemeManager::getThemesStorageDir(); }

private Q_SLOTS:
    // The home folder has to exist before the services are reset, so that those created afterwards
    // find the new one. The language is fixed because many checks compare whole Russian sentences,
    // and the empty account makes each test start signed out.
    void init() {
        m_home = std::make_unique<TempHome>();
        freshServices();
        ShellLanguage::instance().setOverride(QStringLiteral("ru"));
        ShellServices::instance().setAccount({}, false);
        m_picker = std::make_shared<ScriptedPicker>();
        FilePicker::setInstance(m_picker);
    }
    // Runs after a failed test too. The picker is taken out first, so the next test cannot meet
    // the answers of this one.
    void cleanup() {
        FilePicker::setInstance(nullptr);
        m_home.reset();
    }

    // ---- the library ----

    void classifiesByExtension_data() {
        // The last three columns are separate judgements on one path: the category, isImage() and
        // previewKind(). They need not agree: a webp has the image category but is not isImage(),
        // and an mp4 has the background category but the preview kind "image".
        QTest::addColumn<QString>("path");
        QTest::addColumn<ThemeAssetCategory>("category");
        QTest::addColumn<bool>("image");
        QTest::addColumn<QString>("preview");
        using C = ThemeAssetCategory;
        QTest::newRow("png") << "/m/a.png" << C::image << true << "image";
        QTest::newRow("jpeg in capitals") << "/m/a.JPEG" << C::image << true << "image";
        QTest::newRow("gif") << "/m/a.gif" << C::image << true << "gif";
        QTest::newRow("webp is no picture to the slots") << "/m/a.webp" << C::image << false << "image";
        QTest::newRow("bmp") << "/m/a.bmp" << C::image << false << "image";
        // This row and the next two pin the fallback: a path without a known ending gets the image
        // category without counting as isImage().
        QTest::newRow("no extension") << "/m/picture" << C::image << false << "image";
        QTest::newRow("dot that starts the name") << "/m/.hidden" << C::image << false << "image";
        // The last dot of the whole path sits in the folder name, so a search over the full text
        // would take "2/file" for the ending. The file itself has none.
        QTest::newRow("dot in a folder name only") << "/m/v1.2/file" << C::image << false << "image";
        QTest::newRow("mp4 in capitals") << "/m/clip.MP4" << C::background << false << "image";
        QTest::newRow("webm") << "/m/clip.webm" << C::background << false << "image";
        QTest::newRow("mov") << "/m/clip.mov" << C::background << false << "image";
        QTest::newRow("mkv") << "/m/clip.mkv" << C::background << false << "image";
        QTest::newRow("ttf") << "/m/f.ttf" << C::font << false << "font";
        QTest::newRow("otf in capitals") << "/m/f.OTF" << C::font << false << "font";
        QTest::newRow("cur") << "/m/arrow.cur" << C::cursor << false << "cursor";
        QTest::newRow("ico in capitals") << "/m/arrow.ICO" << C::cursor << false << "cursor";
    }
    void classifiesByExtension() {
        QFETCH(QString, path);
        QFETCH(ThemeAssetCategory, category);
        QFETCH(bool, image);
        QFETCH(QString, preview);
        // Built by hand from a path where no file was written, so the kind has to follow from the
        // text of the path alone.
        const ThemeAsset asset{QFileInfo(path).fileName(), path, ThemeAsset::categoryForPath(path), 0};
        QCOMPARE(asset.category, category);
        QCOMPARE(asset.isImage(), image);
        QCOMPARE(ThemeCreatorState::previewKind(path), preview);
    }

    void libraryTakesEachExistingFileOnce() {
        ThemeCreatorState state;
        // Two names that differ in case only are two files here, which takes a case-sensitive file
        // system. The sizes are picked for the rounding check further down.
        const QString big = writeFile(m_home->file(QStringLiteral("m/Big.png")), QByteArray(1536, 'x'));
        const QString small = writeFile(m_home->file(QStringLiteral("m/big.png")), QByteArray(400, 'x'));
        QVERIFY(state.addAssetFromPathIfValid(big));
        QVERIFY(!state.addAssetFromPathIfValid(big));                    // already there
        QVERIFY(state.addAssetFromPathIfValid(small));                   // differs in case only
        QVERIFY(!state.addAssetFromPathIfValid(QStringLiteral("   ")));
        // A path with no file behind it is refused, just like the blank one above, so the library
        // holds two entries after five calls.
        QVERIFY(!state.addAssetFromPathIfValid(m_home->file(QStringLiteral("m/gone.png"))));
        QCOMPARE(state.assets().size(), 2);
        const QVariantList shown = state.property("assets").toList();
        // Sizes are shown in whole units of 1024 bytes, rounded to the nearest: 1536 / 1024 = 1.5
        // gives 2, and 400 / 1024 = 0.39 gives 0.
        QCOMPARE(shown.at(0).toMap().value(QStringLiteral("sizeText")).toString(), QStringLiteral("2 КБ"));
        QCOMPARE(shown.at(1).toMap().value(QStringLiteral("sizeText")).toString(), QStringLiteral("0 КБ"));

        // Removing an entry leaves a slot that holds it.
        QVERIFY(state.dropAsset(Slot::Background, big));
        // Removal goes by position, and 0 is Big.png because entries keep the order in which they
        // were added. The slot keeps its own path and does not look the file up in the library
        // again.
        state.removeAsset(0);
        QCOMPARE(state.slotPath(Slot::Background), big);
        QCOMPARE(state.assets().size(), 1);
    }

    void uploadAddsThePickedFilesAndAStartingThemeItsOwn() {
        const QString shared = writeFile(m_home->file(QStringLiteral("m/shared.png")), "png");
        const QString font = writeFile(m_home->file(QStringLiteral("m/f.otf")), "otf");
        CustomThemeModel theme;
        theme.id = QStringLiteral("mine");
        theme.name = QStringLiteral("Моя");
        theme.backgroundPath = shared;
        theme.customCoverPath = shared;
        // A web address fills its slot but gets no library entry, since the library takes existing
        // local files only.
        theme.cursorPath = QStringLiteral("https://example.invalid/arrow.cur");
        ThemeCreatorState state;
        state.start(theme);
        QCOMPARE(state.assets().size(), 1);  // one file, twice in the theme; the web address is no file
        QVERIFY(state.slotFilled(Slot::Cursor));

        // Of the three answers just the font is new: shared.png came in with the theme and
        // none.png was never written. The library therefore goes from 1 entry to 2.
        m_picker->files = {font, shared, m_home->file(QStringLiteral("m/none.png"))};
        QSignalSpy changed(&state, &ThemeCreatorState::assetsChanged);
        state.pickAndAddAssets();
        // The pick finishes on its own with no task to wait for, so the size is polled until it is
        // reached. The font lands at index 1, behind the entry of the starting theme.
        QTRY_COMPARE(state.assets().size(), 2);
        QCOMPARE(state.assets().at(1).category, ThemeAssetCategory::font);
    }

    // ---- the slots ----

    void slotsAcceptTheirKinds_data() {
        QTest::addColumn<QString>("file");
        // Slots are listed as plain ints because the check below counts from 0 to SlotCount and
        // looks each number up in this list.
        QTest::addColumn<QList<int>>("accepting");
        const QList<int> allButFont{Slot::Background, Slot::Cover, Slot::Visualizer, Slot::Cursor, Slot::Particles};
        QTest::newRow("font") << "f.ttf" << QList<int>{Slot::Font};
        QTest::newRow("png") << "p.png" << allButFont;
        QTest::newRow("gif, also a cursor") << "p.gif" << allButFont;
        QTest::newRow("webp through its image category") << "p.webp" << allButFont;
        QTest::newRow("video") << "v.mp4" << QList<int>{Slot::Background};
        QTest::newRow("cur") << "c.cur" << QList<int>{Slot::Cursor};
        QTest::newRow("ico") << "c.ico" << QList<int>{Slot::Cursor};
    }
    void slotsAcceptTheirKinds() {
        QFETCH(QString, file);
        QFETCH(QList<int>, accepting);
        ThemeCreatorState state;
        const QString path = writeFile(m_home->file(QStringLiteral("m/") + file), "data");
        QVERIFY(state.addAssetFromPathIfValid(path));
        // Goes through all slots with one file, so a row also proves which slots refuse it. For
        // p.png five slots take the path, while the font slot answers false and stays empty.
        for (int slot = 0; slot < ThemeCreatorState::SlotCount; ++slot) {
            const bool expected = accepting.contains(slot);
            QVERIFY2(state.canAccept(slot, path) == expected, qPrintable(QString::number(slot)));
            // The check for URLs dragged in from outside must agree with the one for a library
            // path; otherwise a slot would signal one thing while hovering and do another on the
            // drop.
            QVERIFY(state.canAcceptUrls(slot, {QUrl::fromLocalFile(path)}) == expected);
            // A refused drop changes nothing.
            QCOMPARE(state.dropAsset(slot, path), expected);
            // One file may sit in several slots at once: filling a slot neither empties the others
            // nor uses up the library entry.
            QCOMPARE(state.slotPath(slot), expected ? path : QString());
        }
    }

    void desktopDropFillsTheSlotAndTheLibrary() {
        ThemeCreatorState state;
        const QString font = writeFile(m_home->file(QStringLiteral("d/f.ttf")), "ttf");
        const QString picture = writeFile(m_home->file(QStringLiteral("d/back.jpg")), "jpg");
        // A drop with nothing fitting in it is refused as a whole, and the font does not slip into
        // the library either.
        QVERIFY(!state.dropUrls(Slot::Background, {QUrl::fromLocalFile(font)}));
        QVERIFY(state.assets().isEmpty());
        // In a mixed drop the slot passes over what it cannot take and uses the picture, although
        // the font comes first. Only the file used joins the library, hence one entry and not two.
        QVERIFY(state.dropUrls(Slot::Background, {QUrl::fromLocalFile(font), QUrl::fromLocalFile(picture)}));
        QCOMPARE(state.slotPath(Slot::Background), picture);
        QCOMPARE(state.assets().size(), 1);
        // Dropped on the library, files only join it.
        state.addDroppedUrls({QUrl::fromLocalFile(font), QUrl(QStringLiteral("https://example.invalid/x.png"))});
        // One entry from the slot drop plus the font makes 2; the web address is passed over.
        QCOMPARE(state.assets().size(), 2);
    }

    void chooserFillsTheSlotAndClearKeepsItsValues() {
        ThemeCreatorState state;
        const QString picture = writeFile(m_home->file(QStringLiteral("d/back.png")), "png");
        QVERIFY(state.addAssetFromPathIfValid(picture));
        m_picker->files = {picture};
        state.chooseFileForSlot(Slot::Background);
        QTRY_COMPARE(state.slotPath(Slot::Background), picture);
        QCOMPARE(state.assets().size(), 1);  // it was in the library already
        // Set to values other than the defaults, then read again after the slot was cleared and
        // refilled: blur and dim belong to the working state and not to the picture.
        state.setBackgroundBlur(12.5);
        state.setBackgroundDim(0.7);
        state.clearSlot(Slot::Background);
        QVERIFY(!state.slotFilled(Slot::Background));
        QCOMPARE(state.assets().size(), 1);
        m_picker->files = {};
        state.chooseFileForSlot(Slot::Background);  // cancelled
        // A cancelled pick leaves nothing to poll for, so the event loop gets 20 ms in which a
        // wrong late change could still arrive.
        QTest::qWait(20);
        QVERIFY(!state.slotFilled(Slot::Background));
        QVERIFY(state.dropAsset(Slot::Background, picture));
        QCOMPARE(state.backgroundBlur(), 12.5);
        QCOMPARE(state.backgroundDim(), 0.7);
    }

    void colourCardsAndContentColour() {
        ThemeCreatorState state;
        QCOMPARE(ThemeCreatorState::palette().size(), 10);
        QVERIFY(!state.hasButtonColor());
        // With no button colour of its own the button follows the accent. The effective colour is
        // thus the accent, while isButtonColor still answers false for it.
        state.setAccent(QColor::fromRgba(0xFF1DB954));
        QCOMPARE(state.effectiveButtonColor().rgba(), 0xFF1DB954u);
        QVERIFY(!state.isButtonColor(QColor::fromRgba(0xFF1DB954)));  // no button colour marks no swatch
        state.setButtonColor(QColor::fromRgba(0xFFFFD700));
        QVERIFY(state.isButtonColor(QColor::fromRgba(0xFFFFD700)));
        // The pair fixes both sides of the choice: gold, 255/215/0, is light enough for black
        // content, and the purple 191/89/242 gets white.
        QCOMPARE(ThemeCreatorState::contentColorOn(state.effectiveButtonColor()), QColor(Qt::black));
        QCOMPARE(ThemeCreatorState::contentColorOn(QColor::fromRgba(0xFFBF59F2)), QColor(Qt::white));
        // An invalid QVariant stands for "no colour", which a QColor argument could not express as
        // clearly; the button goes back to following the accent.
        state.setButtonColor(QVariant());
        QVERIFY(!state.hasButtonColor());
    }

    // ---- the built theme ----

    void newThemeStartsFromTheDefaults() {
        // Must run before the state is made, because a new session takes its accent from the theme
        // service as it stands at that moment.
        QCoro::waitFor(ThemeService::instance().setTheme(QStringLiteral("custom"), QColor::fromRgba(0xFF00E6FF)));
        ThemeCreatorState state;
        QVERIFY(!state.editing());
        QCOMPARE(state.startName(), QStringLiteral("Моя новая тема"));
        QCOMPARE(state.accent().rgba(), ThemeService::instance().primaryColor().rgba());
        // A name of blanks counts as empty and gets a fallback. That is a different text from the
        // one startName proposes for the input field.
        const CustomThemeModel model = state.buildThemeModel(QStringLiteral("   "));
        QCOMPARE(model.name, QStringLiteral("Моя тема"));
        QVERIFY(model.id.startsWith(QLatin1String("theme_")));
        QCOMPARE(model.backgroundColor, 0xFF080809u);
        QCOMPARE(model.backgroundDim, 0.4);
        QCOMPARE(model.cursorSize, 28.0);
        QCOMPARE(model.customParticleSize, 24.0);
        QCOMPARE(model.customParticleType, QStringLiteral("fall"));
        QCOMPARE(model.customFontScope, QStringLiteral("all"));
        QCOMPARE(model.backgroundMode, BackgroundMode::solid);
        QCOMPARE(model.particleEffect, QStringLiteral("none"));
    }

    void modelMapsTheWorkingState() {
        // The starting values are chosen to differ from what is expected afterwards or from the
        // usual defaults, so the checks can tell a field that is rewritten from one that is passed
        // through.
        CustomThemeModel start;
        start.id = QStringLiteral("edited");
        start.name = QStringLiteral("Старая");
        start.primaryColor = 0xFFFF2A6D;
        start.backgroundColor = 0xFF101010;
        start.backgroundSpeed = 2.5;
        start.backgroundOpacity = 0.5;
        start.particleEffect = QStringLiteral("snow");
        start.particleDensity = 33;
        start.particleSpeed = 1.7;
        start.particleOverlayAll = true;
        start.cursorHotspotX = 4;
        start.cursorHotspotY = 6;
        start.customCoverSpeed = 0.5;
        start.visualizerStyle = QStringLiteral("wave");
        // The path is an optional, so "holds an empty string" and "holds nothing" are two states.
        // Both must give a solid background.
        start.backgroundPath = QString();  // set but empty: no picture
        ThemeCreatorState state;
        state.start(start);
        QVERIFY(state.editing());
        QCOMPARE(state.startName(), QStringLiteral("Старая"));

        CustomThemeModel model = state.buildThemeModel(QStringLiteral("  Новая  "));
        QCOMPARE(model.id, QStringLiteral("edited"));
        QCOMPARE(model.name, QStringLiteral("Новая"));
        QCOMPARE(model.primaryColor, 0xFFFF2A6Du);
        // The secondary colour is derived: red, green and blue of the primary stay and only the
        // alpha byte changes, so 0xFFFF2A6D becomes 0xCCFF2A6D.
        QCOMPARE(model.secondaryColor, 0xCCFF2A6Du);
        QCOMPARE(model.backgroundMode, BackgroundMode::solid);
        // From here to the hotspots the model does not keep the starting values: opacity 0.5
        // becomes 1, "snow" becomes "none" because no particle picture is set, the overlay flag is
        // dropped, and hotspot 4/6 becomes 0/0.
        QCOMPARE(model.backgroundOpacity, 1.0);
        QCOMPARE(model.particleEffect, QStringLiteral("none"));
        QCOMPARE(model.particleOverlayAll, false);
        QCOMPARE(model.cursorHotspotX, 0.0);
        QCOMPARE(model.cursorHotspotY, 0.0);
        // What nothing in the dialog changes passes through.
        QCOMPARE(model.backgroundColor, 0xFF101010u);
        QCOMPARE(model.backgroundSpeed, 2.5);
        QCOMPARE(model.particleDensity, 33);
        QCOMPARE(model.particleSpeed, 1.7);
        QCOMPARE(model.customCoverSpeed, 0.5);
        QCOMPARE(model.visualizerStyle, QStringLiteral("wave"));

        const QString star = writeFile(m_home->file(QStringLiteral("m/star.gif")), "GIF89a");
        const QString back = writeFile(m_home->file(QStringLiteral("m/back.webm")), "webm");
        QVERIFY(state.addAssetFromPathIfValid(star) && state.addAssetFromPathIfValid(back));
        QVERIFY(state.dropAsset(Slot::Particles, star));
        QVERIFY(state.dropAsset(Slot::Background, back));
        state.setCustomParticleType(QStringLiteral("orbit"));
        state.setCustomFontScope(QStringLiteral("mono"));
        state.setCursorSize(40);
        state.setCustomCoverOverrideAll(true);
        state.setVisualizerImagePulse(false);
        // Building reads the current slots and settings each time and can be repeated on one
        // state. The two filled slots now decide the background mode and the particle effect.
        model = state.buildThemeModel(QStringLiteral("Новая"));
        QCOMPARE(model.particleEffect, QStringLiteral("custom"));
        // The model's path is an optional, and QCOMPARE wants the same type on both sides, so the
        // expected string is wrapped.
        QCOMPARE(model.customParticleImagePath, std::optional<QString>(star));
        QCOMPARE(model.backgroundMode, BackgroundMode::customImage);
        QCOMPARE(model.backgroundPath, std::optional<QString>(back));
        QCOMPARE(model.customParticleType, QStringLiteral("orbit"));
        QCOMPARE(model.customFontScope, QStringLiteral("mono"));
        QCOMPARE(model.cursorSize, 40.0);
        QVERIFY(model.customCoverOverrideAll);
        QVERIFY(!model.visualizerImagePulse);
        state.clearSlot(Slot::Particles);
        // Emptying the particle slot alone turns the effect back to "none"; the other settings
        // made above have no part in it.
        QCOMPARE(state.buildThemeModel(QString()).particleEffect, QStringLiteral("none"));
    }

    // ---- the actions ----

    // Live Preview twice and Save in one session store one theme, not three; the theme applied is the
    // stored copy, whose files lie in its own folder.
    void oneSessionStoresOneTheme() {
        CustomThemeManager& manager = CustomThemeManager::instance();
        // The manager has to be initialised before themes are saved through it and its list is
        // read.
        QCoro::waitFor(manager.init());
        const QString picture = writeFile(m_home->file(QStringLiteral("Pictures/back.png")), "png");
        ThemeCreatorState state;
        state.setShown(true);
        QSignalSpy notices(&state, &ThemeCreatorState::notice);
        QSignalSpy closes(&state, &ThemeCreatorState::closeRequested);
        QVERIFY(state.addAssetFromPathIfValid(picture));
        QVERIFY(state.dropAsset(Slot::Background, picture));

        // The flag tells Save from Live Preview: with false the theme is stored and applied but no
        // close is requested, with true the dialog is asked to close. The close counts of 0 and
        // then 1 below rest on this.
        QVERIFY(QCoro::waitFor(state.saveThemeTask(QStringLiteral("Живая"), false)));
        // Lets the millisecond clock move on. An id made anew from the time on the second call
        // would then differ and show up as another stored theme.
        QTest::qWait(2);
        QVERIFY(QCoro::waitFor(state.saveThemeTask(QStringLiteral("Живая"), false)));
        QCOMPARE(closes.count(), 0);
        QCOMPARE(notices.last().at(0).toString(), QStringLiteral("Тема \"Живая\" применена!"));
        QVERIFY(QCoro::waitFor(state.saveThemeTask(QStringLiteral("Живая"), true)));
        QCOMPARE(closes.count(), 1);
        QCOMPARE(notices.last().at(0).toString(), QStringLiteral("Тема \"Живая\" сохранена и применена!"));
        QVERIFY(notices.last().at(1).toBool());

        QCOMPARE(manager.userThemes().size(), 1);
        const CustomThemeModel stored = manager.userThemes().first();
        QVERIFY(stored.id.startsWith(QLatin1String("theme_")));
        const QString folder = themesDir() + QLatin1Char('/') + stored.id + QLatin1Char('/');
        // The path in the stored theme points into the theme's own folder and no longer to
        // Pictures, so the theme does not depend on the file the user picked.
        QVERIFY(stored.backgroundPath->startsWith(folder));
        QVERIFY(manager.activeTheme());
        QCOMPARE(*manager.activeTheme(), stored);
        QCOMPARE(BackgroundService::instance().customImagePath(), stored.backgroundPath);

        // A second session opened over the active theme makes a theme of its own beside it.
        ThemeCreatorState second;
        QVERIFY(!second.editing());
        QCOMPARE(second.startName(), QStringLiteral("Живая"));
        QVERIFY(QCoro::waitFor(second.saveThemeTask(QStringLiteral("Вторая"), true)));
        QCOMPARE(manager.userThemes().size(), 2);
        // A new theme is appended, so the first session's theme stays at index 0. The edit below
        // relies on that when it looks for the new name with first().
        QVERIFY(manager.userThemes().at(1).id != stored.id);

        // Edited, a theme keeps its id and is replaced.
        ThemeCreatorState edit;
        edit.startWithThemeId(stored.id);
        QVERIFY(edit.editing());
        QVERIFY(QCoro::waitFor(edit.saveThemeTask(QStringLiteral("Живая 2"), true)));
        QCOMPARE(manager.userThemes().size(), 2);
        QCOMPARE(manager.userThemes().first().name, QStringLiteral("Живая 2"));
    }

    void exportFileNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("suggested");
        // Outer blanks are trimmed, and the colon and the question mark each become an underscore.
        // The blank between the words stays, which gives "Ночь_ где_" plus the ending.
        QTest::newRow("colon and question mark") << " Ночь: где? " << "Ночь_ где_.sorvth";
        QTest::newRow("every refused character") << "a\\b/c:d*e?f\"g<h>i|j" << "a_b_c_d_e_f_g_h_i_j.sorvth";
        QTest::newRow("plain") << "Sunset" << "Sunset.sorvth";
    }
    void exportFileNames() {
        QFETCH(QString, name);
        QFETCH(QString, suggested);
        QCOMPARE(suggestedPackageName(name), suggested);
    }

    void exportTargetPaths_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("target");
        QTest::newRow("no ending") << "/t/theme" << "/t/theme.sorvth";
        // The ending is compared without regard to case and the path is kept as typed, so no
        // second ending is added.
        QTest::newRow("zip in capitals") << "/t/theme.ZIP" << "/t/theme.ZIP";
        QTest::newRow("sorvth") << "/t/theme.sorvth" << "/t/theme.sorvth";
        // A foreign ending is not replaced: the package ending goes behind it, and the user's
        // chosen name survives in full.
        QTest::newRow("another ending") << "/t/theme.json" << "/t/theme.json.sorvth";
    }
    void exportTargetPaths() {
        QFETCH(QString, chosen);
        QFETCH(QString, target);
        QCOMPARE(packagePathFor(chosen), target);
    }

    void exportWritesThePackageIntoNewFolders() {
        ThemeCreatorState state;
        state.setShown(true);
        QSignalSpy notices(&state, &ThemeCreatorState::notice);
        const QString picture = writeFile(m_home->file(QStringLiteral("m/cover.png")), "cover-bytes");
        QVERIFY(state.addAssetFromPathIfValid(picture) && state.dropAsset(Slot::Cover, picture));
        // Covers two things at once: none of the three folders exist yet, and the name has no
        // ending. The export has to make the folders and add ".sorvth" itself.
        m_picker->savePath = m_home->file(QStringLiteral("out/deep/er/my theme"));
        QVERIFY(QCoro::waitFor(state.exportThemeTask(QStringLiteral("Ночь: где?"))));
        QCOMPARE(m_picker->savedSuggestion, QStringLiteral("Ночь_ где_.sorvth"));
        QCOMPARE(m_picker->saveExtensions, (QStringList{QStringLiteral("*.sorvth"), QStringLiteral("*.zip")}));
        const QString written = m_picker->savePath + QStringLiteral(".sorvth");
        QFile file(written);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // A ZIP archive whose entries (named in the clear in their headers) hold the theme.
        QVERIFY(bytes.startsWith("PK\x03\x04"));
        QVERIFY(bytes.contains("theme.json"));
        QCOMPARE(notices.last().at(0).toString(), QStringLiteral("Тема \"Ночь: где?\" успешно экспортирована в ") + written);
        QVERIFY(notices.last().at(1).toBool());

        // Cancelled: nothing said. No save dialog to be had: said, in red.
        m_picker->savePath.clear();
        // A cancel and a failure both return false, so the return value cannot tell them apart.
        // The notice count can: it stays the same after a cancel and grows by one after a failure.
        const int before = notices.count();
        QVERIFY(!QCoro::waitFor(state.exportThemeTask(QStringLiteral("x"))));
        QCOMPARE(notices.count(), before);
        m_picker->hasSaveDialog = false;
        QVERIFY(!QCoro::waitFor(state.exportThemeTask(QStringLiteral("x"))));
        QCOMPARE(notices.count(), before + 1);
        QVERIFY(notices.last().at(0).toString().startsWith(QStringLiteral("Ошибка экспорта темы: ")));
        QVERIFY(!notices.last().at(1).toBool());

        // A folder that cannot be made is a failure the user sees.
        m_picker->hasSaveDialog = true;
        // A plain file takes the place of a folder, so "blocker/sub" cannot be created under it,
        // whatever rights the user running this has.
        writeFile(m_home->file(QStringLiteral("blocker")), "file");
        m_picker->savePath = m_home->file(QStringLiteral("blocker/sub/theme.zip"));
        QVERIFY(!QCoro::waitFor(state.exportThemeTask(QStringLiteral("x"))));
        QVERIFY(notices.last().at(0).toString().startsWith(QStringLiteral("Ошибка экспорта темы: ")));
    }

    void publishSendsTheThemeToTheWorkshop() {
        test::LoopbackHttpServer server;
        QVERIFY(server.listen());
        // The routing settings must be stored before the API config is reset and initialised,
        // because the new instance has to pick up the loopback host from them.
        SettingsStore::instance().setString(QStringLiteral("sorvane_routing_mode"), QStringLiteral("custom"));
        SettingsStore::instance().setString(QStringLiteral("sorvane_custom_host"), server.host());
        SorvaneHttpOverrides::install();
        SorvaneApiConfig::resetInstance();
        QCoro::waitFor(SorvaneApiConfig::instance().init());
        WorkshopService::resetInstance();
        // A failed QVERIFY returns from the function at once, so the signed-in account and the
        // loopback routing are undone by a guard and not by closing lines. The guard is declared
        // after the server and therefore runs while the server still exists.
        const auto restore = qScopeGuard([] {
            ShellServices::instance().setAccount({}, false);
            WorkshopService::resetInstance();
            SorvaneAccountService::resetInstance();
            SorvaneApiConfig::resetInstance();
        });

        ThemeCreatorState state;
        state.setShown(true);
        QSignalSpy notices(&state, &ThemeCreatorState::notice);
        QSignalSpy closes(&state, &ThemeCreatorState::closeRequested);
        // Signed out: the message, and nothing is sent.
        QVERIFY(!QCoro::waitFor(state.publishTask(QStringLiteral("Вечер"), QString(), QString())));
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices.first().at(0).toString(), QStringLiteral("Для публикации темы необходимо войти в аккаунт Sorvane"));
        QCOMPARE(notices.first().at(2).toInt(), 4000);
        QCOMPARE(server.requestCount(), 0);

        server.route("POST", "/api/v1/auth/login",
                     test::FakeResponse::json(R"({"success":true,"token":"tok-1","user":{"id":"u1","username":"alice"}})"));
        QVERIFY(QCoro::waitFor(SorvaneAccountService::instance().login(QStringLiteral("alice"), QStringLiteral("pw"))));
        // The shell's copy of the account is set separately from the login above. The login gives
        // the service its session, and the shell's flag says that someone is signed in.
        ShellServices::instance().setAccount({{QStringLiteral("username"), QStringLiteral("alice")}}, true);
        const QByteArray themes = "/api/v1/workshop/themes";
        server.route("GET", themes, test::FakeResponse::json(R"({"themes":[]})"));

        // Refused by the server: the service's own text, in red; the dialog stays.
        server.route("POST", themes, test::FakeResponse::json(R"({"error":"Слишком много тем"})", 429));
        QVERIFY(!QCoro::waitFor(state.publishTask(QStringLiteral("Вечер"), QString(), QString())));
        QVERIFY(!notices.last().at(1).toBool());
        QVERIFY(!notices.last().at(0).toString().isEmpty());
        QCOMPARE(closes.count(), 0);
        // The busy flag has to drop after a refusal as well; the second attempt further down uses
        // the same state.
        QVERIFY(!state.publishing());

        // Accepted: tags split and trimmed, the default description, the dialog closes with the success text.
        server.clearRequests();
        server.route("POST", themes, test::FakeResponse::json(R"({"id":"77"})", 201));
        // The tag text splits at the commas into " rain", " ", "oled " and an empty end. Trimming
        // and dropping the blanks leaves "rain" and "oled". The blank description is replaced by a
        // sentence with the user name.
        QVERIFY(QCoro::waitFor(state.publishTask(QStringLiteral("Вечер"), QStringLiteral(" rain, ,oled ,"), QStringLiteral("  "))));
        const auto posts = server.requestsTo(themes);
        QVERIFY(!posts.isEmpty());
        // Listing and publishing share one path, so the method is checked to be sure that the body
        // read next is that of the publication.
        QCOMPARE(posts.first().method, QByteArray("POST"));
        const QJsonObject sent = QJsonDocument::fromJson(posts.first().body).object();
        QCOMPARE(sent.value("name").toString(), QStringLiteral("Вечер"));
        QCOMPARE(sent.value("tags").toArray(), (QJsonArray{QStringLiteral("rain"), QStringLiteral("oled")}));
        QCOMPARE(sent.value("description").toString(), QStringLiteral("Тема оформления от alice"));
        // The theme has no picture to show, and leaving the key out is as good as sending null.
        QVERIFY(!sent.contains("previewImageBase64") || sent.value("previewImageBase64").isNull());
        QCOMPARE(closes.count(), 1);
        QCOMPARE(notices.last().at(0).toString(), QStringLiteral("Тема \"Вечер\" успешно опубликована в Мастерской!"));
        QVERIFY(notices.last().at(1).toBool());
        QVERIFY(!state.publishing());
    }
};

// Supplies main with the application object and event loop that the tasks and timed waits need.
// The generated moc file is included below because the Q_OBJECT class is declared in this .cpp and
// not in a header.
QTEST_MAIN(TestThemeCreator)
#include "tst_theme_creator.moc"
