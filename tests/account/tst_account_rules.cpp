// The account dialogs' input rules and the avatar framing maths.
#include "core/account/account_validation.h"
#include "core/account/avatar_framing.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

using namespace sorvane;

// Checks plain functions that take values and return values, so it needs no server, scene or
// account. A function ending in _data fills a table, and the test of the same name runs once for
// each of its rows.
class AccountRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty `message` means the input is accepted; otherwise the text must match exactly. Rows
    // sit on both sides of each limit, so a limit moved by one makes a row fail.
    void dialogInput_data() {
        QTest::addColumn<QString>("form");  // login, register, profile
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");  // empty: may be sent

        // The forms word their messages differently: a missing field gives `fill` on sign-in and
        // `both` on registration.
        const QString fill = QStringLiteral("Пожалуйста, заполните все поля");
        const QString both = QStringLiteral("Укажите имя пользователя и пароль");
        const QString shape = QStringLiteral("Логин должен быть от 3 до 30 латинских букв, цифр или _");
        const QString shortPassword = QStringLiteral("Пароль должен быть не менее 6 символов");
        const QString profileEmpty = QStringLiteral("Имя пользователя не может быть пустым");
        const QString profileShape = QStringLiteral("Юзернейм должен содержать 3-30 латинских букв, цифр или _");

        QTest::newRow("login: both given") << "login" << "alice" << "secret" << "";
        QTest::newRow("login: password of spaces is a password") << "login" << "alice" << "   " << "";
        // Neither the "@" nor the one-character password is refused, so the sign-in form applies
        // no shape or length rule.
        QTest::newRow("login: e-mail as login") << "login" << "a@b.c" << "x" << "";
        QTest::newRow("login: blank login") << "login" << "   " << "secret" << fill;
        QTest::newRow("login: empty password") << "login" << "alice" << "" << fill;
        QTest::newRow("register: valid") << "register" << "alice_01" << "secret" << "";
        // Seven characters as typed, three once trimmed: the shortest name that passes.
        QTest::newRow("register: trimmed name") << "register" << "  bob  " << "secret" << "";
        QTest::newRow("register: 30 characters") << "register" << QString(30, 'a') << "secret" << "";
        QTest::newRow("register: empty name") << "register" << " " << "secret" << both;
        QTest::newRow("register: empty password") << "register" << "alice" << "" << both;
        QTest::newRow("register: two letters") << "register" << "al" << "secret" << shape;
        QTest::newRow("register: 31 characters") << "register" << QString(31, 'a') << "secret" << shape;
        // The last letter is the Cyrillic one that looks like a Latin "e", so the name seems valid
        // to the eye.
        QTest::newRow("register: Cyrillic letter") << "register" << QStringLiteral("alicе") << "secret" << shape;
        QTest::newRow("register: dash") << "register" << "al-ice" << "secret" << shape;
        // Both fields are wrong here, and the expected message is the one about the name.
        QTest::newRow("register: name checked before password") << "register" << "al" << "12345" << shape;
        QTest::newRow("register: five-character password") << "register" << "alice" << "12345" << shortPassword;
        QTest::newRow("register: six-character password") << "register" << "alice" << "123456" << "";
        QTest::newRow("profile: valid") << "profile" << "alice" << "" << "";
        QTest::newRow("profile: empty") << "profile" << "  " << "" << profileEmpty;
        QTest::newRow("profile: two characters") << "profile" << "ab" << "" << profileShape;
        QTest::newRow("profile: Cyrillic") << "profile" << QStringLiteral("алиса") << "" << profileShape;
    }
    void dialogInput() {
        QFETCH(QString, form);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QString got;
        if (form == QLatin1String("login")) got = account::loginProblem(name, password);
        else if (form == QLatin1String("register")) got = account::registrationProblem(name, password);
        else got = account::profileProblem(name);
        QCOMPARE(got, message);
    }

    // The phrase is recognised with a reason following it, while an ordinary login failure and an
    // empty error do not count as a ban.
    void banPhrase() {
        QVERIFY(account::isDeviceBanError(QStringLiteral("Ваше устройство заблокировано: спам")));
        QVERIFY(!account::isDeviceBanError(QStringLiteral("Неверный логин или пароль")));
        QVERIFY(!account::isDeviceBanError(QString()));
    }

    // The scale is the larger of 290/width and 290/height, so the shorter side fills the frame and
    // the longer one sticks out. For 300x600 that is 290/300, giving 290x580 and dy = (290 - 580)
    // / 2 = -145. The 64x64 row shows that small pictures are enlarged.
    void coverAndCentre_data() {
        QTest::addColumn<QSizeF>("image");
        QTest::addColumn<QSizeF>("drawn");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::newRow("landscape 1000x500") << QSizeF(1000, 500) << QSizeF(580, 290) << -145.0 << 0.0;
        QTest::newRow("portrait 300x600") << QSizeF(300, 600) << QSizeF(290, 580) << 0.0 << -145.0;
        QTest::newRow("square") << QSizeF(64, 64) << QSizeF(290, 290) << 0.0 << 0.0;
    }
    void coverAndCentre() {
        QFETCH(QSizeF, image);
        QFETCH(QSizeF, drawn);
        QFETCH(double, dx);
        QFETCH(double, dy);
        // The comparisons of QSizeF and double tolerate rounding, which matters for factors such
        // as 290/300.
        QCOMPARE(avatar::coverSize(image), drawn);
        const avatar::Framing framing = avatar::centred(drawn);
        QCOMPARE(framing.dx, dx);
        QCOMPARE(framing.dy, dy);
        QCOMPARE(framing.scale, 1.0);
    }

    // The slider keeps the panned offset and sets the scale; a pinch moves the slider only past 0.02.
    void sliderAndGestures() {
        const QSizeF drawn = avatar::coverSize({1000, 500});
        // Centred at -145, then moved by 30, which gives -115.
        avatar::Framing framing = avatar::pannedBy(avatar::centred(drawn), drawn, {30, 0});
        QCOMPARE(framing.dx, -115.0);
        framing = avatar::withSliderZoom(framing, 2.0);
        QCOMPARE(framing, (avatar::Framing{-115.0, 0.0, 2.0}));
        // The slider's value is held between 1 and 4, so 9.0 becomes 4 and 0.2 becomes 1.
        QCOMPARE(avatar::withSliderZoom(framing, 9.0).scale, 4.0);
        QCOMPARE(avatar::withSliderZoom(framing, 0.2).scale, 1.0);

        // A difference of 0.015 is below the threshold and gives no new slider value; 0.5 is above
        // it and gives the framing's own scale.
        QVERIFY(!avatar::zoomFollowing({0, 0, 2.015}, 2.0).has_value());
        QCOMPARE(avatar::zoomFollowing({0, 0, 2.5}, 2.0), std::optional(2.5));

        // A pinch never leaves the zoom range, and keeps the point under the fingers in place.
        const avatar::Framing pinched = avatar::pinchedBy({-145, 0, 1}, drawn, 10.0, {145, 145});
        QCOMPARE(pinched.scale, 4.0);
        QCOMPARE(pinched.dx, 145 - (145 + 145) * 4.0);
        QCOMPARE(avatar::pinchedBy(pinched, drawn, 0.01, {0, 0}).scale, 1.0);

        // Panning stops at the margin around the picture.
        const avatar::Framing far = avatar::pannedBy(avatar::centred(drawn), drawn, {5000, -5000});
        QCOMPARE(far.dx, avatar::kPanMargin);
        QCOMPARE(far.dy, avatar::kFrameSide - (drawn.height() + avatar::kPanMargin));
    }

    // Twice the frame in pixels, the picture's middle square, transparent outside the rounded corners.
    void exportedFrame() {
        QImage source(1000, 500, QImage::Format_RGB32);
        source.fill(Qt::red);
        // Columns 250 to 749 are blue and the rest stay red. That is the square a centred frame
        // covers, so any red in the result would mean a shifted or wrongly scaled crop.
        for (int y = 0; y < 500; ++y)
            for (int x = 250; x < 750; ++x) source.setPixel(x, y, qRgb(0, 0, 255));
        const QSizeF drawn = avatar::coverSize(source.size());
        const QImage frame = avatar::renderFrame(source, avatar::centred(drawn));
        QCOMPARE(frame.size(), QSize(580, 580));
        QCOMPARE(qAlpha(frame.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(frame.pixel(579, 579)), 0);
        QCOMPARE(frame.pixelColor(290, 290), QColor(Qt::blue));
        // One output pixel is 500/580 of a source pixel, so x = 8 reads near column 257 and x =
        // 571 near column 742. Both lie just inside the blue part, and at half height the rounded
        // corners do not reach them.
        QCOMPARE(frame.pixelColor(8, 290), QColor(Qt::blue));     // the middle square only
        QCOMPARE(frame.pixelColor(571, 290), QColor(Qt::blue));

        QTemporaryDir dir;
        QString error;
        // The number becomes part of the file name, so a fixed one makes the name predictable.
        const std::optional<QString> path = avatar::writeFrame(frame, dir.path(), 1700000000123, &error);
        QVERIFY2(path.has_value(), qPrintable(error));
        QCOMPARE(QFileInfo(*path).fileName(), QStringLiteral("avatar_framed_1700000000123.png"));
        QImageReader reader(*path);
        QCOMPARE(reader.format(), QByteArray("png"));
        const QImage back = reader.read();
        QCOMPARE(back.size(), QSize(580, 580));
        // Without an alpha channel in the file, the transparent corners would be lost on saving.
        QVERIFY(back.hasAlphaChannel());

        // No picture: an empty, fully transparent frame; a null image cannot be encoded.
        const QImage empty = avatar::renderFrame(QImage(), {});
        QCOMPARE(qAlpha(empty.pixel(290, 290)), 0);
        // Failure is reported twice over: no path is returned, and the text goes to `error`.
        QVERIFY(!avatar::writeFrame(QImage(), dir.path(), 1, &error).has_value());
        QCOMPARE(error, QStringLiteral("Failed to encode image to PNG"));
    }
};

QTEST_MAIN(AccountRulesTest)
#include "tst_account_rules.moc"
