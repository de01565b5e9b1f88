// The room records: which key carries a value, the defaults, the strict kinds that make a message
// unreadable, the tolerant track, and the public-list entry made from a room.
#include "core/jam/jam_room_state.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace sorvane;

namespace {

// Malformed text does not stop a test here: fromJson then gives a null document and object() an
// empty object, so a typo in a literal shows up as unexpected defaults further on.
QJsonObject json(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// Goes through Track's own serializer, so the room tests hold no copy of the track's key names and
// follow any change to them.
QJsonObject trackJson(const QString& id, const QString& title) {
    Track track(id, Track::withoutPrefix(id), TrackSource::soundCloud, title, QStringLiteral("Artist"), 180000);
    return track.toJson();
}

}  // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for its
// namesake, which then runs once per row.
class TestJamRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roomDefaults() {
        // With only a code given, the rest must come from defaults. The name is built from the
        // code, and a maxMembers of 0 means no limit, as the displayMembers rows show.
        const auto room = JamRoomState::fromJson(json(R"({"code":"K7Q2ZP"})"));
        QVERIFY(room);
        QCOMPARE(room->name, QStringLiteral("Комната K7Q2ZP"));
        QCOMPARE(room->displayName(), QStringLiteral("Комната K7Q2ZP"));
        QCOMPARE(room->playbackState, QStringLiteral("idle"));
        QVERIFY(room->allowGuestControl);
        QVERIFY(room->isPublic);
        QVERIFY(!room->hasPassword);
        QCOMPARE(room->maxMembers, 0);
        QVERIFY(!room->currentTrack);
        QVERIFY(!room->stalledBy);
        QVERIFY(room->members.isEmpty());

        // A name of blanks is stored as received, and only displayName() replaces it with the name
        // built from the code. Code that shows a room should therefore call displayName(), not
        // read name.
        const auto blanks = JamRoomState::fromJson(json(R"({"code":"AB","name":"   "})"));
        QCOMPARE(blanks->name, QStringLiteral("   "));
        QCOMPARE(blanks->displayName(), QStringLiteral("Комната AB"));

        // No code is sent here and the room is still read. Fractions are cut, not rounded: 12000.9
        // becomes 12000, where rounding would give 12001. The server time needs 64 bits.
        const auto anchor = JamRoomState::fromJson(json(R"({"currentPositionMs":12000.9,"serverTimeMs":1700000000123.7,
            "bufferingUsernames":["ann",7,null],"isBufferingConsensus":true,"stalledBy":"bob"})"));
        QCOMPARE(anchor->currentPositionMs, 12000);
        QCOMPARE(anchor->serverTimeMs, Q_INT64_C(1700000000123));
        // The list is strict about being a list but lenient about its entries: the number 7 turns
        // into the text "7" and null is dropped, so three entries leave two.
        QCOMPARE(anchor->bufferingUsernames, (QStringList{QStringLiteral("ann"), QStringLiteral("7")}));
        QCOMPARE(anchor->stalledBy.value_or(QString()), QStringLiteral("bob"));
    }

