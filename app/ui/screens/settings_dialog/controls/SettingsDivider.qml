import QtQuick

// The thin line between the rows of a page.
Rectangle {
    width: parent ? parent.width : 0
    height: 1
    color: Qt.rgba(1, 1, 1, 0.06)
}
