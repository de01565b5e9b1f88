import QtQuick
import Sorvane

// One glyph of the setup's icon set, tinted with one colour.
SvgIcon {
    property string name: ""
    property real size: 18
    width: size
    height: size
    color: "white"
    source: name === "" ? "" : "qrc:/sorvane/icons/onboarding/" + name + ".svg"
}
