import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvane

// The My Wave banner's tune menu: the wave's mode and the taste reset. Its own file so that the menu's
// types load at its first opening, not with the home screen.
Menu {
    margins: 8  // stays inside the window, whatever the button's place
    // The banner it tunes: its controller, language and colour.
    property Item banner

    objectName: "waveTuneMenu"
    width: 300
    background: Rectangle { color: "#1c1c21"; radius: 12; border.width: 1; border.color: Qt.rgba(1, 1, 1, 0.08) }
    Repeater {
        model: [
            { value: "mode:balanced", icon: "shuffle", en: "Balance: familiar & new", ru: "Баланс: знакомое и новое" },
            { value: "mode:new", icon: "sparkles", en: "Discover new tracks", ru: "Больше нового" },
            { value: "mode:familiar", icon: "people", en: "More familiar favorites", ru: "Больше знакомого" }
        ]
        delegate: MenuItem {
            objectName: "tuneItem_" + modelData.value
            height: 48
            onTriggered: banner.controller.selectMenuItem(modelData.value)
            contentItem: RowLayout {
                spacing: 12
                SvgIcon {
                    Layout.preferredWidth: 18
                    Layout.preferredHeight: 18
                    source: "qrc:/sorvane/icons/browse/" + modelData.icon + ".svg"
                    color: Qt.rgba(1, 1, 1, 0.8)
                }
                Text {
                    Layout.fillWidth: true
                    text: banner.english ? modelData.en : modelData.ru
                    color: "white"
                    font.pixelSize: 14
                    font.family: ShellAppearance.fontFamily
                    elide: Text.ElideRight
                }
                SvgIcon {
                    objectName: "tuneCheck"
                    visible: banner.controller !== null && "mode:" + banner.controller.waveMode === modelData.value
                    Layout.preferredWidth: 18
                    Layout.preferredHeight: 18
                    source: "qrc:/sorvane/icons/browse/check.svg"
                    color: banner.green
                }
            }
            background: Rectangle { color: parent.highlighted ? Qt.rgba(1, 1, 1, 0.06) : "transparent" }
        }
    }
    MenuSeparator {
        contentItem: Rectangle { implicitHeight: 1; color: Qt.rgba(1, 1, 1, 0.1) }
    }
    MenuItem {
        objectName: "tuneItem_action:reset"
        height: 48
        onTriggered: banner.controller.selectMenuItem("action:reset")
        contentItem: RowLayout {
            spacing: 12
            SvgIcon {
                Layout.preferredWidth: 18
                Layout.preferredHeight: 18
                source: "qrc:/sorvane/icons/browse/restart.svg"
                color: "#FF9500"
            }
            Text {
                Layout.fillWidth: true
                text: banner.english ? "Reset recommendation taste" : "Сбросить вкус (очистить чужое)"
                color: "#FF9500"
                font.pixelSize: 14
                font.family: ShellAppearance.fontFamily
                elide: Text.ElideRight
            }
        }
        background: Rectangle { color: parent.highlighted ? Qt.rgba(1, 1, 1, 0.06) : "transparent" }
    }
}
