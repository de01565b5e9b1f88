import QtQuick
import QtQuick.Controls
import Sorvane

// A labelled slider: the label with its value badge, the slider, and an optional hint. Every
// movement reports the new value; the badge text follows the window's rule (SettingsRules).
Item {
    id: control
    property string label
    property real from: 0
    property real to: 1
    property real value: 0
    // null: the rule's own text.
    property var valueDisplay: null
    property string hint
    // 0: continuous.
    property real stepSize: 0
    property alias slider: slider
    readonly property string valueText: SettingsRules.sliderValueText(value, from, to, valueDisplay)
    signal moved(real value)

    width: parent ? parent.width : implicitWidth
    implicitHeight: 4 + top.height + 6 + slider.height + (hintText.visible ? 2 + hintText.implicitHeight : 0) + 4

    Item {
        id: top
        y: 4
        width: parent.width
        height: Math.max(labelText.implicitHeight, badge.height)
        Text {
            id: labelText
            anchors.left: parent.left
            anchors.right: badge.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: control.label
            color: Qt.rgba(1, 1, 1, 0.9)
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 13
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
        Rectangle {
            id: badge
            objectName: "sliderValueBadge"
            property alias text: badgeText.text
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: badgeText.implicitWidth + 14
            height: badgeText.implicitHeight + 6
            radius: 6
            color: Qt.rgba(ShellAppearance.accent.r, ShellAppearance.accent.g, ShellAppearance.accent.b, 0.15)
            border.width: 1
            border.color: Qt.rgba(ShellAppearance.accent.r, ShellAppearance.accent.g, ShellAppearance.accent.b, 0.3)
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: control.valueText
                color: ShellAppearance.accent
                font.family: "Adwaita Sans"
                font.pixelSize: 11
                font.weight: Font.Bold
            }
        }
    }
    Slider {
        id: slider
        objectName: control.objectName !== "" ? control.objectName + "Slider" : ""
        y: top.y + top.height + 6
        width: parent.width
        height: 22
        from: control.from
        to: control.to
        stepSize: control.stepSize
        snapMode: control.stepSize > 0 ? Slider.SnapAlways : Slider.NoSnap
        value: SettingsRules.sliderPosition(control.value, control.from, control.to)
        onMoved: control.moved(slider.value)
        background: Rectangle {
            x: slider.leftPadding
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: slider.availableWidth
            height: 4
            radius: 2
            color: Qt.rgba(1, 1, 1, 0.12)
            Rectangle {
                width: slider.visualPosition * parent.width
                height: parent.height
                radius: 2
                color: ShellAppearance.accent
            }
        }
        handle: Rectangle {
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: 14
            height: 14
            radius: 7
            color: ShellAppearance.accent
            Rectangle {
                anchors.centerIn: parent
                visible: slider.pressed || slider.hovered
                width: 26
                height: 26
                radius: 13
                color: Qt.rgba(ShellAppearance.accent.r, ShellAppearance.accent.g, ShellAppearance.accent.b, 0.2)
            }
        }
    }
    Text {
        id: hintText
        y: slider.y + slider.height + 2
        width: parent.width
        visible: control.hint !== ""
        text: control.hint
        color: Qt.rgba(1, 1, 1, 0.45)
        font.family: ShellAppearance.fontFamily
        font.pixelSize: 11
        wrapMode: Text.WordWrap
    }
}
