import QtQuick
import Sorvane

// The community window's text buttons, in its accent colour.
ShellTextButton {
    property bool danger: false
    fill: danger ? "#e5484d" : "#2dd4bf"
    fontSize: 13
    minHeight: 34
}
