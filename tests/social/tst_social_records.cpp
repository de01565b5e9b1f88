// What the chat and the profile views make of the social service's records: the chat's merging of
// overlapping polls, the relation between the signed-in user and another, and the profile's texts.
#include "core/social/chat_timeline.h"
#include "core/social/social_profile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace sorvane::social;

namespace {

// Text that is not a JSON object gives an empty object, the same as the literal {}.
QJsonObject parse(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }

// The payload is already readable, so a timeline whose reader returns its input shows it as it
// stands. Tests vary just the id, the time and the text, the parts that merging and its checks
// depend on.
QJsonObject message(const QString& id, const QString& createdAt, const QString& text) {
    return {{"id", id}, {"senderId", "u2"}, {"createdAt", createdAt},
            {"payload", QJsonObject{{"type", "text"}, {"text", text}}}};
}

// Elements that are not objects become empty objects, so the list keeps its length; malformed text
// gives an empty list.
QList<QJsonObject> list(const QByteArray& json) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : QJsonDocument::fromJson(json).array()) out.append(v.toObject());
    return out;
}

// Reads `content`, where the timeline puts what its reader made of the payload, and keeps the
// timeline's own order.
QStringList texts(const ChatTimeline& timeline) {
    QStringList out;
    for (const QJsonObject& m : timeline.messages()) out << m.value("content").toObject().value("text").toString();
    return out;
}

}  // namespace

