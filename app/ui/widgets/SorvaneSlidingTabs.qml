import QtQuick
import Sorvane

// The application's tab bar: text tabs in a horizontally scrolling row, with a white underline that
// stretches to the selected tab. The owner keeps the selection and sets selectedIndex after changed().
Flickable {
    id: tabs

    property int selectedIndex: 0
    property var items: []
    property real indicatorHeight: 2.5
    signal changed(int index)

    readonly property alias indicator: indicatorState
    readonly property int count: items ? items.length : 0
    property int _measuredCount: -1

    // A Flickable has no size of its own: a holder that sizes to the bar reads the row's.
    implicitWidth: stack.width
    implicitHeight: stack.height
    height: implicitHeight
    contentWidth: stack.width
    contentHeight: stack.height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    interactive: contentWidth > width
    clip: true

    SlidingTabsIndicator { id: indicatorState }

    function tabAt(i) { return repeater.itemAt(i); }

    function measure(animate) {
        if (selectedIndex < 0 || selectedIndex >= repeater.count) return;
        // Widths change with the selected tab's weight: lay the tabs out before reading them.
        for (let i = 0; i < repeater.count; ++i) {
            const t = repeater.itemAt(i);
            if (t) t.settle();
        }
        row.forceLayout();
        const tab = repeater.itemAt(selectedIndex);
        if (!tab || tab.width <= 0) return;
        const p = tab.mapToItem(stack, 0, 0);
        indicatorState.measure(p.x, tab.width, animate);
    }
    function scheduleMeasure(animate) {
        Qt.callLater(animate ? tabs.measureAnimated : tabs.measureStill);
    }
    // A label changed width: a running slide heads for the new place, a resting indicator jumps.
    function scheduleRetarget() { Qt.callLater(tabs.retarget); }
    function retarget() {
        if (_selectionPending) return;  // the new selection's own measurement follows
        if (!indicatorState.running) { measure(false); return; }
        if (selectedIndex < 0 || selectedIndex >= repeater.count) return;
        const tab = repeater.itemAt(selectedIndex);
        if (!tab) return;
        const p = tab.mapToItem(stack, 0, 0);
        indicatorState.retarget(p.x, tab.width);
    }
    function measureAnimated() {
        _selectionPending = false;
        measure(true);
    }
    function measureStill() { measure(false); }

    property bool _selectionPending: false
    onSelectedIndexChanged: {
        _selectionPending = true;
        scheduleMeasure(true);
    }
    onItemsChanged: scheduleMeasure(false)
    Component.onCompleted: scheduleMeasure(false)

    Item {
        id: stack
        width: row.width
        height: row.height

        Rectangle {
            anchors.bottom: parent.bottom
            width: row.width
            height: 1
            color: Qt.rgba(1, 1, 1, 0.08)
        }

        Row {
            id: row
            onWidthChanged: tabs.scheduleRetarget()
            Repeater {
                id: repeater
                model: tabs.items
                delegate: ShellButtonBase {
                    id: tab
                    required property var modelData
                    required property int index
                    readonly property bool selected: index === tabs.selectedIndex
                    readonly property string countText: modelData.count !== undefined && modelData.count !== null
                                                        ? String(modelData.count) : ""
                    objectName: "tab" + index
                    function settle() { content.forceLayout(); }
                    width: content.implicitWidth + 28
                    height: content.implicitHeight + 20
                    focusRingRadius: 8
                    onClicked: if (tab.index !== tabs.selectedIndex) tabs.changed(tab.index)

                    Row {
                        id: content
                        anchors.centerIn: parent
                        spacing: 0
                        Loader {
                            id: iconLoader
                            anchors.verticalCenter: parent.verticalCenter
                            active: tab.modelData.icon ? true : false
                            sourceComponent: tab.modelData.icon ? tab.modelData.icon : null
                        }
                        Item { width: iconLoader.active ? 7 : 0; height: 1 }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: tab.modelData.label !== undefined ? tab.modelData.label : String(tab.modelData)
                            font.family: ShellAppearance.fontFamily
                            font.pixelSize: 13
                            font.letterSpacing: -0.1
                            font.weight: tab.selected ? Font.Bold : Font.Medium
                            color: tab.selected ? "#ffffff" : tab.hovered ? Qt.rgba(1, 1, 1, 0.88) : Qt.rgba(1, 1, 1, 0.52)
                            Behavior on color { ColorAnimation { duration: 180 } }
                        }
                        Item { width: tab.countText !== "" ? 6 : 0; height: 1 }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: tab.countText !== ""
                            text: "(" + tab.countText + ")"
                            font.family: ShellAppearance.fontFamily
                            font.pixelSize: 12
                            font.weight: tab.selected ? Font.DemiBold : Font.Normal
                            color: tab.selected ? Qt.rgba(1, 1, 1, 0.85) : tab.hovered ? Qt.rgba(1, 1, 1, 0.60) : Qt.rgba(1, 1, 1, 0.32)
                            Behavior on color { ColorAnimation { duration: 180 } }
                        }
                    }
                    onWidthChanged: if (tab.selected) tabs.scheduleRetarget()
                }
            }
        }

        LazyGlow {
            anchors.fill: underline
            anchors.topMargin: -0.5
            anchors.bottomMargin: 0.5
            shown: underline.visible
            glowRadius: 6
            spread: 0
            cornerRadius: underline.radius + glowRadius
            color: Qt.rgba(1, 1, 1, 0.45)
        }
        Rectangle {
            id: underline
            objectName: "tabIndicator"
            visible: indicatorState.measured && indicatorState.width > 0
            anchors.bottom: parent.bottom
            x: indicatorState.left
            width: indicatorState.width
            height: tabs.indicatorHeight
            radius: height / 2
            color: "#ffffff"
        }
    }
}
