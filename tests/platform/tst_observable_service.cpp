// The observable-service base: a property of a service names the base's changed() as its NOTIFY
// signal, and QML bindings to it follow that signal.
#include "core/appearance/ui_scale_service.h"
#include "core/platform/observable_service.h"

#include "temp_home.h"

#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace sorvane;

class TestObservableService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void notifySignalIsTheBaseSignal() {
        const QMetaObject& meta = UiScaleService::staticMetaObject;
        QVERIFY(meta.inherits(&ObservableService::staticMetaObject));
        // Declared once, in the base.
        QVERIFY(meta.indexOfSignal("changed()") >= 0);
        // Indexes below methodOffset() belong to base classes. indexOfSignal() looks in the most
        // derived class first, so a changed() redeclared in UiScaleService would be found at or
        // above the offset and fail here.
        QVERIFY(meta.indexOfSignal("changed()") < meta.methodOffset());
        for (const char* name : {"scale", "scalePercent"}) {
            const QMetaProperty property = meta.property(meta.indexOfProperty(name));
            // An unknown name gives index -1 and thus an invalid property; the name is printed to
            // tell which one failed.
            QVERIFY2(property.isValid(), name);
            QVERIFY2(property.hasNotifySignal(), name);
            QVERIFY2(property.notifySignal().isValid(), name);
            QCOMPARE(property.notifySignal().methodSignature(), QByteArray("changed()"));
            QCOMPARE(property.notifySignalIndex(), meta.indexOfSignal("changed()"));
        }
    }

    void qmlBindingFollowsTheBaseSignal() {
        test::TempHome home;
        UiScaleService& service = UiScaleService::instance();
        // The singleton may carry a scale from earlier use, and the first percent check below
        // needs the default of 100. The reference is used after this reset and the later one, so
        // both must keep the same object.
        UiScaleService::resetInstance();
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(import QtQuick
            QtObject {
                required property QtObject service
                readonly property real scale: service.scale
                readonly property int percent: service.scalePercent
            })",
                          QUrl(QStringLiteral("qrc:/ObservableBinding.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // A required property has to be set at creation, or the object is not created. Declared
        // after the engine, view is destroyed before it.
        std::unique_ptr<QObject> view(
            component.createWithInitialProperties({{"service", QVariant::fromValue<QObject*>(&service)}}));
        QVERIFY2(view, qPrintable(component.errorString()));
        QCOMPARE(view->property("percent").toInt(), 100);

        QSignalSpy spy(&service, &UiScaleService::changed);
        service.setUiScale(1.2);
        // One signal covers both properties: 1.2 must reach scale as it is and percent as 120.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(view->property("scale").toDouble(), 1.2);
        QCOMPARE(view->property("percent").toInt(), 120);
        // Emitted from outside the class, through the base.
        UiScaleService::resetInstance();
        QCOMPARE(view->property("percent").toInt(), 100);
    }
};

QTEST_MAIN(TestObservableService)
#include "tst_observable_service.moc"
