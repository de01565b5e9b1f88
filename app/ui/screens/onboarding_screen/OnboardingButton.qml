import QtQuick
import Sorvane

// The setup's buttons: filled with the effective button colour, outlined, or a bare text button.
Item {
    id: button

    property string text: ""
    property string leadingIcon: ""
    property string trailingIcon: ""
    // "filled", "outlined" or "text"
    property string kind: "filled"
    property color fill: "white"
    property color fillText: "black"
    property string fontFamily: ""
    property real fontSize: 13
    property int fontWeight: Font.Bold
    property real horizontalPadding: 18
    property real radius: 12
    property bool busy: false
    property real minHeight: 42
    signal clicked()

    readonly property color contentColor: kind === "filled" ? fillText
                                         : kind === "outlined" ? "white" : Qt.rgba(1, 1, 1, 0.72)

    implicitWidth: row.implicitWidth + 2 * horizontalPadding
    implicitHeight: kind === "text" ? Math.max(32, row.implicitHeight + 12) : minHeight

    Rectangle {
        anchors.fill: parent
        radius: button.radius
        color: button.kind === "filled" ? button.fill
               : mouse.containsMouse ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
        border.width: button.kind === "outlined" ? 1 : 0
        border.color: Qt.rgba(1, 1, 1, mouse.containsMouse ? 0.34 : 0.2)
        opacity: button.kind === "filled" && mouse.containsMouse ? 0.9 : 1
        Behavior on color { ColorAnimation { duration: 150 } }
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
        opacity: button.busy ? 0.55 : 1
        OnboardingIcon {
            visible: button.leadingIcon !== ""
            name: button.leadingIcon
            size: 16
            color: button.contentColor
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: button.text
            color: button.contentColor
            font.family: button.fontFamily
            font.pixelSize: button.fontSize
            font.weight: button.fontWeight
            anchors.verticalCenter: parent.verticalCenter
        }
        OnboardingIcon {
            visible: button.trailingIcon !== ""
            name: button.trailingIcon
            size: 16
            color: button.contentColor
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
