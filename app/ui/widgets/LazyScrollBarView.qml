import QtQuick
import QtQuick.Controls
import Sorvane

// A Flickable's "as needed" vertical scroll bar, made under the Flickable once its content first
// overflows (the bar shows nothing before): named in the page, the Controls modules and the bar's
// style would load with it, before its first frame. It attaches itself to its parent.
ScrollBar {
    id: bar
    policy: ScrollBar.AsNeeded
    Component.onCompleted: if (parent) parent.ScrollBar.vertical = bar
}
