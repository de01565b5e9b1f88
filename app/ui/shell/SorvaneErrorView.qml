import QtQuick
import Sorvane

// Stands in for a view that failed to build. The message has the Russian form only.
Item {
    id: errorView
    property string errorText: ""

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, column.implicitWidth + 32)
        height: column.implicitHeight + 32
        color: "#FF18181C"
        border.color: Qt.rgba(1, 1, 1, 0.12)
        radius: 12

        Column {
            id: column
            anchors.centerIn: parent
            spacing: 8

            // Warning triangle.
            Canvas {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 28; height: 28
                onPaint: {
                    const ctx = getContext("2d");
                    ctx.reset();
                    ctx.fillStyle = "orange";
                    ctx.beginPath();
                    ctx.moveTo(14, 2); ctx.lineTo(27, 25); ctx.lineTo(1, 25); ctx.closePath();
                    ctx.fill();
                    ctx.fillStyle = "#18181C";
                    ctx.fillRect(12.75, 9, 2.5, 9);
                    ctx.fillRect(12.75, 20, 2.5, 2.5);
                }
            }
            Text {
                width: Math.min(implicitWidth, errorView.width - 64)
                text: SorvaneAppState.failedViewMessage(errorView.errorText)
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 12
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }
    }
}
