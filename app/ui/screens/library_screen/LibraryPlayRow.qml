import QtQuick
import QtQuick.Layouts
import Sorvane

// "Play all", "Shuffle" and the count at the right end, over a track list model.
RowLayout {
    id: row

    property var model: null
    property string summary
    default property alias trailing: extra.data

    readonly property color fill: ShellAppearance.theme.effectiveButtonColor
    readonly property color onFill: (0.299 * fill.r + 0.587 * fill.g + 0.114 * fill.b) > 0.5 ? "black" : "white"

    spacing: 8
    Rectangle {
        objectName: "playAllButton"
        Layout.preferredWidth: playRow.implicitWidth + 28
        Layout.preferredHeight: 36
        radius: 18
        color: row.fill
        Row {
            id: playRow
            anchors.centerIn: parent
            spacing: 6
            SvgIcon { anchors.verticalCenter: parent.verticalCenter; width: 16; height: 16; source: "qrc:/sorvane/icons/play.svg"; color: row.onFill }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: ShellLanguage.pick("Слушать всё", "Play all")
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: row.onFill
            }
        }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: if (row.model) row.model.playAll() }
    }
    Rectangle {
        objectName: "shuffleButton"
        Layout.preferredWidth: shuffleRow.implicitWidth + 28
        Layout.preferredHeight: 36
        radius: 18
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.2)
        Row {
            id: shuffleRow
            anchors.centerIn: parent
            spacing: 6
            SvgIcon { anchors.verticalCenter: parent.verticalCenter; width: 15; height: 15; source: "qrc:/sorvane/icons/library/shuffle.svg"; color: "white" }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: ShellLanguage.pick("Перемешать", "Shuffle")
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 13
                color: "white"
            }
        }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: if (row.model) row.model.shuffleAll() }
    }
    Item { Layout.fillWidth: true }
    Text {
        objectName: "libraryCountText"
        text: row.summary
        font.family: ShellAppearance.monoFontFamily
        font.pixelSize: 12
        color: Qt.rgba(1, 1, 1, 0.55)
        elide: Text.ElideLeft
        Layout.maximumWidth: row.width * 0.45
    }
    Row { id: extra }
}
