import QtQuick
import Sorvane

// A glyph of the settings window: a name under its icon folder, or a full address.
SvgIcon {
    property string name: ""
    property real size: 16
    width: size
    height: size
    color: "white"
    source: name === "" ? "" : (name.indexOf(":") >= 0 ? name : "qrc:/sorvane/icons/settings/" + name + ".svg")
}
