import QtQuick
import Sorvane

// The title bar's download-queue button: how many downloads run, and a bounce with a ripple when a
// download's flight lands on it. The flight aims at the item named "downloadQueueTarget".
ShellButtonBase {
    id: root
    objectName: "downloadQueueTarget"

    property int count: ShellServices.activeDownloadsCount
    readonly property bool active: count >= 1
    readonly property string label: active
        ? ShellLanguage.pick("Загрузка (" + count + ")", "Downloading (" + count + ")")
        : ShellLanguage.pick("Загрузки", "Downloads")
    tooltip: active
        ? ShellLanguage.pick("Очередь: загружается " + count, "Queue: downloading " + count)
        : ShellLanguage.pick("Очередь загрузок", "Download Queue")
    // The impact controller's value, 0..1 over 650 ms.
    property real impact: 1
    readonly property bool impactRunning: impactAnimation.running
    readonly property var ripple: ShellMetrics.impactRipple(impactRunning ? ShellMetrics.easeOutQuad(impact) : 0,
                                                            Math.max(width, height))
    readonly property color green: "#2ed970"

    implicitWidth: button.width
    implicitHeight: button.height
    pointerArea.anchors.fill: button
    focusRingTarget: button
    focusRingRadius: button.radius
    onClicked: NavigationService.showDownloadQueue()

    function onImpact() { impactAnimation.restart(); }

    NumberAnimation {
        id: impactAnimation
        target: root
        property: "impact"
        from: 0
        to: 1
        duration: 650
    }
    Connections {
        target: DownloadQueueNotifier
        function onImpact() { root.onImpact(); }
    }

    // The ripple, behind the button and unclipped.
    Item {
        anchors.centerIn: parent
        visible: root.ripple.painted
        z: -1
        Rectangle {
            anchors.centerIn: parent
            width: root.ripple.discRadius * 2
            height: width
            radius: width / 2
            color: root.green
            opacity: root.ripple.discOpacity
        }
        Rectangle {
            anchors.centerIn: parent
            width: root.ripple.radius * 2
            height: width
            radius: width / 2
            color: "transparent"
            border.color: root.green
            border.width: root.ripple.strokeWidth
            opacity: root.ripple.ringOpacity
        }
    }

    LazyGlow {
        anchors.fill: button
        shown: root.active
        glowRadius: 10
        spread: 0.1
        cornerRadius: button.radius + glowRadius
        color: Qt.rgba(0x2e / 255, 0xd9 / 255, 0x70 / 255, 0.45)
        scale: button.scale
    }

    Rectangle {
        id: button
        anchors.centerIn: parent
        height: 26
        width: row.implicitWidth + 20
        radius: 14
        scale: root.impactRunning ? ShellMetrics.impactScale(root.impact) : 1.0
        color: root.active ? Qt.rgba(0x2e / 255, 0xd9 / 255, 0x70 / 255, 0.22)
                           : Qt.rgba(1, 1, 1, root.hovered ? 0.14 : 0.07)
        border.width: root.active ? 1.5 : 1
        border.color: root.active ? Qt.rgba(0x2e / 255, 0xd9 / 255, 0x70 / 255, 0.70)
                                  : Qt.rgba(1, 1, 1, root.hovered ? 0.30 : 0.14)
        Behavior on color { ColorAnimation { duration: 200; easing.type: Easing.OutCubic } }
        Behavior on border.color { ColorAnimation { duration: 200; easing.type: Easing.OutCubic } }

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 5
            SvgIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 15
                height: 15
                source: root.active ? "qrc:/sorvane/icons/download_circle_fill.svg"
                                    : "qrc:/sorvane/icons/download_circle.svg"
                color: root.active ? root.green : Qt.rgba(1, 1, 1, 0.9)
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.label
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 11
                font.weight: root.active ? Font.ExtraBold : Font.DemiBold
                color: root.active ? root.green : Qt.rgba(1, 1, 1, 0.9)
            }
        }
    }
}
