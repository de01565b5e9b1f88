import QtQuick
import Sorvane

// The window's own title bar: product mark and version, the section title over the drag area, the
// download-queue button and the window buttons.
GlassPanel {
    id: bar

    property int currentIndex: 0
    property bool isAlwaysOnTop: false
    property bool isMaximized: false

    color: "#080809"
    glassColor: "transparent"
    blur: 30
    height: 38

    readonly property var section: {
        switch (currentIndex) {
        case 0: return { ru: "Главная", en: "Home", icon: "home", size: 14 };
        case 1: return { ru: "Поиск", en: "Search", icon: "search", size: 14 };
        case 2: return { ru: "Медиатека", en: "Library", icon: "library", size: 14 };
        default: return { ru: "Плеер", en: "Player", icon: "play", size: 13 };
        }
    }

    function checkWindowStatus() {
        try {
            const onTop = WindowControls.isAlwaysOnTop();
            const maximized = WindowControls.isMaximized();
            isAlwaysOnTop = onTop;
            isMaximized = maximized;
        } catch (e) {
        }
    }
    function toggleAlwaysOnTop() {
        const next = !isAlwaysOnTop;
        WindowControls.setAlwaysOnTop(next);
        isAlwaysOnTop = next;
    }
    function minimize() { WindowControls.minimize(); }
    function toggleMaximize() {
        const maximized = WindowControls.isMaximized();
        if (maximized) WindowControls.restore(); else WindowControls.maximize();
        isMaximized = !maximized;
    }
    function close() {
        try { WindowControls.hide(); } catch (e) {}
        WindowControls.close();
    }

    Component.onCompleted: checkWindowStatus()

    // Left: the product mark and the version.
    Row {
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        SvgIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            source: "qrc:/sorvane/icons/sorv_ti.svg"
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "vpre-release beta 0.1"
            color: Qt.rgba(1, 1, 1, 0.38)
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 10
            font.weight: Font.Medium
        }
    }

    // Middle: the section, over the whole bar; dragging anywhere but the buttons moves the window.
    Item {
        id: dragArea
        objectName: "titleBarDragArea"
        anchors.fill: parent

        DragHandler {
            target: null
            onActiveChanged: if (active) WindowControls.startDragging()
        }
        TapHandler {
            onDoubleTapped: WindowControls.toggleMaximize()
        }

        Row {
            anchors.centerIn: parent
            width: Math.min(implicitWidth, Math.max(0, parent.width - 460))
            spacing: 6
            clip: true
            SvgIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: bar.section.size
                height: bar.section.size
                source: "qrc:/sorvane/icons/" + bar.section.icon + ".svg"
                color: "#a3a3a8"
            }
            Text {
                objectName: "titleBarTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: ShellLanguage.pick(bar.section.ru, bar.section.en)
                color: Qt.rgba(1, 1, 1, 0.75)
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 12
                font.weight: Font.Medium
                elide: Text.ElideRight
            }
        }
    }

    // Right: downloads and the window buttons.
    Row {
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0

        DownloadQueueButton {
            anchors.verticalCenter: parent.verticalCenter
        }
        Item { width: 8; height: 1 }
        WindowControlButton {
            objectName: "keepOnTopButton"
            anchors.verticalCenter: parent.verticalCenter
            icon: bar.isAlwaysOnTop ? "qrc:/sorvane/icons/pin_fill.svg" : "qrc:/sorvane/icons/pin.svg"
            iconSize: 13
            tooltip: bar.isAlwaysOnTop ? ShellLanguage.pick("Открепить", "Unpin")
                                       : ShellLanguage.pick("Поверх всех окон", "Keep on top")
            onTapped: bar.toggleAlwaysOnTop()
        }
        Item { width: 4; height: 1 }
        WindowControlButton {
            anchors.verticalCenter: parent.verticalCenter
            icon: "qrc:/sorvane/icons/minus.svg"
            iconSize: 13
            tooltip: ShellLanguage.pick("Свернуть", "Minimize")
            onTapped: bar.minimize()
        }
        WindowControlButton {
            objectName: "maximizeButton"
            anchors.verticalCenter: parent.verticalCenter
            icon: bar.isMaximized ? "qrc:/sorvane/icons/squares.svg" : "qrc:/sorvane/icons/square.svg"
            iconSize: 12
            tooltip: bar.isMaximized ? ShellLanguage.pick("Восстановить", "Restore")
                                     : ShellLanguage.pick("Развернуть", "Maximize")
            onTapped: bar.toggleMaximize()
        }
        WindowControlButton {
            anchors.verticalCenter: parent.verticalCenter
            icon: "qrc:/sorvane/icons/close.svg"
            iconSize: 12
            isClose: true
            tooltip: ShellLanguage.pick("Закрыть", "Close")
            onTapped: bar.close()
        }
    }
}
