import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvane

// The amber banner over the player bar while the room waits for members still loading the track.
Item {
    id: overlay
    objectName: "jamStatusOverlay"
    JamRoomStatus { id: status }
    readonly property bool shown: status.bannerVisible
    implicitHeight: shown ? banner.height + 12 : 0
    height: implicitHeight
    visible: shown

    Rectangle {
        id: banner
        objectName: "jamStatusBanner"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 6
        width: Math.min(parent.width - 24, content.implicitWidth + 28)
        height: 38
        radius: 19
        color: "#f59e0b"
        layer.enabled: false
        Rectangle {
            // A soft shadow under the banner.
            z: -1
            anchors.fill: parent
            anchors.topMargin: 3
            anchors.margins: -2
            radius: parent.radius + 2
            color: Qt.rgba(0, 0, 0, 0.25)
        }
        RowLayout {
            id: content
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 6
            spacing: 8
            AccountSpinner {
                visible: overlay.shown
                size: 15
                color: "#451a03"
            }
            Text {
                objectName: "jamStatusText"
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                text: status.bannerText
                elide: Text.ElideRight
                color: "#451a03"
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            ShellTextButton {
                objectName: "jamResumeButton"
                visible: status.canResume
                minHeight: 26
                radius: 13
                horizontalPadding: 10
                fontSize: 12
                fill: "#451a03"
                text: "Продолжить"
                onClicked: status.resume()
            }
        }
    }
}
