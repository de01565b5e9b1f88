import QtQuick
import Sorvane

// Hosts one page of the main screen by its view name (an entry of the view table, ui/shell/view_table.h).
// A name without a view is reported by the lookup, and the page shows only its frame: the section title.
Item {
    id: page

    property string viewName
    property string titleRu
    property string titleEn
    // Given to the view when it declares a property of that name.
    property var inputs: ({})
    // Fills the frame while the view is absent.
    property color frameColor: "transparent"
    // A page that waits off stage is built the first time it is wanted and kept from then on (an
    // unbuilt view holds no memory; its state starts where a built one would).
    property bool wanted: true
    property bool built: false
    onWantedChanged: if (wanted) built = true
    Component.onCompleted: if (wanted) built = true
    readonly property Item view: loader.item
    readonly property bool available: url.toString() !== ""
    readonly property url url: ShellMetrics.viewUrl(viewName)

    function pushInputs() {
        if (!loader.item) return;
        for (const key in inputs) {
            if (key in loader.item) loader.item[key] = inputs[key];
        }
    }
    onInputsChanged: pushInputs()

    Rectangle {
        anchors.fill: parent
        visible: !page.available
        color: page.frameColor
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: page.available && (page.built || page.wanted)
        source: page.url
        onLoaded: page.pushInputs()
    }

    // Built only for an absent or failed view: a text measures its font as it is made, hidden or not.
    Loader {
        active: !page.available || loader.status === Loader.Error
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.leftMargin: 28
        anchors.topMargin: 22
        sourceComponent: Text {
            text: ShellLanguage.pick(page.titleRu, page.titleEn)
            color: "#ededf2"
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 26
            font.weight: Font.Bold
            font.letterSpacing: -0.4
        }
    }
}
