// The busy spinner drawn without the Controls: its ring on the same pixels as the Fusion busy
// indicator's, and the spinner placing it where the indicator places its own.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

#include <memory>

// The module's types register as its library loads. Nothing else of the library is called here, so the
// registration is named: an optimised link (--as-needed) would otherwise drop the library.
void qml_register_types_Sorvane();

class BusySpinnerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QQuickItem> m_root;

    QImage render(QQuickView& view, const QByteArray& qml) {
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.resize(120, 60);
        QQmlComponent component(view.engine());
        component.setData(qml, QUrl(QStringLiteral("qrc:/tests/Spinner.qml")));
        m_root.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!m_root) {
            qWarning() << component.errorString();
            return {};
        }
        m_root->setSize(QSizeF(120, 60));
        m_root->setParentItem(view.contentItem());
        view.show();
        if (!QTest::qWaitForWindowExposed(&view)) return {};
        return view.grabWindow().convertToFormat(QImage::Format_ARGB32);
    }

private Q_SLOTS:
    void initTestCase() {
        [[maybe_unused]] void (*volatile keep)() = &qml_register_types_Sorvane;
    }
    void cleanup() { m_root.reset(); }
    // Side by side, still (the turning is the spinner's, not the ring's): every pixel equal.
    void ringDrawsTheIndicatorsPixels_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("background");
        QTest::newRow("page spinner, dark") << 28 << QStringLiteral("#0b0b0c");
        QTest::newRow("page spinner, white") << 28 << QStringLiteral("#ffffff");
        QTest::newRow("button spinner, white") << 6 << QStringLiteral("#ffffff");
        QTest::newRow("odd size, white") << 19 << QStringLiteral("#ffffff");
    }
    void ringDrawsTheIndicatorsPixels() {
        QFETCH(int, size);
        QFETCH(QString, background);
        QQuickView view;
        const QByteArray qml = QStringLiteral(
            "import QtQuick\nimport QtQuick.Controls.Fusion.impl\nimport Sorvane\n"
            "Rectangle { color: '%1'\n"
            "  BusyIndicatorImpl { x: 2; y: 2; width: %2; height: %2; running: true; color: ring.color }\n"
            "  BusyRing { id: ring; x: 62; y: 2; width: %2; height: %2; running: true }\n"
            "}\n").arg(background).arg(size).toUtf8();
        const QImage image = render(view, qml);
        QVERIFY(!image.isNull());
        int inked = 0;
        for (int y = 0; y < size + 4; ++y) {
            for (int x = 0; x < size + 4; ++x) {
                QCOMPARE(image.pixel(60 + x, y), image.pixel(x, y));
                if (image.pixel(x, y) != image.pixel(0, 0)) ++inked;
            }
        }
        QVERIFY(inked > size);  // both drew a ring
    }

    // The ring sits in the spinner as the indicator's content sits in it, at its default size and at
    // the size a button gives it; stopped, the spinner draws nothing.
    void spinnerPlacesItsRingAsTheIndicator() {
        QQuickView view;
        const QByteArray qml =
            "import QtQuick\nimport QtQuick.Controls\nimport Sorvane\n"
            "Item {\n"
            "  property alias spinner: spinner\n"
            "  BusyIndicator { objectName: 'indicator'; running: true }\n"
            "  BusyIndicator { objectName: 'smallIndicator'; width: 18; height: 18; running: true }\n"
            "  BusySpinner { id: spinner; objectName: 'spinner' }\n"
            "  BusySpinner { objectName: 'smallSpinner'; width: 18; height: 18 }\n"
            "}\n";
        QVERIFY(!render(view, qml).isNull());
        QQuickItem* root = m_root.get();
        for (const auto& [indicatorName, spinnerName] : {std::pair{"indicator", "spinner"}, {"smallIndicator", "smallSpinner"}}) {
            auto* indicator = root->findChild<QQuickItem*>(QString::fromLatin1(indicatorName));
            auto* spinner = root->findChild<QQuickItem*>(QString::fromLatin1(spinnerName));
            QVERIFY(indicator && spinner);
            QCOMPARE(spinner->size(), indicator->size());
            auto* content = indicator->property("contentItem").value<QQuickItem*>();
            QQuickItem* ring = spinner->childItems().value(0);
            QVERIFY(content && ring);
            QCOMPARE(QRectF(ring->position(), ring->size()), QRectF(content->position(), content->size()));
        }
        auto* spinner = root->findChild<QQuickItem*>(QStringLiteral("spinner"));
        QQuickItem* ring = spinner->childItems().value(0);
        QVERIFY(ring->property("running").toBool());
        spinner->setProperty("running", false);
        QVERIFY(!ring->property("running").toBool());
    }
};

QTEST_MAIN(BusySpinnerTest)
#include "tst_busy_spinner.moc"
