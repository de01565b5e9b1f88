import QtQuick
import Sorvane

// Draws the download flights over the screen: each one a glowing artwork bubble on a curved path
// from the pressed download button to the title bar's download-queue button, which bounces when
// it lands. Ignores the pointer.
Item {
    id: layer
    objectName: "downloadFlightLayer"
    anchors.fill: parent
    enabled: false
    readonly property int flying: flights.count
    // Off-screen copies of the screen (theme previews) draw no flights.
    property bool active: true

    ListModel { id: flights }
    property int _serial: 0

    Connections {
        target: DownloadFlight
        enabled: layer.active
        function onFlightRequested(start, end, artworkUrl) {
            if (!layer._flightView) layer._flightView = flightType.load();
            if (!layer._flightView) return;
            const local0 = layer.mapFromItem(null, start.x, start.y);
            const local1 = layer.mapFromItem(null, end.x, end.y);
            flights.append({ serial: ++layer._serial, sx: local0.x, sy: local0.y, ex: local1.x, ey: local1.y,
                             artwork: artworkUrl });
        }
    }

    // The flight's type loads with the first flight: its glows and burst gradient are effects whose
    // types would otherwise load with the main screen, before its first frame.
    LazyComponent {
        id: flightType
        viewName: "DownloadFlightView"
    }
    property Component _flightView: null
    function finishFlight(serial) {
        for (let i = 0; i < flights.count; ++i) {
            if (flights.get(i).serial === serial) { flights.remove(i); break; }
        }
    }

    Repeater {
        model: flights
        delegate: layer._flightView
    }
}
