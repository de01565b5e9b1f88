import QtQuick
import QtQuick.Controls
import Sorvane

// Every playlist the library knows with a switch that shows or hides it on the playlists tab.
Popup {
    id: dialog
    objectName: "hiddenPlaylistsDialog"

    property var controller: null
    readonly property var rows: controller ? controller.hiddenRows : []

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(528, parent ? parent.width - 32 : 528)
    modal: true
    dim: true
    padding: 22
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.6) }
    background: Rectangle {
        color: "#18181D"
        radius: 18
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
    }
    contentItem: Column {
        spacing: 16
        Row {
            spacing: 10
            SvgIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                source: "qrc:/sorvane/icons/library/eye.svg"
                color: "#2ED970"
            }
            Text {
                objectName: "hiddenDialogTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: "Видимость плейлистов (" + dialog.rows.length + ")"
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 18
                font.weight: Font.Bold
                color: "white"
            }
        }
        Item {
            width: parent.width
            height: Math.min(400, dialog.parent ? dialog.parent.height - 200 : 400)
            Text {
                visible: dialog.rows.length === 0
                anchors.centerIn: parent
                text: "Плейлисты не найдены"
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 14
                color: Qt.rgba(1, 1, 1, 0.54)
            }
            ListView {
                anchors.fill: parent
                clip: true
                model: dialog.rows
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                delegate: Item {
                    id: row
                    objectName: "hiddenRow"
                    required property var modelData
                    required property int index
                    readonly property bool shown: !modelData.hidden
                    width: ListView.view.width
                    height: 56
                    Rectangle {
                        visible: row.index > 0
                        width: parent.width
                        height: 1
                        color: Qt.rgba(1, 1, 1, 0.06)
                    }
                    NetworkImageView {
                        id: thumb
                        x: 2
                        anchors.verticalCenter: parent.verticalCenter
                        width: 38
                        height: 38
                        radius: 8
                        source: row.modelData.coverUrl || ""
                        placeholder: albumIcon
                        errorFallback: albumIcon
                    }
                    Component {
                        id: albumIcon
                        Rectangle {
                            radius: 8
                            color: "#24242a"
                            SvgIcon { anchors.centerIn: parent; width: 18; height: 18; source: "qrc:/sorvane/icons/album.svg"; color: Qt.rgba(1, 1, 1, 0.4) }
                        }
                    }
                    Column {
                        anchors.left: thumb.right
                        anchors.leftMargin: 12
                        anchors.right: toggle.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Text {
                            width: parent.width
                            text: row.modelData.title
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.family: ShellAppearance.fontFamily
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            color: Qt.rgba(1, 1, 1, row.shown ? 1 : 0.38)
                        }
                        Text {
                            width: parent.width
                            text: row.modelData.subtitle
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.family: ShellAppearance.fontFamily
                            font.pixelSize: 12
                            color: Qt.rgba(1, 1, 1, row.shown ? 0.54 : 0.24)
                        }
                    }
                    Switch {
                        id: toggle
                        objectName: "hiddenSwitch"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        checked: row.shown
                        onToggled: dialog.controller.toggleHidden(row.modelData.key)
                        indicator: Rectangle {
                            implicitWidth: 40
                            implicitHeight: 22
                            x: toggle.leftPadding
                            y: parent.height / 2 - height / 2
                            radius: 11
                            color: toggle.checked ? "#2ED970" : Qt.rgba(1, 1, 1, 0.14)
                            Rectangle {
                                x: toggle.checked ? parent.width - width - 3 : 3
                                anchors.verticalCenter: parent.verticalCenter
                                width: 16
                                height: 16
                                radius: 8
                                color: "white"
                                Behavior on x { NumberAnimation { duration: 120 } }
                            }
                        }
                    }
                }
            }
        }
        Row {
            anchors.right: parent.right
            spacing: 10
            LibraryPill {
                objectName: "showAllPlaylists"
                visible: dialog.controller !== null && dialog.controller.hiddenCount > 0
                label: "Показать все"
                onTapped: dialog.controller.unhideAll()
            }
            Rectangle {
                objectName: "hiddenDone"
                width: doneText.implicitWidth + 32
                height: 34
                radius: 10
                color: "#2ED970"
                Text {
                    id: doneText
                    anchors.centerIn: parent
                    text: "Готово"
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 13
                    font.weight: Font.Bold
                    color: "black"
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: dialog.close()
                }
            }
        }
    }
}
