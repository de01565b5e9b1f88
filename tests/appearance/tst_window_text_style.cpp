// The window's text scale and heavy headings over real text items: those there at the start, those a
// view makes later, and those whose view gives them a new size.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

#include <memory>

namespace {
QFont fontOf(QObject* root, const char* name) {
    QObject* text = root->findChild<QObject*>(QLatin1String(name));
    return text ? text->property("font").value<QFont>() : QFont();
}
}  // namespace

// The module's types register as its library loads; nothing else of the library is called here, so
// the registration is named: an optimised link (--as-needed) would otherwise drop the library.
void qml_register_types_Sorvane();

class TestWindowTextStyle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        [[maybe_unused]] void (*volatile keep)() = &qml_register_types_Sorvane;
    }
    void scalesEveryTextAndFollowsViews() {
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(view.engine());
        component.setData(R"(
import QtQuick
import Sorvane
Item {
    id: root
    width: 400; height: 300
    property real factor: 1
    property bool bold: false
    property bool compact: false
    property bool later: false
    property string headings: ""
    property string body: ""
    WindowTextStyle { id: style; root: root; scale: root.factor; boldHeadings: root.bold
                      headingFamily: root.headings; bodyFamily: root.body; keepFamily: "Mono Face" }
    Text { objectName: "time"; text: "1:42"; font.pixelSize: 11; font.family: "Mono Face" }
    Text { objectName: "body"; text: "body"; font.pixelSize: root.compact ? 10 : 14 }
    Text { objectName: "title"; text: "title"; font.pixelSize: 24; font.weight: Font.DemiBold }
    TextInput { objectName: "input"; text: "x"; font.pixelSize: 12 }
    Loader {
        active: root.later
        sourceComponent: Column { Text { objectName: "late"; text: "late"; font.pixelSize: 16 } }
    }
}
)", QUrl(QStringLiteral("qrc:/text_style_test.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QCOMPARE(fontOf(root.get(), "body").pixelSize(), 14);

        root->setProperty("factor", 1.25);
        QCOMPARE(fontOf(root.get(), "body").pixelSize(), 18);  // 17.5 rounds up
        QCOMPARE(fontOf(root.get(), "title").pixelSize(), 30);
        QCOMPARE(fontOf(root.get(), "input").pixelSize(), 15);
        // The measured text grows with it.
        QVERIFY(root->findChild<QQuickItem*>(QStringLiteral("body"))->implicitHeight() > 14 * 1.2);

        // A view made later, and a new size from a view's own binding.
        root->setProperty("later", true);
        QTRY_COMPARE(fontOf(root.get(), "late").pixelSize(), 20);
        root->setProperty("compact", true);
        QCOMPARE(fontOf(root.get(), "body").pixelSize(), 13);  // 12.5 rounds up

        // Heavy headings only on the large sizes; off again gives their own weights back.
        root->setProperty("bold", true);
        QCOMPARE(fontOf(root.get(), "title").weight(), 800);
        QCOMPARE(fontOf(root.get(), "body").weight(), static_cast<int>(QFont::Normal));
        root->setProperty("factor", 1.0);
        root->setProperty("bold", false);
        QCOMPARE(fontOf(root.get(), "title").weight(), static_cast<int>(QFont::DemiBold));
        QCOMPARE(fontOf(root.get(), "title").pixelSize(), 24);
        QCOMPARE(fontOf(root.get(), "body").pixelSize(), 10);
        QCOMPARE(fontOf(root.get(), "late").pixelSize(), 16);

        // A custom font for the headings alone, then for the rest alone; the monospace text keeps its own.
        const QString bodyFamily = fontOf(root.get(), "body").family();
        root->setProperty("headings", QStringLiteral("Heading Face"));
        QCOMPARE(fontOf(root.get(), "title").family(), QStringLiteral("Heading Face"));
        QCOMPARE(fontOf(root.get(), "body").family(), bodyFamily);
        root->setProperty("headings", QString());
        root->setProperty("body", QStringLiteral("Body Face"));
        QCOMPARE(fontOf(root.get(), "body").family(), QStringLiteral("Body Face"));
        QCOMPARE(fontOf(root.get(), "title").family(), bodyFamily);
        QCOMPARE(fontOf(root.get(), "time").family(), QStringLiteral("Mono Face"));
        root->setProperty("body", QString());
        QCOMPARE(fontOf(root.get(), "body").family(), bodyFamily);
    }
};

QTEST_MAIN(TestWindowTextStyle)
#include "tst_window_text_style.moc"
