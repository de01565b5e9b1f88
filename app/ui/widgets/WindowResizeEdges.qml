import QtQuick
import Sorvane

// The frameless window's resize borders: a few pixels along each edge and corner hand the drag to
// the system's resize.
Item {
    id: edges

    property real thickness: 5
    property bool active: true
    anchors.fill: parent
    z: 1000

    component Edge: MouseArea {
        property int edgeMask
        visible: edges.active
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        onPressed: WindowControls.startResizing(edgeMask)
    }

    Edge { edgeMask: Qt.LeftEdge; cursorShape: Qt.SizeHorCursor
           x: 0; y: edges.thickness; width: edges.thickness; height: parent.height - 2 * edges.thickness }
    Edge { edgeMask: Qt.RightEdge; cursorShape: Qt.SizeHorCursor
           x: parent.width - edges.thickness; y: edges.thickness; width: edges.thickness; height: parent.height - 2 * edges.thickness }
    Edge { edgeMask: Qt.TopEdge; cursorShape: Qt.SizeVerCursor
           x: edges.thickness; y: 0; width: parent.width - 2 * edges.thickness; height: edges.thickness }
    Edge { edgeMask: Qt.BottomEdge; cursorShape: Qt.SizeVerCursor
           x: edges.thickness; y: parent.height - edges.thickness; width: parent.width - 2 * edges.thickness; height: edges.thickness }
    Edge { edgeMask: Qt.TopEdge | Qt.LeftEdge; cursorShape: Qt.SizeFDiagCursor
           x: 0; y: 0; width: edges.thickness * 2; height: edges.thickness * 2 }
    Edge { edgeMask: Qt.BottomEdge | Qt.RightEdge; cursorShape: Qt.SizeFDiagCursor
           x: parent.width - edges.thickness * 2; y: parent.height - edges.thickness * 2
           width: edges.thickness * 2; height: edges.thickness * 2 }
    Edge { edgeMask: Qt.TopEdge | Qt.RightEdge; cursorShape: Qt.SizeBDiagCursor
           x: parent.width - edges.thickness * 2; y: 0; width: edges.thickness * 2; height: edges.thickness * 2 }
    Edge { edgeMask: Qt.BottomEdge | Qt.LeftEdge; cursorShape: Qt.SizeBDiagCursor
           x: 0; y: parent.height - edges.thickness * 2; width: edges.thickness * 2; height: edges.thickness * 2 }
}