// The functions under test take plain JSON records and return values, so no server or window is
// involved. Each ChatTimeline is local to its test and is given a reader that returns the payload
// as is, which keeps encryption out of the merging tests. The tables cover relations, times and
// profile texts, one row per case.
class SocialRecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Two messages in the newest second: the next poll starts a second earlier, gets both again and
    // a third one of the same second, which is the only one added.
    void pollBoundaryKeepsEveryMessageOnce() {
        ChatTimeline timeline([](const QJsonObject& p) { return p; });
        // Before the first message there is no start time, so the first request has no lower
        // limit.
        QVERIFY(!timeline.since());
        QCOMPARE(timeline.merge({message("1", "2026-03-01T10:00:00.100Z", "a"),
                                 message("2", "2026-03-01T10:00:05.200Z", "b")}),
                 2);
        // The newest time less one second: 10:00:05.200 becomes 10:00:04.200. The overlap is what
        // lets a late message of the same second still be fetched, and the repeats are dropped by
        // id.
        QCOMPARE(timeline.since()->toString(Qt::ISODateWithMs), QStringLiteral("2026-03-01T10:00:04.200Z"));
        // The server's answer to "after 10:00:04.2": the repeat of 2 and a late 3 stamped 10:00:05.100.
        QCOMPARE(timeline.merge({message("2", "2026-03-01T10:00:05.200Z", "b"),
                                 message("3", "2026-03-01T10:00:05.100Z", "c")}),
                 1);
        // "c" carries an earlier time than "b" but comes last: messages stay in the order of
        // arrival and are not sorted by time.
        QCOMPARE(texts(timeline), (QStringList{"a", "b", "c"}));
        // 3 was older than the newest: the start of the next poll stays.
        QCOMPARE(timeline.newest()->toString(Qt::ISODateWithMs), QStringLiteral("2026-03-01T10:00:05.200Z"));
        QCOMPARE(timeline.merge({message("3", "2026-03-01T10:00:05.100Z", "c")}), 0);
    }

    void ownSendIsNotShownTwice() {
        ChatTimeline timeline([](const QJsonObject& p) { return p; });
        timeline.merge({message("1", "2026-03-01T10:00:09Z", "a")});
        // The server's clock is behind: the sent message's time still becomes the newest.
        timeline.appendSent(message("s1", "2026-03-01T10:00:03Z", "mine"));
        // The sent message sets the newest time back from 10:00:09 to 10:00:03, so the next poll
        // starts at 10:00:02. Had it stayed at 10:00:09, the start would be 10:00:08 and the reply
        // stamped 10:00:04 would not be asked for.
        QCOMPARE(timeline.since()->toString(Qt::ISODate), QStringLiteral("2026-03-01T10:00:02Z"));
        // The earlier start brings both known messages again. Their ids are already seen, s1
        // through appendSent, so only the reply is added.
        QCOMPARE(timeline.merge({message("1", "2026-03-01T10:00:09Z", "a"), message("s1", "2026-03-01T10:00:03Z", "mine"),
                                 message("4", "2026-03-01T10:00:04Z", "reply")}),
                 1);
        QCOMPARE(texts(timeline), (QStringList{"a", "mine", "reply"}));
    }

    void skippedMessages() {
        ChatTimeline timeline([](const QJsonObject& p) { return p; });
        // Three defects with three outcomes: without an id the message is dropped, with an
        // unreadable payload it is remembered but not shown, and with an unreadable time it is
        // shown all the same.
        const auto fetched = list(R"([{"createdAt":"2026-03-01T10:00:00Z","payload":{"type":"text","text":"no id"}},
                                      {"id":7,"createdAt":"2026-03-01T10:00:01Z","payload":"not an object"},
                                      {"id":8,"createdAt":"bad time","payload":{"type":"text","text":"kept"}}])");
        QCOMPARE(timeline.merge(fetched), 1);
        QCOMPARE(texts(timeline), QStringList{"kept"});
        // The number 7 is remembered as the text "7", so a later copy with a text id counts as the
        // same message.
        QVERIFY(timeline.hasSeen("7"));
        // Message 7 has a valid time but is not shown, and 8 is shown but has no valid time.
        // Neither moves the newest time, so the next poll still has no lower limit.
        QVERIFY(!timeline.newest());
        // Once seen, a later correct copy of 7 is still not shown.
        QCOMPARE(timeline.merge({message("7", "2026-03-01T10:00:01Z", "late")}), 0);
    }

    // Numeric ids past the 64-bit range (or the exact range of a double) stay distinct: three messages
    // with ids 1e19, 2e19 and 1e300 are three messages, and plain ids keep their plain text.
    void hugeNumericIdsStayDistinct() {
        ChatTimeline timeline([](const QJsonObject& p) { return p; });
        // 1e19 lies above 2^63, about 9.2e18, and 2e19 above 2^64, about 1.8e19. If ids were
        // forced into a 64-bit integer, several could end up as one value, and all but the first
        // would be dropped as repeats.
        const auto fetched = list(R"([{"id":1e19,"createdAt":"2026-03-01T10:00:00Z","payload":{"type":"text","text":"a"}},
                                      {"id":2e19,"createdAt":"2026-03-01T10:00:01Z","payload":{"type":"text","text":"b"}},
                                      {"id":1e300,"createdAt":"2026-03-01T10:00:02Z","payload":{"type":"text","text":"c"}},
                                      {"id":42,"createdAt":"2026-03-01T10:00:03Z","payload":{"type":"text","text":"d"}}])");
        QCOMPARE(timeline.merge(fetched), 4);
        QCOMPARE(texts(timeline), (QStringList{"a", "b", "c", "d"}));
        // An ordinary number keeps its plain digits, "42", without a decimal point or exponent.
        QVERIFY(timeline.hasSeen("42"));
    }

    // The offset row is converted, 12:00 at +02:00 to 10:00 UTC. Text without a zone is read as
    // UTC; taken as local time, the poll start would shift with the machine's zone.
    void timesAreUtc_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("utc");
        QTest::newRow("zulu") << "2026-03-01T10:00:00.250Z" << "2026-03-01T10:00:00.250Z";
        QTest::newRow("offset") << "2026-03-01T12:00:00+02:00" << "2026-03-01T10:00:00.000Z";
        QTest::newRow("no zone is utc") << "2026-03-01T10:00:00" << "2026-03-01T10:00:00.000Z";
        QTest::newRow("garbage") << "yesterday" << "";
    }
    void timesAreUtc() {
        QFETCH(QString, text);
        QFETCH(QString, utc);
        const auto time = ChatTimeline::parseTime(text);
        // An unreadable time comes back empty and is shown as an empty string, so the garbage row
        // fits the same column.
        QCOMPARE(time ? time->toString(Qt::ISODateWithMs) : QString(), utc);
    }

    // One row per relation; ids of both kinds (text and number) name the same user.
    void relationFlags_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QByteArray>("friends");
        QTest::addColumn<QByteArray>("requests");
        QTest::addColumn<QString>("shownStatus");
        QTest::addColumn<QString>("flags");  // me, friend, incoming, sent

        const QByteArray none = "[]";
        QTest::newRow("stranger") << QByteArray(R"({"id":"u2","username":"bob"})") << none << none << "" << "----";
        QTest::newRow("me by id") << QByteArray(R"({"id":"u1"})") << none << none << "" << "M---";
        // The record has no id, so the handle decides, compared without regard to case.
        QTest::newRow("me by handle in other case") << QByteArray(R"({"username":"ALICE"})") << none << none << "" << "M---";
        QTest::newRow("friend, number id against text id") << QByteArray(R"({"id":42})") << QByteArray(R"([{"id":"42"}])")
                                                           << none << "" << "-F--";
        QTest::newRow("incoming request") << QByteArray(R"({"id":"u3"})") << none
                                          << QByteArray(R"([{"id":"u3","requestId":"r9","direction":"incoming"}])") << ""
                                          << "--I-";
        QTest::newRow("outgoing request") << QByteArray(R"({"id":"u3"})") << none
                                          << QByteArray(R"([{"id":"u3","requestId":"r9","direction":"outgoing"}])") << ""
                                          << "---S";
        // The status may come from the record itself, as with a search result, even when the
        // request list is empty.
        QTest::newRow("search result sent") << QByteArray(R"({"id":"u4","friendStatus":"sent"})") << none << none << ""
                                            << "---S";
        // A status set in the open dialog counts before the lists have caught up: both are empty
        // here, yet the user is already a friend.
        QTest::newRow("dialog made a friend") << QByteArray(R"({"id":"u4"})") << none << none << "friend" << "-F--";
        QTest::newRow("dialog sent") << QByteArray(R"({"id":"u4"})") << none << none << "sent" << "---S";
        // A request counts only for the user it names: the one from u3 must leave u5 a stranger.
        QTest::newRow("other user's request is not this one's") << QByteArray(R"({"id":"u5"})") << none
                                                                << QByteArray(R"([{"id":"u3","direction":"incoming"}])")
                                                                << "" << "----";
    }
    void relationFlags() {
        QFETCH(QByteArray, record);
        QFETCH(QByteArray, friends);
        QFETCH(QByteArray, requests);
        QFETCH(QString, shownStatus);
        QFETCH(QString, flags);
        const SignedInUser me{QStringLiteral("u1"), QStringLiteral("alice")};
        // A table column cannot hold "no value", so an empty string stands for a dialog that has
        // changed nothing.
        const Relation r = relationOf(parse(record), list(friends), list(requests), me,
                                      shownStatus.isEmpty() ? std::nullopt : std::optional(shownStatus));
        // Comparing all four flags as one string also catches a flag that is set in addition to
        // the expected one.
        const QString got = QString(r.isMe ? u'M' : u'-') + (r.isFriend ? u'F' : u'-') +
                            (r.hasIncomingRequest ? u'I' : u'-') + (r.requestSent ? u'S' : u'-');
        QCOMPARE(got, flags);
    }

    void signedOutIsNeverMe() {
        // The record matches the usual user in both id and handle, so only the missing sign-in can
        // make the answer false.
        QVERIFY(!relationOf(parse(R"({"id":"u1","username":"alice"})"), {}, {}, std::nullopt).isMe);
    }

    void requestIdOfTheUser() {
        const auto requests = list(R"([{"id":"u3","requestId":"r9","direction":"incoming"},{"id":"u4"}])");
        QCOMPARE(requestIdFor(parse(R"({"id":"u3"})"), requests), QStringLiteral("r9"));
        // A request without a requestId falls back to the user's id; with no id to look up, the
        // result is an empty string.
        QCOMPARE(requestIdFor(parse(R"({"id":"u4"})"), requests), QStringLiteral("u4"));
        QCOMPARE(requestIdFor(parse(R"({})"), requests), QString());
    }

    // Seconds are cut off, not rounded: 59 s is 0 minutes, and 3725 s is 3600 + 125, so 1 hour and
    // 2 minutes. The hours part is left out when it is zero, and hours run on past 24 without
    // turning into days.
    void listeningTime_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("59 s") << qint64(59) << QStringLiteral("0 мин");
        QTest::newRow("one hour") << qint64(3600) << QStringLiteral("1 ч 0 мин");
        QTest::newRow("3725 s") << qint64(3725) << QStringLiteral("1 ч 2 мин");
        QTest::newRow("26 hours") << qint64(26 * 3600 + 61) << QStringLiteral("26 ч 1 мин");
    }
    void listeningTime() {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        // The slot has the same name as the function and hides it inside the class, so the call
        // needs the full qualification.
        QCOMPARE(sorvane::social::listeningTime(seconds), text);
    }

    void profileKeys() {
        QCOMPARE(listeningSeconds(parse(R"({"listeningSeconds":120})")), 120);
        // totalSeconds is looked at first, and its presence settles the matter: a value that is
        // not a number gives 0 and does not fall through to listeningSeconds.
        QCOMPARE(listeningSeconds(parse(R"({"totalSeconds":"x","listeningSeconds":120})")), 0);
        QCOMPARE(firstTextAt(parse(R"({"favorite_track":"Song"})"), {"favoriteTrack", "favorite_track"}), QStringLiteral("Song"));
        // The handle serves when there is no display name. With neither, the flag picks the
        // fallback: "User" for true, "Пользователь" for false. A null displayName counts as
        // missing.
        QCOMPARE(shownName(parse(R"({"username":"neo"})"), true), QStringLiteral("neo"));
        QCOMPARE(shownName(parse(R"({})"), false), QStringLiteral("Пользователь"));
        QCOMPARE(shownName(parse(R"({"displayName":null})"), true), QStringLiteral("User"));
    }

    // The initial is the first character as a reader sees it, not the first QChar. The accented e
    // is a letter and a combining mark that must stay together, and the emoji takes two UTF-16
    // units; cutting after one would leave half a character.
    void initials_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        QTest::newRow("latin") << "neo" << "N";
        QTest::newRow("cyrillic") << QStringLiteral("пользователь") << QStringLiteral("П");
        QTest::newRow("combining mark") << QStringLiteral("e\u0301lan") << QStringLiteral("E\u0301");
        QTest::newRow("emoji") << QStringLiteral("\U0001F3B8 band") << QStringLiteral("\U0001F3B8");
        QTest::newRow("empty") << "" << "?";
    }
    void initials() {
        QFETCH(QString, name);
        QFETCH(QString, initial);
        QCOMPARE(initialOf(name), initial);
    }

    void dates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // Half past eleven at night UTC is already 6 March in zones further east. The expected
        // 05.03 means that the written date is kept and not shifted to the local zone.
        QTest::newRow("date-time") << "2024-03-05T23:30:00Z" << "05.03.2024";
        QTest::newRow("blank separator") << "2025-01-01 08:00:00" << "01.01.2025";
        QTest::newRow("date only") << "2023-12-31" << "31.12.2023";
        QTest::newRow("not a date") << "soon" << "";
    }
    void dates() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        const auto date = parseProfileDate(text);
        // Text that is not a date gives no value, shown here as an empty string.
        QCOMPARE(date ? formatProfileDate(*date) : QString(), shown);
    }

    void themes() {
        QCOMPARE(builtInProfileThemes().size(), 5);
        // No choice and an id that matches no theme both lead to preset_oled_pure, so a profile
        // still gets a theme when the one it names is gone from the list.
        QCOMPARE(profileThemeFor(std::nullopt, builtInProfileThemes()).id, QStringLiteral("preset_oled_pure"));
        QCOMPARE(profileThemeFor(QStringLiteral("preset_nordic_snow"), builtInProfileThemes()).name, QStringLiteral("Nordic Snow"));
        QCOMPARE(profileThemeFor(QStringLiteral("user_deleted"), builtInProfileThemes()).id, QStringLiteral("preset_oled_pure"));
    }
};

QTEST_GUILESS_MAIN(SocialRecordsTest)
#include "tst_social_records.moc"
