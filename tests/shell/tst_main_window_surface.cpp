// The main window's surface draws in paint order on the real X server through OpenGL, as the program
// draws: an opaque item above translucent ones (a menu or a popup over the glass of the bar) covers
// them, however the renderer batches it.
#include "ui/shell/main_window_surface.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

class TestMainWindowSurface : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opaqueAboveTranslucentCovers_data() {
        QTest::addColumn<QString>("below");
        QTest::newRow("translucent fill") << QStringLiteral("Rectangle { anchors.fill: parent; color: '#99202028' }");
        QTest::newRow("fill under an opacity") << QStringLiteral("Rectangle { anchors.fill: parent; color: '#202028'; opacity: 0.6 }");
        QTest::newRow("text") << QStringLiteral("Text { anchors.centerIn: parent; text: '██████'; font.pixelSize: 60; color: 'white' }");
    }
    void opaqueAboveTranslucentCovers() {
        QFETCH(QString, below);
        if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("needs the X server");
        QQuickView view;
        sorvane::useMainWindowSurface(view);
        view.resize(300, 200);
        view.setColor(QColor(0x0b, 0x0b, 0x0e));
        QQmlComponent component(view.engine());
        component.setData(QStringLiteral(R"(
import QtQuick
Item {
    width: 300; height: 200
    %1
    Rectangle { x: 100; y: 50; width: 100; height: 100; color: '#2a6a30' }
}
)").arg(below).toUtf8(), QUrl(QStringLiteral("qrc:/tests/SurfaceOrder.qml")));
        auto* root = qobject_cast<QQuickItem*>(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        view.setContent(QUrl(), nullptr, root);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage shot = view.grabWindow();
        QVERIFY(!shot.isNull());
        QCOMPARE(QColor(shot.pixel(150, 100)), QColor(0x2a, 0x6a, 0x30));
        QCOMPARE(QColor(shot.pixel(110, 60)), QColor(0x2a, 0x6a, 0x30));
    }
};

QTEST_MAIN(TestMainWindowSurface)
#include "tst_main_window_surface.moc"
