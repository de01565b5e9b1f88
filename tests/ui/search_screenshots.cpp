// Screenshots of the search screen's result cards for review (a program, not a test): every service
// badge, artwork square and wide (cropped), artist lines of one and several names (one cut at the
// edge), a hovered card, a hovered artist link, both languages, wide and narrow. Run it under
// xvfb-run -a; the first argument is the output folder.
#include "core/localization/locale_service.h"
#include "core/search/search_backend.h"
#include "screenshot_util.h"
#include "temp_home.h"
#include "theme/shell_language.h"
#include "ui/screens/search_screen/search_screen_controller.h"

#include <QCoroTimer>
#include <QCoroTask>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

using namespace sorvane;

namespace {

// The program shows the search screen with a prepared backend in place of the real services, runs
// one query and photographs the result cards. The two paths here are filled in main before the
// first search, because the backend puts them into the tracks it returns. Each shot sets the
// language, builds its own window and screen, starts the search through the screen's controller
// and waits for the cards. Shots that ask for it then move a simulated pointer onto a card or an
// artist name before the picture is saved.
QString g_square;
QString g_wide;

// Tracks of every service the badge draws, two of them without artwork (placeholder and fallback).
class CardsBackend : public SearchBackend {
public:
    // An empty answer, so these results add no cards of their own.
    QCoro::Task<SearchAnswer<SoundCloudTrack>> soundCloudTracks(QString, int) override { co_return SearchAnswer<SoundCloudTrack>{}; }
    // All rows come back as the answer of this single search, whatever service each one names. The
    // other track searches return nothing, so the set of cards is exactly this table.
    QCoro::Task<SearchAnswer<Track>> youTubeTracks(QString q, int) override {
        struct Row {
            TrackSource source;
            const char* title;
            const char* artist;
            int art;  // 0 none, 1 square, 2 wide
        };
        const Row rows[] = {
            {TrackSource::youtube, "Night Drive", "Kavinsky feat. Lovefoxxx", 1},
            {TrackSource::soundCloud, "Nightcall (Live)", "Kavinsky", 2},
            {TrackSource::yandex, "Ночной город", "Иван Дорн, Мот & Тима Белорусских", 1},
            {TrackSource::spotify, "Midnight City", "M83", 0},
            {TrackSource::local, "demo take 3.flac", "Me", 2},
            {TrackSource::sorvane, "Afterglow", "Sorvane Collective x Friends", 1},
            {TrackSource::hitmo, "Звёзды", "Кино", 1},
            {TrackSource::youtube, "A title long enough to be cut at the edge of its card", "One, Two, Three, Four & Five", 2},
            {TrackSource::spotify, "Turbo Killer", "Carpenter Brut", 1},
        };
        // Makes the answer arrive after the call has returned, as a network reply would, so the
        // screen goes through its waiting state first.
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        SearchAnswer<Track> a;
        int i = 0;
        for (const Row& r : rows) {
            // The running index keeps the ids distinct within one answer: for the query "night"
            // they are shot:night:0, shot:night:1 and so on.
            Track t(QStringLiteral("shot:%1:%2").arg(q).arg(i), QString::number(i), r.source, QString::fromUtf8(r.title),
                    QString::fromUtf8(r.artist), 200000);
            // Rows marked 0 get no artwork, which brings out the substitute picture of the card.
            t.artworkUrl = r.art == 1 ? g_square : r.art == 2 ? g_wide : QString();
            a.items.append(t);
            ++i;
        }
        co_return a;
    }
    // One empty, immediately finished answer for any result type. The overrides below are not
    // coroutines themselves; they just hand this task on.
    template <typename T>
    static QCoro::Task<SearchAnswer<T>> none() {
        co_return SearchAnswer<T>{};
    }
    QCoro::Task<SearchAnswer<Track>> yandexTracks(QString, int) override { return none<Track>(); }
    QCoro::Task<SearchAnswer<Track>> spotifyTracks(QString, int) override { return none<Track>(); }
    QCoro::Task<SearchAnswer<SoundCloudUser>> soundCloudUsers(QString, int) override { return none<SoundCloudUser>(); }
    QCoro::Task<SearchAnswer<SoundCloudUser>> yandexArtists(QString, int) override { return none<SoundCloudUser>(); }
    QCoro::Task<SearchAnswer<SorvanePlaylist>> sorvanePlaylists(QString) override { return none<SorvanePlaylist>(); }
    QCoro::Task<SearchAnswer<SoundCloudPlaylist>> soundCloudPlaylists(QString, int) override { return none<SoundCloudPlaylist>(); }
    QCoro::Task<SearchAnswer<QJsonObject>> yandexPlaylists(QString, int) override { return none<QJsonObject>(); }
    QCoro::Task<SearchAnswer<QJsonObject>> spotifyPlaylists(QString, int) override { return none<QJsonObject>(); }
    QCoro::Task<SearchAnswer<QJsonObject>> communityUsers(QString) override { return none<QJsonObject>(); }
    QCoro::Task<SearchAnswer<SorvanePlaylist>> sorvanePublicPlaylists() override { return none<SorvanePlaylist>(); }
    // Opening a playlist would go through these four; they give an empty track list.
    QCoro::Task<TrackList> spotifyPlaylistTracks(QString) override { co_return TrackList{}; }
    QCoro::Task<TrackList> yandexPlaylistTracks(QString, QString) override { co_return TrackList{}; }
    QCoro::Task<TrackList> soundCloudPlaylistTracks(qint64) override { co_return TrackList{}; }
    QCoro::Task<TrackList> sorvanePlaylistTracks(QString) override { co_return TrackList{}; }
};

// A picture whose corners and edges show how it was rounded and cropped.
QString writeArtwork(const QString& dir, const char* name, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(0xF2, 0x6B, 0x3A));
    g.setColorAt(1, QColor(0x3A, 0x6B, 0xF2));
    p.fillRect(image.rect(), g);
    p.setPen(QPen(Qt::white, 6));
    // The two diagonals cross in the centre and end in the corners, so a shifted crop or a rounded
    // corner is visible at once.
    p.drawLine(0, 0, size.width(), size.height());
    p.drawLine(size.width(), 0, 0, size.height());
    // Painting has to be finished before the image is written out.
    p.end();
    const QString path = QDir(dir).filePath(QString::fromLatin1(name));
    image.save(path, "PNG");
    return path;
}

