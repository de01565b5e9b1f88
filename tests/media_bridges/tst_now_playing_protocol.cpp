/*
 * Checks how now-playing calls cross the boundary between the application and the native runner,
 * in both directions. Incoming method calls go through handleNowPlayingCall to a recording bridge,
 * so a row can compare the reply and the calls the bridge received. Outgoing button presses and
 * seek requests are checked as the method calls they turn into. One test wires real channels end
 * to end and so depends on the order open, use, close. Argument readers and artwork address
 * filtering are tested on their own, without a channel.
 */
#include "native_channels.h"
#include "now_playing_protocol.h"
#include "platform/linux/mpris_media_transport_bridge.h"
#include "core/platform/media_time.h"
#include "recording_bridge.h"

#include <QCoroTask>
#include <QTest>

using namespace sorvane;
using namespace sorvane::runner;

namespace {

// Runs one call and hands back its reply. The callback captures locals by reference, so the
// handler has to answer before it returns. Zero replies or two become an error carrying the count,
// which no row expects, so a handler that forgets to reply or replies twice fails the test.
MethodResult call(const QString& method, const QVariant& arguments, MediaTransportBridge* bridge) {
    MethodResult result = MethodResult::error(QStringLiteral("no reply"));
    int replies = 0;
    handleNowPlayingCall(MethodCall{method, arguments}, bridge, [&](MethodResult r) {
        result = std::move(r);
        ++replies;
    });
    if (replies != 1) return MethodResult::error(QStringLiteral("replied %1 times").arg(replies));
    return result;
}

// Flattens a result into one string so a data row can state it as text. A success without a value
// gives "success"; one holding "windows-smtc" gives "success:windows-smtc". Errors keep both code
// and message, so a changed message fails too.
QString describe(const MethodResult& result) {
    switch (result.kind) {
        case MethodResult::Kind::Success:
            return result.value.isValid() ? QStringLiteral("success:") + result.value.toString() : QStringLiteral("success");
        case MethodResult::Kind::Error: return QStringLiteral("error:%1/%2").arg(result.errorCode, result.errorMessage);
        case MethodResult::Kind::NotImplemented: break;
    }
    return QStringLiteral("notImplemented");
}

}  // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. Renaming one of a pair without the other breaks that link.
class NowPlayingProtocolTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The stored type picks the unit: a double is seconds, an integer is already milliseconds. So
    // 12.5 gives 12500, while the integer 12500 stays 12500.
    void millisecondsReader_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("double seconds") << QVariant(12.5) << qint64(12500);
        // 1.0009 s is 1000.9 ms; rounding would give 1001, truncation gives 1000.
        QTest::newRow("double truncates toward zero") << QVariant(1.0009) << qint64(1000);
        QTest::newRow("negative double is no position") << QVariant(-1.0009) << qint64(0);
        QTest::newRow("negative int is no position") << QVariant(qint64(-5)) << qint64(0);
        QTest::newRow("int is milliseconds") << QVariant(int(12500)) << qint64(12500);
        // About 5.8 days, so just under the one-week cap and returned unchanged.
        QTest::newRow("int64 is milliseconds") << QVariant(qint64(500'000'000)) << qint64(500'000'000);
        QTest::newRow("int64 past a week is a week") << QVariant(std::numeric_limits<qint64>::max()) << kMaxMediaMs;
        QTest::newRow("digits in a string") << QVariant(QStringLiteral("12")) << qint64(0);
        QTest::newRow("bool") << QVariant(true) << qint64(0);
        QTest::newRow("missing") << QVariant() << qint64(0);
        // NaN compares false with every bound, so a plain range clamp would let it through to the
        // integer conversion, which is undefined for it.
        QTest::newRow("NaN") << QVariant(std::nan("")) << qint64(0);
        // Far beyond what qint64 holds, so the limit has to apply before the conversion to an
        // integer.
        QTest::newRow("huge double is a week") << QVariant(1e300) << kMaxMediaMs;
        QTest::newRow("infinity is a week") << QVariant(std::numeric_limits<double>::infinity()) << kMaxMediaMs;
    }
    void millisecondsReader() {
        QFETCH(QVariant, value);
        QFETCH(qint64, expected);
        QVariantMap map;
        // An invalid QVariant in a row stands for an absent key, not for a key with a null value.
        if (value.isValid()) map.insert(QStringLiteral("position"), value);
        QCOMPARE(readMillisecondsArgument(map, QStringLiteral("position")), expected);
    }

    void boolAndStringReaders_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("asBool");
        QTest::addColumn<QString>("asString");  // "<none>" when the reader gives none
        QTest::newRow("true") << QVariant(true) << true << "<none>";
        QTest::newRow("false") << QVariant(false) << false << "<none>";
        // QVariant's own toBool() would turn 1 into true; the reader accepts only a real bool.
        QTest::newRow("integer 1") << QVariant(1) << false << "<none>";
        QTest::newRow("string true") << QVariant(QStringLiteral("true")) << false << "true";
        QTest::newRow("empty string") << QVariant(QString()) << false << "";
        QTest::newRow("byte array") << QVariant(QByteArray("x")) << false << "<none>";
        QTest::newRow("missing") << QVariant() << false << "<none>";
    }
    void boolAndStringReaders() {
        QFETCH(QVariant, value);
        QFETCH(bool, asBool);
        QFETCH(QString, asString);
        QVariantMap map;
        if (value.isValid()) map.insert(QStringLiteral("k"), value);
        QCOMPARE(readBoolArgument(map, QStringLiteral("k")), asBool);
        QCOMPARE(readStringArgument(map, QStringLiteral("k")).value_or(QStringLiteral("<none>")), asString);
    }

    void replies_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("arguments");
        QTest::addColumn<bool>("withBridge");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("bridgeCalls");
        // One error serves both a null bridge and arguments that are not a map, so the two cases
        // look the same to the caller.
        const QString invalid = QStringLiteral("error:invalid_state/SMTC is unavailable");
        const QVariantMap empty;
        // ping is answered ahead of the bridge and argument checks that the other methods go
        // through.
        QTest::newRow("ping without arguments") << "ping" << QVariant() << true << "success:windows-smtc" << QStringList();
        QTest::newRow("ping without controls") << "ping" << QVariant() << false << "success:windows-smtc" << QStringList();
        QTest::newRow("updateTrack with a list") << "updateTrack" << QVariant(QVariantList{1, 2}) << true << invalid
                                                 << QStringList();
        QTest::newRow("updateTrack without controls") << "updateTrack" << QVariant(empty) << false << invalid
                                                      << QStringList();
        // Missing fields are no error: strings arrive empty, times and the playing flag as 0. The
        // recorded order is title, artist, album, artwork, duration, position, playing.
        QTest::newRow("updateTrack with an empty map")
            << "updateTrack" << QVariant(empty) << true << "success" << QStringList{"updateTrack|||||0|0|0"};
        // A null album reads as empty. The doubles are seconds, so duration 200.0 becomes 200000
        // and position 12.5 becomes 12500.
        QTest::newRow("updateTrack full")
            << "updateTrack"
            << QVariant(QVariantMap{{"title", "Песня"}, {"artist", "Автор"}, {"album", QVariant()},
                                    {"artworkUrl", "https://img.example/a.jpg"}, {"isPlaying", true},
                                    {"position", 12.5}, {"duration", 200.0}})
            << true << "success" << QStringList{"updateTrack|Песня|Автор||https://img.example/a.jpg|200000|12500|1"};
        // Position 3 is an integer, hence 3 ms and not 3000.
        QTest::newRow("updatePlaybackState integer 1 is not playing")
            << "updatePlaybackState" << QVariant(QVariantMap{{"isPlaying", 1}, {"position", 3}}) << true << "success"
            << QStringList{"updatePlaybackState|0|3"};
        QTest::newRow("clear without arguments") << "clear" << QVariant() << true << invalid << QStringList();
        QTest::newRow("clear with an empty map") << "clear" << QVariant(empty) << true << "success" << QStringList{"clear"};
        QTest::newRow("unknown method with a map") << "shuffle" << QVariant(empty) << true << "notImplemented"
                                                   << QStringList();
        // The argument check comes before the method name is looked at, so the same unknown name
        // gives invalid_state here and notImplemented with a map.
        QTest::newRow("unknown method without a map") << "shuffle" << QVariant() << true << invalid << QStringList();
    }
    void replies() {
        QFETCH(QString, method);
        QFETCH(QVariant, arguments);
        QFETCH(bool, withBridge);
        QFETCH(QString, reply);
        QFETCH(QStringList, bridgeCalls);
        test::RecordingBridge bridge;
        QCOMPARE(describe(call(method, arguments, withBridge ? &bridge : nullptr)), reply);
        // Also proves that a rejected call left the bridge untouched, since those rows expect an
        // empty list.
        QCOMPARE(bridge.calls, bridgeCalls);
    }

    void mediaButtons_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("method");  // empty: nothing is sent
        QTest::addColumn<QVariant>("arguments");
        QTest::newRow("play") << 0 << "play" << QVariant();
        QTest::newRow("pause") << 1 << "pause" << QVariant();
        QTest::newRow("stop") << 2 << "" << QVariant();
        QTest::newRow("record") << 3 << "" << QVariant();
        // Both skip buttons become a relative seek of ten seconds in milliseconds, with the sign
        // giving the direction.
        QTest::newRow("fast forward") << 4 << "seekBy" << QVariant(QVariantMap{{"position", qint64(10000)}});
        QTest::newRow("rewind") << 5 << "seekBy" << QVariant(QVariantMap{{"position", qint64(-10000)}});
        QTest::newRow("next") << 6 << "next" << QVariant();
        QTest::newRow("previous") << 7 << "previous" << QVariant();
        QTest::newRow("channel up") << 8 << "" << QVariant();
        QTest::newRow("channel down") << 9 << "" << QVariant();
        QTest::newRow("unknown") << 42 << "" << QVariant();
        QTest::newRow("negative") << -1 << "" << QVariant();
    }
    void mediaButtons() {
        QFETCH(int, button);
        QFETCH(QString, method);
        QFETCH(QVariant, arguments);
        const auto sent = mediaButtonCall(button);
        QCOMPARE(sent.has_value(), !method.isEmpty());
        // Rows that send nothing end here; reading the empty optional below would be undefined.
        if (!sent) return;
        QCOMPARE(sent->method, method);
        QCOMPARE(sent->arguments, arguments);
        // QVariant equality converts between numeric types, so a 32-bit 10000 would pass the
        // comparison above. Only the type id tells them apart.
        if (method == QLatin1String("seekBy"))  // a 64-bit integer on the wire, as the application reads it
            QCOMPARE(sent->arguments.toMap().value("position").typeId(), int(QMetaType::LongLong));
    }

    // The flag selects the method: false is an absolute "seek", true a relative "seekBy" whose
    // negative offset is kept and not clamped to 0.
    void seekRequests() {
        QCOMPARE(mediaSeekCall({30000, false}).method, QStringLiteral("seek"));
        QCOMPARE(mediaSeekCall({-2500, true}).method, QStringLiteral("seekBy"));
        QCOMPARE(mediaSeekCall({-2500, true}).arguments, QVariant(QVariantMap{{"position", qint64(-2500)}}));
    }

    void dispatchWithoutCallbackDoesNothing() {
        test::RecordingBridge bridge;
        // This press is dropped, not queued: the list below holds 6 alone, without a leading 0.
        bridge.dispatchButton(0);  // no callback yet
        QList<int> received;
        bridge.setButtonCallback([&](int b) { received << b; });
        bridge.dispatchButton(6);
        QCOMPARE(received, QList<int>{6});
    }

    void failedControlsSendNoButtonsButTheChannelAnswers() {
        // Non-owning view of the bridge that the factory hands over. It is set only once the
        // factory has run, which must be by the end of open(), and it is not used after close().
        test::RecordingBridge* bridge = nullptr;
        NativeChannelFactories factories;
        factories.mediaBridge = [&](QWindow*) {
            auto made = std::make_unique<test::RecordingBridge>(false);
            bridge = made.get();
            return made;
        };
        // A null capture is allowed; getSpectrum then answers NotImplemented.
        factories.spectrumCapture = [] { return std::unique_ptr<SpectrumCapture>(); };
        NativeChannels channels(std::move(factories));
        channels.open(nullptr);

        MethodChannel app(QString::fromLatin1(kNowPlayingChannel), ChannelSide::Application);
        MethodChannel appSpectrum(QString::fromLatin1(kAudioSpectrumChannel), ChannelSide::Application);
        QStringList received;
        app.setMethodCallHandler([&](const MethodCall& call, MethodReply reply) {
            received << call.method;
            reply(MethodResult::success());
        });
        // Had this press got through, "play" would precede "next" in the received list and the
        // exact comparison below would fail.
        bridge->dispatchButton(int(MediaButton::Play));
        const MethodResult update = QCoro::waitFor(app.invoke(QStringLiteral("updateTrack"), QVariantMap{{"title", "T"}}));
        QVERIFY(update.isSuccess());
        QCOMPARE(bridge->calls.size(), 1);
        // Sent from the runner directly, a button does reach the application.
        channels.sendMediaButton(int(MediaButton::Next));
        // Delivery may need the event loop, so this polls until the list matches or the timeout
        // expires.
        QTRY_COMPARE(received, QStringList{"next"});
        QCOMPARE(QCoro::waitFor(appSpectrum.invoke(QStringLiteral("getSpectrum"))).kind, MethodResult::Kind::NotImplemented);

        channels.close();
        // ping succeeds even without a bridge, so NotImplemented here shows that the handler
        // itself is gone.
        QCOMPARE(QCoro::waitFor(app.invoke(QStringLiteral("ping"))).kind, MethodResult::Kind::NotImplemented);
        channels.sendMediaButton(int(MediaButton::Play));  // after close: nothing, no crash
        // Gives a wrongly sent message time to arrive; comparing at once could pass before it was
        // delivered.
        QTest::qWait(20);
        QCOMPARE(received, QStringList{"next"});
    }

    // An empty result means the address is refused. Accepted ones come out as full,
    // percent-encoded URLs.
    void artworkAddresses_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("shown");
        QTest::newRow("https") << "https://i1.sndcdn.com/artworks-000-t500x500.jpg"
                               << "https://i1.sndcdn.com/artworks-000-t500x500.jpg";
        QTest::newRow("http") << "http://img.example/a b.png" << "http://img.example/a%20b.png";
        QTest::newRow("upper-case scheme") << "HTTPS://img.example/a.png" << "https://img.example/a.png";
        QTest::newRow("local file address") << "file:///home/u/Music/cover.jpg" << "file:///home/u/Music/cover.jpg";
        // A bare absolute path gains the file scheme, and its non-ASCII letters are encoded as
        // UTF-8 bytes, so М becomes %D0%9C.
        QTest::newRow("absolute path") << "/home/u/Музыка/cover 1.jpg" << "file:///home/u/%D0%9C%D1%83%D0%B7%D1%8B%D0%BA%D0%B0/cover%201.jpg";
        QTest::newRow("file on another host") << "file://server/share/cover.jpg" << "";
        QTest::newRow("data address") << "data:image/png;base64,AAAA" << "";
        QTest::newRow("javascript") << "javascript:alert(1)" << "";
        QTest::newRow("ftp") << "ftp://host/cover.jpg" << "";
        QTest::newRow("relative") << "covers/a.jpg" << "";
        QTest::newRow("http without host") << "http:///a.jpg" << "";
        QTest::newRow("empty") << "" << "";
    }
    void artworkAddresses() {
        QFETCH(QString, given);
        QFETCH(QString, shown);
        QCOMPARE(MprisMediaTransportBridge::artworkAddress(given), shown);
    }
};

// Creates a QCoreApplication, which supplies the event loop the channel test waits on without
// needing a display.
QTEST_GUILESS_MAIN(NowPlayingProtocolTest)
#include "tst_now_playing_protocol.moc"
