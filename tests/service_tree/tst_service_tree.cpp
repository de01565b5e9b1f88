#include "core/service_tree/service_tree.h"

#include <QSignalSpy>
#include <QTest>

using namespace sorvane;

namespace {

// Stands in for a service with a change signal. notify() lets a test fire changed() from outside,
// in place of a real state change.
class Observable : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void notify() { Q_EMIT changed(); }
Q_SIGNALS:
    void changed();
};

// A client that is no QObject, as the SoundCloud client is.
struct FakeSoundCloud {
    // Set from soundCloudMade when the client is made: the first client carries 1, its replacement
    // 2, so a test can tell them apart.
    int serial = 0;
};

// Counts how often each rule ran.
struct Counts {
    int soundCloudMade = 0;
    int playerMade = 0;
    int playerUpdated = 0;
    int lyricsMade = 0;
    int lyricsSynced = 0;
    int homeMade = 0;
};

// The tree as the entry builds it, with stand-ins for the services.
struct Fixture {
    ServiceTree tree;
    QObject clientIds;
    Observable auth;
    Counts counts;

    // The rules capture this, so the fixture must stay at one address while the tree can still run
    // them. The tree is the parent of the objects the rules create and so deletes them.
    Fixture() {
        tree.setValue("ClientIdProvider", &clientIds);
        tree.setValue("AuthService", &auth);
        // A plain entry is held through a shared_ptr, since it has no QObject parent to own it.
        tree.setPlainRule<FakeSoundCloud>("SoundCloudApi", [this](ServiceTree&) {
            ++counts.soundCloudMade;
            return std::make_shared<FakeSoundCloud>(FakeSoundCloud{counts.soundCloudMade});
        });
        tree.setRules(
            "AudioPlayerService",
            [this](ServiceTree& t) -> QObject* {
                ++counts.playerMade;
                // The result is unused: the read itself makes the client, which is why one request
                // for the player leaves soundCloudMade at 1.
                t.plain<FakeSoundCloud>("SoundCloudApi");
                return new Observable(&t);
            },
            [this](ServiceTree&, QObject* current) {
                // Returning current keeps the same object, so pointers handed out before an update
                // still match.
                ++counts.playerUpdated;
                return current;
            });
        tree.setRules(
            "LyricsService", [this](ServiceTree& t) -> QObject* {
                ++counts.lyricsMade;
                return new Observable(&t);
            },
            [this](ServiceTree& t, QObject* current) {
                // Reads the player on each sync, as the lyrics follow the player's notifications.
                t.service("AudioPlayerService");
                ++counts.lyricsSynced;
                return current;
            });
        tree.setRules(
            "HomeRecommendationsService",
            [this](ServiceTree& t) -> QObject* {
                ++counts.homeMade;
                t.plain<FakeSoundCloud>("SoundCloudApi");
                return new Observable(&t);
            },
            [](ServiceTree&, QObject* current) { return current; });
    }
};

}  // namespace

class ServiceTreeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void declaresTheEntriesInOrder() {
        const auto& entries = ServiceTree::declarations();
        QCOMPARE(int(entries.size()), 41);
        QCOMPARE(QString(entries[0].type), QString("LocaleService"));
        QCOMPARE(QString(entries[36].type), QString("OnboardingService"));
        // A derived entry lies inside the entries it reads.
        for (int i = 0; i < ServiceTree::kEntryCount; ++i)
            for (int source : entries[i].sources) QVERIFY(source < i);
        QCOMPARE(ServiceTree::indexOf("SoundCloudApi"), 37);
        QCOMPARE(ServiceTree::indexOf("NoSuchService"), -1);
        // Looked up by type: the type's entry is the one of its name.
        QCOMPARE(ServiceTree::entryOf<SoundCloudApi>(), 37);
        QCOMPARE(ServiceTree::nameOf<LyricsService>(), QString("LyricsService"));
        QCOMPARE(ServiceTree::entryOf<HomeRecommendationsService>(), ServiceTree::kEntryCount - 1);
    }

    void derivedEntriesAreMadeOnceAtFirstRead() {
        Fixture f;
        QCOMPARE(f.counts.playerMade, 0);
        QVERIFY(!f.tree.isMade("AudioPlayerService"));
        QObject* player = f.tree.service("AudioPlayerService");
        QVERIFY(player);
        QCOMPARE(f.tree.service("AudioPlayerService"), player);
        QCOMPARE(f.counts.playerMade, 1);
        QCOMPARE(f.counts.playerUpdated, 1);  // right after make
        QCOMPARE(f.counts.soundCloudMade, 1);
        // Nothing else was made for it.
        QCOMPARE(f.counts.lyricsMade, 0);
        QCOMPARE(f.counts.homeMade, 0);
        QVERIFY(!f.tree.peek("LyricsService"));
    }

    void signInChangeRenewsTheSoundCloudClientOnly() {
        Fixture f;
        QObject* player = f.tree.service("AudioPlayerService");
        QObject* home = f.tree.service("HomeRecommendationsService");
        FakeSoundCloud* first = f.tree.plain<FakeSoundCloud>("SoundCloudApi");
        QVERIFY(first);
        QCOMPARE(f.counts.soundCloudMade, 1);
        // The entry holds a FakeSoundCloud, so asking for a QString gives null and not a wrongly
        // cast pointer.
        QVERIFY(!f.tree.plain<QString>("SoundCloudApi"));  // typed: another type reads as absent

        QSignalSpy changes(&f.tree, &ServiceTree::entryChanged);
        f.auth.notify();
        FakeSoundCloud* second = f.tree.plain<FakeSoundCloud>("SoundCloudApi");
        QVERIFY(second != first);
        QCOMPARE(f.counts.soundCloudMade, 2);
        // Each spy record is the argument list of one emission. Searching for the name lets the
        // test pass even if other entries report changes too.
        QVERIFY(changes.contains(QVariantList{QString("SoundCloudApi")}));
        QCOMPARE(f.tree.service("AudioPlayerService"), player);
        QCOMPARE(f.tree.service("HomeRecommendationsService"), home);
        QCOMPARE(f.counts.playerMade, 1);
        QCOMPARE(f.counts.homeMade, 1);
        // The replaced client is kept alive: objects handed out earlier stay valid.
        QCOMPARE(first->serial, 1);
        QCOMPARE(second->serial, 2);
    }

    void everyPlayerNotificationSyncsTheLyrics() {
        Fixture f;
        // The cast holds because the fixture's make rule for this entry returns an Observable.
        auto* player = static_cast<Observable*>(f.tree.service("AudioPlayerService"));
        player->notify();  // before a view read the lyrics: no lyrics service exists
        QCOMPARE(f.counts.lyricsMade, 0);
        QVERIFY(f.tree.service("LyricsService"));
        QCOMPARE(f.counts.lyricsSynced, 1);
        player->notify();
        player->notify();
        // One sync came with the make and one with each of the two notifications, 1 + 2 = 3, with
        // no read of the lyrics in between.
        QCOMPARE(f.counts.lyricsSynced, 3);
        QCOMPARE(f.counts.lyricsMade, 1);
    }

    void absentEntriesHoldNothing() {
        Fixture f;
        QVERIFY(!f.tree.service("ThemeService"));
        const QStringList absent = f.tree.absentEntries();
        QVERIFY(absent.contains("ThemeService"));
        QVERIFY(!absent.contains("AuthService"));
        QVERIFY(!absent.contains("AudioPlayerService"));
        // Six entries are filled or have rules: two set values, the plain client and three
        // services. Adding one to the fixture changes this number.
        QCOMPARE(absent.size(), 41 - 6);
    }
};

// The tree needs no window, so a core application without a GUI is enough. The moc include below
// is needed because the Q_OBJECT classes are defined in this source file.
QTEST_GUILESS_MAIN(ServiceTreeTest)
#include "tst_service_tree.moc"