    // Three spellings of the key lead to the same field. The last row puts a plain text under a
    // valid key: the room must still be read, only without a track.
    void roomTrackKeys_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("isObject");
        QTest::addColumn<bool>("hasTrack");
        QTest::newRow("currentTrack") << "currentTrack" << true << true;
        QTest::newRow("current_track") << "current_track" << true << true;
        QTest::newRow("track") << "track" << true << true;
        QTest::newRow("a text is no track") << "currentTrack" << false << false;
    }
    void roomTrackKeys() {
        QFETCH(QString, key);
        QFETCH(bool, isObject);
        QFETCH(bool, hasTrack);
        QJsonObject object{{QStringLiteral("code"), QStringLiteral("R1")}};
        // Both branches are wrapped in QJsonValue because the conditional operator needs one
        // common type for an object and a text.
        object.insert(key, isObject ? QJsonValue(trackJson(QStringLiteral("sc:42"), QStringLiteral("Song"))) : QJsonValue(QStringLiteral("sc:42")));
        const auto room = JamRoomState::fromJson(object);
        QVERIFY(room);
        QCOMPARE(room->currentTrack.has_value(), hasTrack);
        // The title is read only when a track is expected, since dereferencing an empty optional
        // is undefined behaviour.
        if (hasTrack) QCOMPARE(room->currentTrack->title, QStringLiteral("Song"));
    }

    // The counterpart of strictKinds: a wrong kind inside the track costs at most the track, while
    // a wrong kind in the room's own fields or its members costs the whole room.
    void unreadableTrackKeepsRoom() {
        // A track object with a member of the wrong kind: the room is still taken, without a track.
        QJsonObject broken{{QStringLiteral("id"), QJsonArray{1, 2}}, {QStringLiteral("title"), QJsonObject{}}};
        const auto room = JamRoomState::fromJson({{QStringLiteral("code"), QStringLiteral("R2")}, {QStringLiteral("currentTrack"), broken}});
        QVERIFY(room);
        QCOMPARE(room->code, QStringLiteral("R2"));
    }

    // Each text is valid JSON, so a refusal can only come from the kind of a value. A missing key
    // gets a default, but a present one is not converted: isHost as 1 is not taken as true, and
    // one bad member rejects the room.
    void strictKinds_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("code as number") << QByteArray(R"({"code":5})");
        QTest::newRow("position as text") << QByteArray(R"({"currentPositionMs":"12"})");
        QTest::newRow("guest control as text") << QByteArray(R"({"allowGuestControl":"yes"})");
        QTest::newRow("members not a list") << QByteArray(R"({"members":{}})");
        QTest::newRow("member not an object") << QByteArray(R"({"members":[1]})");
        QTest::newRow("member host as number") << QByteArray(R"({"members":[{"id":"a","isHost":1}]})");
        QTest::newRow("member position as text") << QByteArray(R"({"members":[{"id":"a","position":"x"}]})");
        QTest::newRow("buffering names not a list") << QByteArray(R"({"bufferingUsernames":"ann"})");
        QTest::newRow("consensus as text") << QByteArray(R"({"isBufferingConsensus":"no"})");
    }
    void strictKinds() {
        QFETCH(QByteArray, text);
        // Starts empty for every row, so the last check proves that the parser itself wrote a
        // reason.
        QString error;
        QVERIFY(!JamRoomState::fromJson(QJsonDocument::fromJson(text).object(), &error));
        QVERIFY(!error.isEmpty());
    }

    // A null QString in the avatar column means that no avatar is expected at all. The first row
    // also shows a numeric id becoming text, 17 to "17".
    void participantKeys_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("avatar");
        QTest::addColumn<bool>("isHost");
        QTest::addColumn<QString>("state");
        QTest::newRow("number id, nick") << QByteArray(R"({"id":17,"nick":"al"})") << "17" << "al" << QString() << false << "ready";
        // Rival keys are sent together to fix their order: userId wins over user_id, and username
        // over name.
        QTest::newRow("preferred keys") << QByteArray(R"({"userId":"u1","user_id":"u2","username":"Ann","name":"x","avatarUrl":"/a.png","isHost":true,"state":"buffering"})")
                                        << "u1" << "Ann" << "/a.png" << true << "buffering";
        QTest::newRow("snake keys") << QByteArray(R"({"user_id":"u2","name":"Bo","avatar_url":"b.png","is_host":true,"status":"playing"})")
                                    << "u2" << "Bo" << "b.png" << true << "playing";
        // Null counts as absent, so reading moves on to is_host. This differs from a number under
        // isHost, which strictKinds expects to be refused.
        QTest::newRow("null host falls to is_host") << QByteArray(R"({"id":"c","isHost":null,"is_host":true})") << "c" << "Слушатель" << QString() << true << "ready";
        // Even an empty object is a readable participant, with an empty id, so callers can't rely
        // on userId being filled.
        QTest::newRow("empty") << QByteArray("{}") << "" << "Слушатель" << QString() << false << "ready";
    }
    void participantKeys() {
        QFETCH(QByteArray, text);
        QFETCH(QString, userId);
        QFETCH(QString, username);
        QFETCH(QString, avatar);
        QFETCH(bool, isHost);
        QFETCH(QString, state);
        const auto member = JamParticipant::fromJson(QJsonDocument::fromJson(text).object());
        QVERIFY(member);
        QCOMPARE(member->userId, userId);
        QCOMPARE(member->username, username);
        // Tests isNull() and not isEmpty(), because null is the table's mark for a missing avatar.
        // avatarUrlText() then has to give an empty text.
        QCOMPARE(member->avatarUrl.has_value(), !avatar.isNull());
        QCOMPARE(member->avatarUrlText(), avatar.isNull() ? QString() : avatar);
        QCOMPARE(member->isHost, isHost);
        QCOMPARE(member->state, state);
    }

    void publicRoomDefaults() {
        const auto entry = JamPublicRoom::fromJson(json(R"({"code":"P1","track":{"id":"sc:1","title":"T"}})"));
        QVERIFY(entry);
        // An entry that carries no count is taken to have one member.
        QCOMPARE(entry->memberCount, 1);
        QCOMPARE(entry->displayMembers(), QStringLiteral("1"));
        QCOMPARE(entry->hostUsername, QStringLiteral("Слушатель"));
        QCOMPARE(entry->name, QStringLiteral("Комната P1"));
        QVERIFY(!entry->currentTrack);  // only "currentTrack" is read for a public entry
        QVERIFY(!entry->createdAt);
        QVERIFY(entry->isPublic);

        // The track's id is a list, which drops the track but keeps the entry and its date.
        const auto dated = JamPublicRoom::fromJson(json(R"({"code":"P2","createdAt":"2026-12-01T10:00:00Z","currentTrack":{"id":[1]}})"));
        QVERIFY(dated && dated->createdAt);
        // Both sides are in UTC, so the result does not depend on the machine's time zone.
        QCOMPARE(dated->createdAt->toUTC(), QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC));
        QVERIFY(!dated->currentTrack);
        // A date that can't be parsed only leaves createdAt empty, whereas a count sent as text
        // below rejects the whole entry.
        const auto undated = JamPublicRoom::fromJson(json(R"({"createdAt":"yesterday"})"));
        QVERIFY(undated && !undated->createdAt);
        QVERIFY(!JamPublicRoom::fromJson(json(R"({"memberCount":"3"})")));
    }

    // A limit of 0 hides the second number. A limit of 1 is a real limit and is shown, so the test
    // for it must be above zero, not above one.
    void displayMembers_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no limit") << 4 << 0 << "4";
        QTest::newRow("limit") << 4 << 8 << "4 / 8";
        QTest::newRow("limit of one") << 1 << 1 << "1 / 1";
    }
    void displayMembers() {
        QFETCH(int, count);
        QFETCH(int, limit);
        QFETCH(QString, shown);
        JamPublicRoom entry;
        entry.memberCount = count;
        entry.maxMembers = limit;
        QCOMPARE(entry.displayMembers(), shown);
    }

    void publicRoomFromRoomAndBack() {
        const auto room = JamRoomState::fromJson(QJsonObject{
            {QStringLiteral("code"), QStringLiteral("R9")},
            {QStringLiteral("name"), QStringLiteral("Evening")},
            {QStringLiteral("hostUserId"), QStringLiteral("h")},
            {QStringLiteral("hostUsername"), QStringLiteral("Host")},
            {QStringLiteral("playbackState"), QStringLiteral("playing")},
            {QStringLiteral("hasPassword"), true},
            {QStringLiteral("maxMembers"), 10},
            {QStringLiteral("currentTrack"), trackJson(QStringLiteral("sc:5"), QStringLiteral("Five"))},
            {QStringLiteral("members"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("h")}, {QStringLiteral("isHost"), true}, {QStringLiteral("avatarUrl"), QString()}},
                                                   QJsonObject{{QStringLiteral("id"), QStringLiteral("g")}, {QStringLiteral("isHost"), true}, {QStringLiteral("avatarUrl"), QStringLiteral("g.png")}},
                                                   QJsonObject{{QStringLiteral("id"), QStringLiteral("x")}}}}});
        QVERIFY(room);
        const JamPublicRoom entry = JamPublicRoom::fromRoomState(*room);
        // Member h matches hostUserId and is flagged as host, but its avatar is an empty text. The
        // entry must pass over it and take g.png from the next member flagged as host.
        QCOMPARE(entry.hostAvatarUrlText(), QStringLiteral("g.png"));
        // The room's JSON holds no count, so 3 comes from the members list, and with the limit of
        // 10 it is shown as "3 / 10".
        QCOMPARE(entry.memberCount, 3);
        QCOMPARE(entry.displayMembers(), QStringLiteral("3 / 10"));
        QVERIFY(entry.hasPassword);
        QCOMPARE(entry.currentTrack->title, QStringLiteral("Five"));
        // The room's JSON has no creation time either, so fromRoomState has to supply one.
        QVERIFY(entry.createdAt);

        const QJsonObject written = entry.toJson();
        // Pins the number of written keys: adding or removing a field in toJson() means updating
        // this figure, and the round trip below should then cover the field too.
        QCOMPARE(written.keys().size(), 12);
        QVERIFY(written.value(QStringLiteral("hostAvatarUrl")).isString());
        const auto back = JamPublicRoom::fromJson(written);
        QVERIFY(back);
        QCOMPARE(back->code, entry.code);
        QCOMPARE(back->name, entry.name);
        QCOMPARE(back->hostAvatarUrl, entry.hostAvatarUrl);
        QCOMPARE(back->memberCount, entry.memberCount);
        QCOMPARE(back->maxMembers, entry.maxMembers);
        QCOMPARE(back->playbackState, entry.playbackState);
        QCOMPARE(back->currentTrack->id, entry.currentTrack->id);
        // Compared as milliseconds since the epoch, so a different time zone form passes, but a
        // written date that lost its milliseconds would not match.
        QCOMPARE(back->createdAt->toMSecsSinceEpoch(), entry.createdAt->toMSecsSinceEpoch());

        JamPublicRoom bare;
        const QJsonObject nulls = bare.toJson();
        // isNull() is false for a missing key, which reads as undefined. Empty optionals must
        // therefore be written as explicit nulls, and fromJson must accept those nulls as absent
        // values.
        QVERIFY(nulls.value(QStringLiteral("currentTrack")).isNull());
        QVERIFY(nulls.value(QStringLiteral("createdAt")).isNull());
        QVERIFY(JamPublicRoom::fromJson(nulls));
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The moc output is included after
// it because a Q_OBJECT class defined in a .cpp needs its generated code in the same unit, below
// the class.
QTEST_GUILESS_MAIN(TestJamRecords)
#include "tst_jam_records.moc"
