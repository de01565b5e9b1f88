import QtQuick
import QtQuick.Controls
import Sorvane

// The lyrics of the playing track: a list that follows playback, sweeps line-synced lines and moves
// word-timed ones on their springs. Compact in the mini-lyrics cards, full in the lyrics panel.
Item {
    id: root
    objectName: "lyricsView"

    property bool compact: false
    readonly property alias controller: ctl
    readonly property real listHeight: height > 0 ? height : 400
    readonly property real layoutScale: ctl.layoutScale(width, height)
    readonly property real lineSize: ctl.lineFontSize * layoutScale * ctl.textScale

    clip: true

    LyricsPanelController {
        id: ctl
        compact: root.compact
        onScrollRequested: (index, animate) => Qt.callLater(root.scrollTo, index, animate)
    }

    function scrollTo(index, animate) {
        if (!list.visible || index < 0 || index >= ctl.lineCount) return;
        const maxY = Math.max(0, list.contentHeight + list.topMargin + list.bottomMargin - list.height) - list.topMargin;
        const row = list.itemAtIndex(index);
        let target;
        if (row) {
            target = row.y - list.height * ctl.followFraction();
            target = Math.max(-list.topMargin, Math.min(target, maxY));
        } else {
            const est = ctl.estimatedOffset(index, list.height, maxY + list.topMargin);
            if (est < 0) return;
            target = est - list.topMargin;
        }
        scrollAnim.stop();
        if (animate) {
            scrollAnim.from = list.contentY;
            scrollAnim.to = target;
            scrollAnim.start();
        } else {
            list.contentY = target;
        }
    }
    NumberAnimation { id: scrollAnim; target: list; property: "contentY"; duration: 320; easing.type: Easing.OutCubic }

    // ---- loading: four still bars
    Column {
        objectName: "lyricsLoading"
        visible: ctl.state === LyricsPanelController.Loading
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: ctl.sideInset
        Repeater {
            model: [[0.85, 0.05], [0.65, 0.08], [0.90, 0.11], [0.50, 0.14]]
            Item {
                width: root.width
                height: ctl.placeholderBarHeight + 16
                Rectangle {
                    y: 8
                    width: root.width * modelData[0]
                    height: ctl.placeholderBarHeight
                    radius: 8
                    color: Qt.rgba(1, 1, 1, modelData[1])
                }
            }
        }
    }

    // ---- no lyrics
    Column {
        objectName: "lyricsEmpty"
        visible: ctl.state === LyricsPanelController.Empty
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: root.compact ? 8 : 12
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: root.compact ? 42 : 56
            height: width
            radius: width / 2
            color: Qt.rgba(1, 1, 1, 0.08)
            SvgIcon {
                anchors.centerIn: parent
                width: parent.width * 0.5
                height: width
                source: "qrc:/sorvane/icons/now_playing/lyrics.svg"
                color: Qt.rgba(1, 1, 1, 0.7)
            }
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            objectName: "lyricsEmptyTitle"
            readonly property bool networkFailed: !!ctl.lyricsService && ctl.lyricsService.networkFailed === true
            text: networkFailed ? ShellLanguage.pick("Не удалось загрузить текст", "Could not load lyrics")
                                : ShellLanguage.pick("Анимированный текст недоступен", "Animated Lyrics Unavailable")
            font.family: ctl.interfaceFontFamily
            font.pixelSize: Math.round(root.compact ? 13 : 16.5)
            font.weight: Font.DemiBold
            color: "white"
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            objectName: "lyricsEmptyDetail"
            text: !!ctl.lyricsService && ctl.lyricsService.networkFailed === true
                  ? ShellLanguage.pick("Сервисы текстов не ответили. Проверьте подключение к интернету и нажмите «Искать заново».",
                                       "The lyrics services did not answer. Check your internet connection and press Search again.")
                  : ShellLanguage.pick("Для этого трека пока нет синхронизированных строк Spicy Lyrics",
                                       "No synced Spicy Lyrics available for this track yet")
            font.family: ctl.interfaceFontFamily
            font.pixelSize: Math.round(root.compact ? 11 : 12.5)
            color: Qt.rgba(1, 1, 1, 0.6)
        }
        Flow {
            visible: !root.compact
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, implicitWidth0)
            readonly property real implicitWidth0: loadButton.width + searchButton.width + spacing
            spacing: 10
            LyricsPillButton {
                id: loadButton
                objectName: "lyricsLoadFile"
                icon: "qrc:/sorvane/icons/folder.svg"
                text: ShellLanguage.pick("Загрузить .lrc / .txt", "Load .lrc / .txt")
                onClicked: ctl.importFromFile()
            }
            LyricsPillButton {
                id: searchButton
                objectName: "lyricsSearchAgain"
                icon: "qrc:/sorvane/icons/refresh.svg"
                text: ShellLanguage.pick("Искать заново", "Search again")
                onClicked: ctl.searchAgain()
            }
        }
    }

    // ---- the lines
    ListView {
        id: list
        objectName: "lyricsList"
        anchors.fill: parent
        visible: ctl.state === LyricsPanelController.Lines
        model: visible ? ctl.lineCount : 0
        topMargin: ctl.verticalInset(root.height)
        bottomMargin: topMargin
        leftMargin: ctl.sideInset
        rightMargin: ctl.sideInset
        boundsBehavior: Flickable.DragAndOvershootBounds
        reuseItems: false
        cacheBuffer: 400
        // The inset follows the height; the list keeps its place against it.
        onTopMarginChanged: {
            if (ctl.activeIndex >= 0) Qt.callLater(root.scrollTo, ctl.activeIndex, false);
            else contentY = -topMargin;
        }
        onContentYChanged: if (dragging) ctl.userDragged()
        onDraggingChanged: if (dragging) ctl.userDragged()

        delegate: Item {
            id: row
            required property int index
            readonly property bool isActive: ctl.activeIndex >= -1 && ctl.isActive(index)
            readonly property bool rightSide: ctl.splitDualVocals && ctl.isRightAligned(index)
            readonly property bool backing: ctl.isBacking(index)
            readonly property string translationText: ctl.translation(index)
            width: list.width - list.leftMargin - list.rightMargin
            height: content.height + (root.compact ? 6 : 12)
            opacity: ctl.activeIndex >= -1 ? ctl.rowOpacity(index) : 1
            Behavior on opacity { NumberAnimation { duration: 240; easing.type: Easing.OutCubic } }
            scale: isActive ? ctl.activeScale : 1
            transformOrigin: rightSide ? Item.Right : Item.Left
            Behavior on scale { NumberAnimation { duration: 240; easing.type: Easing.OutCubic } }

            Column {
                id: content
                y: root.compact ? 3 : 6
                width: parent.width
                spacing: 3
                KaraokeLineItem {
                    objectName: "karaokeLine"
                    panel: ctl
                    index: row.index
                    width: parent.width
                    height: implicitHeight
                    fontFamily: ctl.lyricsFontFamily
                    fontSize: root.lineSize * (row.backing ? 0.82 : 1)
                    rightAligned: row.rightSide
                    // The text style eases from one look to the other as the line starts or stops sounding.
                    styleMix: active ? 1 : 0
                    Behavior on styleMix { NumberAnimation { duration: 240; easing.type: Easing.OutCubic } }
                    Behavior on fontSize { NumberAnimation { duration: 240; easing.type: Easing.OutCubic } }
                }
                Text {
                    visible: row.translationText.length > 0
                    width: parent.width
                    horizontalAlignment: row.rightSide ? Text.AlignRight : Text.AlignLeft
                    wrapMode: Text.WordWrap
                    text: row.translationText
                    font.family: ctl.interfaceFontFamily
                    font.pixelSize: Math.round(ctl.translationFontSize * root.layoutScale * ctl.lyricsScale)
                    lineHeight: 1.25
                    color: Qt.rgba(1, 1, 1, row.isActive ? 0.7 : 0.5)
                }
            }
            MouseArea {
                anchors.fill: parent
                enabled: ctl.synced
                cursorShape: ctl.synced ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: ctl.tapLine(row.index)
            }
        }
    }

    // Untimed lyrics are marked in the full panel.
    Rectangle {
        objectName: "staticLyricsBadge"
        visible: ctl.showsStaticBadge && ctl.state === LyricsPanelController.Lines && !ctl.synced
        x: 20
        y: 12
        height: 26
        width: badgeRow.width + 20
        radius: 13
        color: Qt.rgba(0, 0, 0, 0.45)
        border.color: Qt.rgba(1, 1, 1, 0.14)
        Row {
            id: badgeRow
            anchors.centerIn: parent
            spacing: 6
            SvgIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 13
                height: 13
                source: "qrc:/sorvane/icons/now_playing/lyrics.svg"
                color: Qt.rgba(1, 1, 1, 0.8)
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: ShellLanguage.pick("Статический текст", "Static lyrics")
                font.family: ctl.interfaceFontFamily
                font.pixelSize: Math.round(11.5)
                color: Qt.rgba(1, 1, 1, 0.85)
            }
        }
    }

    // The lyrics settings.
    ShellIconButton {
        objectName: "lyricsSettingsButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 14
        size: 32
        iconSize: 16
        icon: "settings"
        iconColor: "white"
        fillColor: Qt.rgba(0, 0, 0, 0.5)
        hoverFill: Qt.rgba(0, 0, 0, 0.62)
        pressedFill: Qt.rgba(0, 0, 0, 0.72)
        borderWidth: 1
        borderColor: Qt.rgba(1, 1, 1, 0.3)
        opacity: 0.4
        onClicked: NavigationService.showLyricsSettings()
    }
}
