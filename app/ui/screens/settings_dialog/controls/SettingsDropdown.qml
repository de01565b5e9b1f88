import QtQuick
import QtQuick.Controls
import Sorvane

// A drop-down: an optional label over a field showing the current entry, and a menu of the entries
// under it. Entries are maps of "value", "title" and optionally "subtitle" and "icon" (a settings
// glyph); with nothing current the field shows `placeholder`. It keeps no value of its own: a
// choice reports the entry's value. Entries in the menu are named "<entryPrefix><value>".
Column {
    id: dd
    property string label
    property var entries: []
    property var current
    property string placeholder
    property string entryPrefix: objectName !== "" ? objectName + "_" : ""
    readonly property var currentEntry: {
        for (let i = 0; i < entries.length; ++i)
            if (entries[i].value === current) return entries[i];
        return null;
    }
    readonly property bool open: menu.opened
    signal chosen(var value)

    width: parent ? parent.width : 300
    spacing: 6
    opacity: enabled ? 1 : 0.5
    // A menu left open must not come back with the window or the page that hid it.
    onVisibleChanged: if (!visible) menu.close()

    Text {
        visible: dd.label !== ""
        text: dd.label
        color: Qt.rgba(1, 1, 1, 0.7)
        font.family: ShellAppearance.fontFamily
        font.pixelSize: 12
    }

    component EntryView: Row {
        id: view
        property var entry
        property color tint: "white"
        spacing: 10
        SettingsIcon {
            visible: !!view.entry && !!view.entry.icon
            anchors.verticalCenter: parent.verticalCenter
            name: view.entry && view.entry.icon ? view.entry.icon : ""
            size: 18
            color: view.tint
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: view.width - (view.entry && view.entry.icon ? 28 : 0)
            spacing: 2
            Text {
                width: parent.width
                elide: Text.ElideRight
                text: view.entry ? view.entry.title : ""
                color: view.tint
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
            Text {
                width: parent.width
                visible: !!view.entry && !!view.entry.subtitle
                elide: Text.ElideRight
                text: view.entry && view.entry.subtitle ? view.entry.subtitle : ""
                color: Qt.rgba(1, 1, 1, 0.45)
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 11
            }
        }
    }

    Rectangle {
        id: field
        objectName: dd.objectName !== "" ? dd.objectName + "Field" : ""
        width: parent.width
        height: Math.max(44, shown.implicitHeight + 16)
        radius: 10
        color: fieldMouse.containsMouse && dd.enabled ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(1, 1, 1, 0.05)
        border.width: menu.opened ? 1.5 : 1
        border.color: menu.opened ? ShellAppearance.accent : Qt.rgba(1, 1, 1, 0.1)
        EntryView {
            id: shown
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 48
            entry: dd.currentEntry
            visible: !!dd.currentEntry
        }
        Text {
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            visible: !dd.currentEntry
            text: dd.placeholder
            color: Qt.rgba(1, 1, 1, 0.38)
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 13
        }
        SettingsIcon {
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron_right"
            size: 14
            rotation: menu.opened ? -90 : 90
            opacity: 0.6
        }
        MouseArea {
            id: fieldMouse
            anchors.fill: parent
            hoverEnabled: true
            enabled: dd.enabled
            cursorShape: Qt.PointingHandCursor
            onClicked: menu.opened ? menu.close() : menu.open()
        }

        Popup {
            id: menu
            y: field.height + 4
            width: field.width
            padding: 4
            height: Math.min(list.contentHeight + 8, 360)
            background: Rectangle {
                radius: 10
                color: "#202026"
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.1)
            }
            ListView {
                id: list
                anchors.fill: parent
                clip: true
                model: dd.entries
                boundsBehavior: Flickable.StopAtBounds
                delegate: Rectangle {
                    id: row
                    required property var modelData
                    objectName: dd.entryPrefix + row.modelData.value
                    width: ListView.view.width
                    height: Math.max(40, rowView.implicitHeight + 14)
                    radius: 8
                    color: row.modelData.value === dd.current ? Qt.rgba(1, 1, 1, 0.1)
                                                             : (rowMouse.containsMouse ? Qt.rgba(1, 1, 1, 0.06) : "transparent")
                    EntryView {
                        id: rowView
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 20
                        entry: row.modelData
                    }
                    MouseArea {
                        id: rowMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            menu.close();
                            dd.chosen(row.modelData.value);
                        }
                    }
                }
            }
        }
    }
}
