import QtQuick
import Sorvane

// The tooltip of the item it is declared in, built at the first time it is to show: a screen holds
// dozens of controls with tooltips, and each cost a popup, its text, background and transitions before
// the first frame. Its type loads then too (named here, the tooltip and the controls' types would load
// with every file that declares one). Kept once built so it can fade out.
Loader {
    id: lazy
    property bool shown: false
    property int delay: 0
    property string text

    readonly property Item owner: parent
    active: shown || item !== null
    source: active ? ShellMetrics.viewUrl("LazyToolTipView") : ""
}