// Walks the visual tree depth first and returns the visible card with index `wanted`, counting
// from 0. `seen` is shared by the whole recursion, so the count goes on from one branch to the
// next; the caller must start it at 0. It is null when there are too few visible cards.
QQuickItem* findCard(QQuickItem* item, int wanted, int& seen) {
    // The counter moves only for visible cards, because the earlier conditions cut the expression
    // short. For `wanted` 2 the first two cards compare 0 and 1 and are passed over, and the third
    // is returned.
    if (item->objectName() == QLatin1String("trackCard") && item->isVisible() && seen++ == wanted) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findCard(child, wanted, seen)) return found;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    sorvane::test::TempHome home;
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(SORVANE_SCREENSHOT_DIR);
    QDir().mkpath(out);
    // Both files have to exist before a search runs. One is square and the other 16:9, so the
    // second shows how the card crops.
    g_square = writeArtwork(home.path(), "square.png", {320, 320});
    g_wide = writeArtwork(home.path(), "wide.png", {480, 270});
    // Installed before the first screen is created, so that its controller never asks a real
    // service.
    SearchScreenController::setBackendFactory([] { return std::make_shared<CardsBackend>(); });

    struct Shot {
        const char* name;
        QSize size;
        const char* language;
        int hoverCard;         // -1: none
        bool hoverArtist;      // the pointer on the hovered card's first artist name
    };
    // The two hover shots differ in their target: one rests on the card with index 2, the other on
    // an artist name in the card with index 4.
    const Shot shots[] = {
        {"search_cards_wide_en", {1180, 900}, "en", -1, false},
        {"search_cards_wide_ru", {1180, 900}, "ru", -1, false},
        {"search_cards_narrow_ru", {760, 760}, "ru", -1, false},
        {"search_cards_hover_en", {1180, 900}, "en", 2, false},
        {"search_cards_artist_link_ru", {1180, 900}, "ru", 4, true},
    };
    QTextStream log(stdout);
    int failures = 0;
    for (const Shot& shot : shots) {
        ShellLanguage::instance().setOverride(QString::fromLatin1(shot.language));
        // The shared texts follow the language service itself, as in the application.
        QCoro::waitFor(LocaleService::instance().setLanguage(QByteArray(shot.language) == "en" ? AppLanguage::en : AppLanguage::ru));
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.setColor(QColor::fromRgba(0xFF080809));
        view.resize(shot.size);
        QQmlComponent component(view.engine());
        // The size is written into the QML text because the screen is not the view's root object
        // and so does not follow the window's size.
        component.setData(QStringLiteral("import QtQuick\nimport Sorvane\nSearchScreen { width: %1; height: %2; active: true }")
                              .arg(shot.size.width())
                              .arg(shot.size.height())
                              .toUtf8(),
                          QUrl(QStringLiteral("qrc:/shots/Search.qml")));
        auto* screen = qobject_cast<QQuickItem*>(component.create());
        // A screen that cannot be created counts as one failure, and the run goes on with the next
        // shot.
        if (!screen) {
            log << component.errorString() << "\n";
            ++failures;
            continue;
        }
        // Sets only the visual parent. The view does not own the screen, which is why it is
        // deleted by hand at the end of the round.
        screen->setParentItem(view.contentItem());
        view.show();
        // Pointer events and drawing need a window that is really on the display; if it never
        // appears, the whole run ends with 1.
        if (!QTest::qWaitForWindowExposed(&view)) return 1;
        // Enters the query directly in the controller rather than typing it into the field. The
        // wait that follows covers the backend's short delay and the loading of the artwork.
        screen->property("controller").value<SearchScreenController*>()->search().onSearchChanged(QStringLiteral("night"));
        sorvane::test::settle(1500);
        if (shot.hoverCard >= 0) {
            int seen = 0;
            if (QQuickItem* card = findCard(screen, shot.hoverCard, seen)) {
                // Half the width is used for the height as well, so on a card taller than wide the
                // point lies in the upper part: on a card of 200 by 280 it is (100, 100).
                QPointF at = card->mapToScene(QPointF(card->width() / 2, card->width() / 2));
                // Moves the target to the first piece of the artist line that is a link, skipping
                // the separators. If there is none, the pointer stays on the card.
                if (shot.hoverArtist)
                    if (auto* line = card->findChild<QQuickItem*>(QStringLiteral("artistLine")))
                        for (QQuickItem* piece : line->childItems())
                            if (piece->property("link").toBool()) {
                                at = piece->mapToScene(QPointF(piece->width() / 2, piece->height() / 2));
                                break;
                            }
                // Entering, then moving inside: hover handlers see a move over the item.
                QTest::mouseMove(&view, at.toPoint() - QPoint(1, 0));
                sorvane::test::settle(50);
                QTest::mouseMove(&view, at.toPoint());
                // Leaves time for the hover effect to finish before the picture is taken.
                sorvane::test::settle(600);
            } else {
                log << "no card " << shot.hoverCard << " for " << shot.name << "\n";
                // The picture is still taken without a hover, but the exit code will report the
                // failure.
                ++failures;
            }
        }
        if (!sorvane::test::saveShot(view, out, shot.name, log)) ++failures;
        // Deleted while the view is still there, because the engine that runs the screen goes away
        // with the view at the end of this round.
        delete screen;
    }
    log.flush();
    return failures == 0 ? 0 : 1;
}
