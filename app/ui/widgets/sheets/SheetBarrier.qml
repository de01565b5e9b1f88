import QtQuick
import QtQuick.Controls
import Sorvane

// The dimming barrier under a sheet: it covers the window below the sheet while the sheet shows and
// fades with it. The sheet is modal, so a press on the barrier reaches the sheet's close policy.
Rectangle {
    id: barrier
    required property Popup sheet
    property string label

    parent: sheet.parent
    anchors.fill: parent
    z: sheet.z - 0.5
    visible: sheet.visible
    opacity: sheet.opacity
    Accessible.role: Accessible.Button
    Accessible.name: label
}
