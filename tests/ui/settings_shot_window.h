#pragma once

#include <QColor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTextStream>
#include <QUrl>

// What the settings window's screenshot programs share: the main screen with the settings window over it.
namespace sorvane::test {

struct SettingsShotWindow {
    QQuickView view;
    QObject* window = nullptr;

    // False (with the reason in `log`) when the scene cannot be built.
    bool build(QTextStream& log) {
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.setColor(QColor(0x0b, 0x0b, 0x0d));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        auto* component = new QQmlComponent(view.engine(), &view);
        component->setData("import QtQuick\nimport Sorvane\n"
                           "Item { MainScreen { id: screen; anchors.fill: parent }\n"
                           "  SettingsWindow { objectName: 'shotWindow'; backdrop: screen } }",
                           QUrl(QStringLiteral("qrc:/shots/Settings.qml")));
        auto* root = qobject_cast<QQuickItem*>(component->create());
        if (!root) {
            log << component->errorString() << "\n";
            return false;
        }
        view.setContent(QUrl(), component, root);
        window = root->findChild<QObject*>(QStringLiteral("shotWindow"));
        if (!window) log << "no settings window\n";
        return window != nullptr;
    }
    QQuickItem* dialog() const { return window->property("dialog").value<QQuickItem*>(); }
};

}  // namespace sorvane::test
