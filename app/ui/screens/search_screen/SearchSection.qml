import QtQuick
import QtQuick.Controls
import Sorvane

// One result section of the search screen: its header and a horizontal row of cards.
Column {
    id: section

    property string icon
    property string title
    property real rowHeight: 200
    property real spacing: 18
    property alias model: list.model
    property alias delegate: list.delegate
    readonly property alias list: list

    width: parent ? parent.width : 0
    bottomPadding: 32

    Row {
        spacing: 8
        SvgIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            source: "qrc:/sorvane/icons/" + section.icon + ".svg"
            color: "white"
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: section.title
            font.pixelSize: 18
            font.weight: Font.Bold
            font.letterSpacing: -0.3
            font.family: ShellAppearance.fontFamily
            color: "white"
        }
    }
    Item { width: 1; height: 14 }
    MouseWheelHorizontalScroll {
        width: section.width
        height: section.rowHeight
        controller: list
        ListView {
            id: list
            anchors.fill: parent
            orientation: ListView.Horizontal
            spacing: section.spacing
            boundsBehavior: Flickable.DragAndOvershootBounds
            clip: true
            // Cards just outside the row are made ahead for scrolling, but only once the frame
            // that shows a new answer's visible cards is on screen.
            readonly property int aheadBuffer: 400
            cacheBuffer: aheadBuffer
            // A new search clears the row and its answer fills it again: the cards let go are kept
            // and rebound instead of built afresh, in the frame that shows the answer.
            reuseItems: true
            // The cards are laid out as the answer arrives, not in the polish of the next frame:
            // the work then overlaps the wait for that frame instead of delaying it.
            Connections {
                target: list.model
                function onCountChanged() {
                    list.cacheBuffer = 0;
                    list.forceLayout();
                    aheadAfterFrame.enabled = true;
                }
            }
            Connections {
                id: aheadAfterFrame
                enabled: false
                target: list.Window.window
                function onFrameSwapped() {
                    aheadAfterFrame.enabled = false;
                    // Made here at once (as shown items, then kept as the look-ahead), not left to
                    // the look-ahead's asynchronous build: a row emptied while that build is under
                    // way (the field cleared just after an answer) made the view cancel it by a
                    // row the model no longer had.
                    list.displayMarginBeginning = list.aheadBuffer;
                    list.displayMarginEnd = list.aheadBuffer;
                    list.cacheBuffer = list.aheadBuffer;
                    list.displayMarginBeginning = 0;
                    list.displayMarginEnd = 0;
                }
            }
            ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AsNeeded; active: list.moving }
        }
    }
}
