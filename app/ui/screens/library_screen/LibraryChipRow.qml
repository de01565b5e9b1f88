import QtQuick
import Sorvane

// A horizontally scrolling row of source chips followed by the sort button.
Flickable {
    id: row
    objectName: "libraryChipRow"

    property var chips: []
    property var sortOptions: []
    property string sort
    signal chipTapped(int source)
    signal sortSelected(string id)

    height: 34
    contentWidth: content.width
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    interactive: contentWidth > width
    clip: true

    Row {
        id: content
        spacing: 8
        anchors.verticalCenter: parent.verticalCenter
        Repeater {
            model: row.chips
            LibraryChip {
                required property var modelData
                label: modelData.label
                source: modelData.source
                selected: modelData.selected
                onTapped: row.chipTapped(modelData.source)
            }
        }
        LibrarySortButton {
            options: row.sortOptions
            current: row.sort
            onSelected: (id) => row.sortSelected(id)
        }
    }
}
