// Renders the lyrics panel to PNG for review: a line-synced document with translations, a recorded
// word-timed TTML mid-word, a recorded duet with the second singer on the right, the compact card
// and the empty state, and the settings sheet, in both languages.
//   lyrics_screenshots [output-folder]
#include "core/localization/locale_service.h"
#include "screenshot_util.h"
#include "fake_lyrics_clock.h"
#include "real_fixtures.h"
#include "temp_home.h"

#include "core/appearance/player_ui_service.h"
#include "core/lyrics_service/lyrics_service.h"
#include "core/models/track.h"
#include "lyrics_panel_controller.h"
#include "lyrics_settings_controller.h"
#include "ui/theme/shell_language.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTextStream>

using namespace sorvane;
using sorvane::test::saveShot;
using sorvane::test::settle;

namespace {

// Each line starts at its stamp and lasts until the next one. The positions in the table of
// documents are picked against these times: 15,600 ms falls in the second line (14.20 to 18.60)
// and 19,400 ms in the third (18.60 to 22.40).
const char* kLineLyrics =
    "[00:10.00]Город спит, а мы идём по крышам\n"
    "[00:14.20]Ветер держит нас за плечи и поёт\n"
    "[00:18.60]Всё, что было, стало тише\n"
    "[00:22.40]И рассвет нас у реки найдёт\n"
    "[00:26.80](у реки найдёт)\n"
    "[00:29.00]Мы не спим, пока горят огни\n"
    "[00:33.40]Пока горят огни\n";

// Returns an empty string when the fixture cannot be opened; main then leaves that picture out.
QString readFixture(const QString& name) {
    QFile f(test::realFixture(QStringLiteral("lyrics/") + name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QQuickItem* findNamed(QQuickItem* item, const QString& name) {
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* hit = findNamed(child, name)) return hit;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    // The controls style is read when Qt Quick Controls first loads, so it has to be in the
    // environment before any QML is.
    qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");
    QGuiApplication app(argc, argv);
    test::TempHome home;
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(SORVANE_SCREENSHOT_DIR);
    QDir().mkpath(out);
    QTextStream log(stdout);

    // Declared before the service that uses it, so it is destroyed after the service.
    test::FakeLyricsClock clock;
    LyricsService lyrics(LyricsService::Providers{}, clock);
    lyrics.updateTrack(Track(QStringLiteral("sc_1"), QStringLiteral("1"), TrackSource::soundCloud,
                             QStringLiteral("Огни"), QStringLiteral("Сорвань"), 200000));

    // One picture: its name, lyrics, playback position in milliseconds and view size. An empty
    // text has a meaning of its own, a track without lyrics.
    struct Doc { const char* name; QString text; qint64 positionMs; bool compact; int w; int h; };
    const QString word = readFixture(QStringLiteral("amll_1778661245_en.ttml"));
    const QString duet = readFixture(QStringLiteral("amll_1440904757_duet_trimmed.ttml"));
    QList<Doc> docs = {
        {"panel_line", QString::fromUtf8(kLineLyrics), 15'600, false, 900, 640},
        {"panel_compact", QString::fromUtf8(kLineLyrics), 19'400, true, 340, 220},
        {"panel_empty", QString(), 0, false, 900, 640},
    };
    // An unread fixture must not enter the list, since its empty text would be drawn as the empty
    // state under the wrong name. The position 0 is a placeholder, worked out below from the
    // parsed lines.
    if (!word.isEmpty()) docs.append({"panel_word", word, 0, false, 900, 640});
    if (!duet.isEmpty()) docs.append({"panel_duet", duet, 16'200, false, 900, 640});

    QQuickView view;
    view.setColor(QColor(0x12, 0x16, 0x1c));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    for (const char* lang : {"ru", "en"}) {
        ShellLanguage::instance().setOverride(QString::fromLatin1(lang));
        // The shared texts follow the language service itself, as in the application.
        QCoro::waitFor(sorvane::LocaleService::instance().setLanguage(
            QByteArray(lang) == "en" ? sorvane::AppLanguage::en : sorvane::AppLanguage::ru));
        for (const Doc& doc : docs) {
            // Moves to a track with another id and imports nothing, so the text imported for sc_1
            // is not what this picture shows.
            if (doc.text.isEmpty()) lyrics.updateTrack(Track(QStringLiteral("sc_2"), QStringLiteral("2"), TrackSource::soundCloud,
                                                              QStringLiteral("Тишина"), QStringLiteral("Сорвань"), 200000));
            else {
                // Goes back to sc_1 before the import, because the empty document may have left
                // the service on sc_2.
                lyrics.updateTrack(Track(QStringLiteral("sc_1"), QStringLiteral("1"), TrackSource::soundCloud,
                                         QStringLiteral("Огни"), QStringLiteral("Сорвань"), 200000));
                // A failed import is only logged, and the picture is still taken.
                if (!lyrics.importLyricsText(doc.text)) log << "import failed: " << lyrics.errorText() << "\n";
            }
            clock.advanceBy(5000);  // the empty lookup ends
            // Loads the view anew for each document, so the controller is new too and needs its
            // services and position again.
            view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Sorvane/ui/screens/lyrics/LyricsView.qml")));
            if (!view.rootObject()) {
                log << "failed to load the view\n";
                return 1;
            }
            view.rootObject()->setProperty("compact", doc.compact);
            view.resize(doc.w, doc.h);
            view.show();
            auto* ctl = view.rootObject()->property("controller").value<LyricsPanelController*>();
            ctl->setServices(&lyrics, nullptr);
            qint64 position = doc.positionMs;
            // The word-timed position depends on the imported document, so it can only be computed
            // here. It is the middle of the third line less 220 ms: a line from 10,000 to 13,000
            // would give 11,280. The size test guards lines[2].
            if (QByteArray(doc.name) == "panel_word" && lyrics.lyrics() && lyrics.lyrics()->lines.size() > 2) {
                const LyricLine& l = lyrics.lyrics()->lines[2];
                position = (l.start + l.end) / 2 - 220;
            }
            // The controller takes the position in microseconds, so 15,600 ms goes in as
            // 15,600,000.
            ctl->setPlayback(position * 1000, false, 1);
            settle(700);
            // The parentheses are needed, as + binds tighter than the conditional. The result is a
            // name like panel_line_ru.
            const QString name = QString::fromLatin1(doc.name) + (QByteArray(lang) == "en" ? "_en" : "_ru");
            saveShot(view, out, name.toUtf8().constData(), log);
        }
        // The sheet over the word-timed panel.
        view.setSource(QUrl());
        auto* component = new QQmlComponent(view.engine());  // the view takes it
        // An id cannot be seen from C++, so the alias exposes the sheet as a property of the root,
        // where it is read below.
        component->setData(R"(import QtQuick
import QtQuick.Controls
import Sorvane
Rectangle {
    color: "#12161c"
    property alias sheet: sheet
    LyricsSettingsSheet { id: sheet }
})", QUrl());
        // A value other than zero lets the sheet show a shifted offset. It is set back after the
        // picture, or the panels of the second language would be drawn 350 ms off.
        lyrics.setTimeOffsetMs(-350);
        QObject* root = component->create(view.engine()->rootContext());
        if (!root) {
            log << component->errorString() << "\n";
            return 1;
        }
        view.setContent(QUrl(), component, root);
        view.resize(640, 780);
        QObject* sheet = root->property("sheet").value<QObject*>();
        // The sheet's controller gets the service before the sheet is shown, so it opens with the
        // offset set above.
        sheet->property("controller").value<LyricsSettingsController*>()->setLyricsService(&lyrics);
        QMetaObject::invokeMethod(sheet, "show");
        settle(800);
        saveShot(view, out, QByteArray(lang) == "en" ? "settings_en" : "settings_ru", log);
        lyrics.setTimeOffsetMs(0);
        // Drops the sheet and its component, leaving the view free for the next language's panels.
        view.setSource(QUrl());
    }
    log.flush();
    return 0;
}
