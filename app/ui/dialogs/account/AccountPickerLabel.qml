import QtQuick
import QtQuick.Controls
import Sorvane

// A favourite field's label with the small "pick from list" button that offers entries to fill it with.
// The button is left out while there is nothing to offer.
Item {
    id: row

    property string text
    property string tip
    property var entries: []
    signal picked(string text)

    implicitHeight: 20
    AccountLabel {
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        bottomPadding: 0
        text: row.text
    }
    Rectangle {
        id: pickButton
        objectName: "pickFromList"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        visible: row.entries.length > 0
        width: pickText.implicitWidth + 34
        height: 24
        radius: 12
        color: pickMouse.containsMouse ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(1, 1, 1, 0.06)
        SvgIcon {
            id: pickIcon
            anchors.left: parent.left
            anchors.leftMargin: 9
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            source: "qrc:/sorvane/icons/account/list.svg"
            color: Qt.rgba(1, 1, 1, 0.7)
        }
        Text {
            id: pickText
            anchors.left: pickIcon.right
            anchors.leftMargin: 5
            anchors.verticalCenter: parent.verticalCenter
            text: ShellLanguage.pick("Выбрать из списка", "Pick from list")
            color: Qt.rgba(1, 1, 1, 0.75)
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 11
        }
        MouseArea {
            id: pickMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: menu.open()
        }
        ShellToolTip {
            visible: pickMouse.containsMouse && !menu.visible
            delay: 400
            text: row.tip
        }
        Popup {
            id: menu
            objectName: "pickMenu"
            margins: 12
            y: pickButton.height + 4
            x: pickButton.width - width
            width: 300
            height: Math.min(list.contentHeight + 12, 320)
            padding: 6
            background: Rectangle {
                radius: 12
                color: "#1a1a20"
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.10)
            }
            contentItem: ListView {
                id: list
                clip: true
                model: row.entries
                delegate: Rectangle {
                    required property var modelData
                    width: ListView.view.width
                    height: 34
                    radius: 8
                    color: entryMouse.containsMouse ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
                    Text {
                        anchors.fill: parent
                        anchors.leftMargin: 10
                        anchors.rightMargin: 10
                        verticalAlignment: Text.AlignVCenter
                        text: modelData.label
                        elide: Text.ElideRight
                        color: "#ededf2"
                        font.family: ShellAppearance.fontFamily
                        font.pixelSize: 13
                    }
                    MouseArea {
                        id: entryMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: { row.picked(modelData.text); menu.close(); }
                    }
                }
            }
        }
    }
}
