import QtQuick
import Sorvane

// The appearance step's live preview: a small mock player that follows the chosen theme and font.
// It plays nothing; its state lives in the setup's controller so that it survives step changes.
Item {
    id: root
    property var setup
    readonly property var ctl: setup.controller
    readonly property var p: ctl.preview
    readonly property var track: p.track
    readonly property color accent: ctl.accent
    readonly property string family: setup.fontFamily
    readonly property var modes: ctl.lyricsModes(setup.isEn)
    readonly property var mode: modes[p.lyricsMode]
    function alpha(c, a) { return ShellAppearance.colorWithAlpha(c, a); }

    implicitHeight: p.hidden ? placeholder.height : card.height
    height: implicitHeight

    component IconButton: ShellIconButton {
        property string tip: ""
        property bool tinted: false
        size: 28
        width: 28
        height: 28
        radius: 8
        iconSize: 14
        iconFolder: "qrc:/sorvane/icons/onboarding/"
        iconColor: tinted ? root.accent : Qt.rgba(1, 1, 1, 0.8)
        fillColor: tinted ? root.alpha(root.accent, 0.2) : Qt.rgba(1, 1, 1, 0.05)
        hoverFill: tinted ? fillColor : Qt.rgba(1, 1, 1, 0.1)
        pressedFill: tinted ? fillColor : Qt.rgba(1, 1, 1, 0.14)
        tooltip: tip
    }

    // A badge too long for its room ends in an ellipsis instead of being cut mid-word.
    component Badge: Rectangle {
        property alias text: badgeText.text
        property real maximumWidth: Infinity
        readonly property bool elided: badgeText.truncated
        signal clicked()
        width: Math.min(badgeText.implicitWidth + 12, maximumWidth)
        height: 18
        radius: 6
        color: Qt.rgba(1, 1, 1, 0.06)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.14)
        Text {
            id: badgeText
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 12)
            elide: Text.ElideRight
            color: "white"; font.pixelSize: 9; font.bold: true
        }
    }

    // ---- hidden: a placeholder that offers the preview back (not moved by the drag offset)
    Rectangle {
        id: placeholder
        objectName: "previewPlaceholder"
        visible: root.p.hidden
        width: parent.width
        height: phColumn.implicitHeight + 40
        radius: 18
        color: "#0C0C10"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.1)
        Column {
            id: phColumn
            width: parent.width - 40
            anchors.centerIn: parent
            spacing: 10
            OnboardingIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "playlist"; size: 28; color: Qt.rgba(1, 1, 1, 0.5) }
            Text {
                width: parent.width; horizontalAlignment: Text.AlignHCenter
                text: ShellLanguage.pick("Превью плеера скрыто", "Player preview is hidden")
                color: "white"; font.family: root.family; font.pixelSize: 13; font.bold: true
            }
            Text {
                width: parent.width; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.WordWrap
                text: ShellLanguage.pick("Нажмите кнопку ниже, чтобы вернуть интерактивное превью плеера.",
                              "Click below to restore the live interactive player preview.")
                color: Qt.rgba(1, 1, 1, 0.5); font.family: root.family; font.pixelSize: 11
            }
            OnboardingButton {
                anchors.horizontalCenter: parent.horizontalCenter
                kind: "outlined"
                text: ShellLanguage.pick("Восстановить превью плеера", "Restore Player Preview")
                fontFamily: root.family
                fontSize: 12
                minHeight: 34
                onClicked: root.p.restore()
            }
        }
    }

    // ---- the card, shifted by the drag offset without moving anything around it
    Item {
        id: card
        objectName: "previewCard"
        visible: !root.p.hidden
        width: parent.width
        height: cardColumn.implicitHeight + 28
        transform: Translate { x: root.p.offset.x; y: root.p.offset.y }

        LazyGlow {
            anchors.fill: cardBox
            glowRadius: 18
            spread: 0.1
            cornerRadius: cardBox.radius + glowRadius
            color: Qt.rgba(0, 0, 0, 0.6)
        }
        Rectangle {
            id: cardBox
            anchors.fill: parent
            radius: 20
            color: "#0B0B0E"
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.08)
        }

        Column {
            id: cardColumn
            x: 14; y: 14
            width: parent.width - 28
            spacing: 12

            // header
            Item {
                width: parent.width
                height: 28
                Row {
                    id: handle
                    objectName: "dragHandle"
                    spacing: 6
                    anchors.verticalCenter: parent.verticalCenter
                    OnboardingIcon { name: "grip"; size: 14; color: Qt.rgba(1, 1, 1, 0.45); anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        text: ShellLanguage.pick("ПЕРЕТАЩИТЕ", "DRAG PREVIEW")
                        color: Qt.rgba(1, 1, 1, 0.45)
                        font.family: root.family; font.pixelSize: 10; font.bold: true; font.letterSpacing: 0.8
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                MouseArea {
                    id: dragArea
                    anchors.fill: handle
                    anchors.margins: -6
                    cursorShape: Qt.SizeAllCursor
                    preventStealing: true
                    property point last
                    onPressed: mouse => last = mapToItem(null, mouse.x, mouse.y)
                    onPositionChanged: mouse => {
                        const now = mapToItem(null, mouse.x, mouse.y);
                        root.p.dragBy(now.x - last.x, now.y - last.y);
                        last = now;
                    }
                }
                IconButton {
                    visible: root.p.offset.x !== 0 || root.p.offset.y !== 0
                    objectName: "resetPosition"
                    anchors.left: handle.right
                    anchors.leftMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "restart"
                    width: 22; height: 22
                    tip: ShellLanguage.pick("Вернуть на место", "Reset position")
                    onClicked: root.p.resetOffset()
                }
                Row {
                    anchors.right: parent.right
                    spacing: 6
                    IconButton {
                        objectName: "collapseToggle"
                        icon: root.p.collapsed ? "chevron_down" : "minus"
                        tinted: root.p.collapsed
                        tip: root.p.collapsed ? ShellLanguage.pick("Развернуть плеер", "Expand Player")
                                              : ShellLanguage.pick("Скрыть / Свернуть плеер", "Collapse Player")
                        onClicked: root.p.toggleCollapsed()
                    }
                    IconButton {
                        objectName: "lyricsToggle"
                        icon: root.p.lyricsOpen ? "shrink" : "expand"
                        tinted: root.p.lyricsOpen
                        tip: root.p.lyricsOpen ? ShellLanguage.pick("Свернуть текст песни", "Close Lyrics View")
                                               : ShellLanguage.pick("Расширить: Текст песни и караоке", "Open Lyrics & Karaoke View")
                        onClicked: root.p.toggleLyricsOpen()
                    }
                    IconButton {
                        objectName: "closePreview"
                        icon: "close"
                        tip: ShellLanguage.pick("Закрыть превью", "Close Preview")
                        onClicked: root.p.hide()
                    }
                }
            }

            // player panel
            Rectangle {
                id: panel
                width: parent.width
                height: panelColumn.implicitHeight + 28
                Behavior on height { NumberAnimation { duration: 240; easing.type: Easing.OutCubic } }
                clip: true
                radius: 16
                color: root.ctl.themeMode === "oled" ? "#000000" : root.ctl.themeMode === "cyber_obsidian" ? "#0E1015" : "#14121E"
                border.width: 1.2
                border.color: root.alpha(root.accent, 0.3)

                Rectangle {
                    z: -1
                    anchors.fill: parent
                    anchors.margins: -3
                    radius: parent.radius + 3
                    color: "transparent"
                    border.width: 3
                    border.color: root.alpha(root.accent, 0.12)
                }

                Column {
                    id: panelColumn
                    x: 14; y: 14
                    width: parent.width - 28
                    spacing: 12

                    // track row
                    Item {
                        width: parent.width
                        height: 52
                        Rectangle {
                            id: disc
                            width: 48; height: 48; radius: 24
                            anchors.verticalCenter: parent.verticalCenter
                            gradient: Gradient {
                                GradientStop { position: 0; color: "#2A2A32" }
                                GradientStop { position: 1; color: "#0A0A0D" }
                            }
                            border.width: 2
                            border.color: root.p.playing ? root.alpha(root.accent, 0.6) : Qt.rgba(1, 1, 1, 0.24)
                            Rectangle {
                                width: 18; height: 18; radius: 9
                                anchors.centerIn: parent
                                color: root.accent
                                OnboardingIcon {
                                    anchors.centerIn: parent
                                    name: root.p.playing ? "note" : "pause"
                                    size: 10
                                    color: ShellAppearance.luminance(root.accent) > 0.5 ? "black" : "white"
                                }
                            }
                        }
                        Column {
                            anchors.left: disc.right; anchors.leftMargin: 12
                            anchors.right: collapsedPlay.visible ? collapsedPlay.left : parent.right
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            clip: true
                            Text {
                                objectName: "previewTitle"
                                width: parent.width
                                text: root.track.title
                                color: "white"; font.family: root.family; font.pixelSize: 15; font.bold: true
                                elide: Text.ElideRight
                            }
                            Text {
                                width: parent.width
                                text: root.track.artist
                                color: Qt.rgba(1, 1, 1, 0.6); font.family: root.family; font.pixelSize: 11
                                elide: Text.ElideRight
                            }
                            Row {
                                id: badges
                                width: parent.width
                                spacing: 5
                                topPadding: 3
                                Badge { id: formatBadge; text: root.track.badgeFormat }
                                Badge {
                                    objectName: "lyricsModeBadge"
                                    maximumWidth: Math.max(24, badges.width - formatBadge.width - badges.spacing)
                                    text: root.mode.title
                                    MouseArea {
                                        anchors.fill: parent
                                        cursorShape: Qt.PointingHandCursor
                                        onClicked: root.p.advanceLyricsMode()
                                    }
                                }
                            }
                        }
                        Item {
                            id: collapsedPlay
                            visible: root.p.collapsed
                            width: 30; height: 30
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            OnboardingIcon { anchors.centerIn: parent; name: root.p.playing ? "pause_circle" : "play_circle"; size: 30; color: root.accent }
                            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.p.togglePlaying() }
                        }
                    }

                    // expanded part
                    Column {
                        visible: !root.p.collapsed
                        width: parent.width
                        spacing: 10

                        // spectrum strip: 26 bars in the accent, fading towards the secondary colour
                        Row {
                            id: bars
                            width: parent.width
                            height: 32
                            spacing: 3
                            opacity: root.p.playing ? 1 : 0.35
                            readonly property real barWidth: (width - 25 * spacing) / 26
                            // While the preview plays, the bars follow what the system plays; else a still shape.
                            readonly property bool live: root.p.playing && !AudioSpectrumService.isUnavailable
                                                         && AudioSpectrumService.spectrum.length > 0
                            // The steps sit side by side and stay visible, so the step index says whether
                            // the preview is on screen; polling off screen cost a few % of a core.
                            Timer {
                                interval: 33
                                repeat: true
                                running: root.p.playing && bars.visible && root.setup.currentStep === 1
                                         && !AudioSpectrumService.isUnavailable
                                onTriggered: AudioSpectrumService.poll()
                            }
                            Repeater {
                                model: 26
                                Rectangle {
                                    required property int index
                                    width: bars.barWidth
                                    height: bars.live
                                            ? 6 + 26 * Math.max(0, Math.min(1, AudioSpectrumService.spectrum.length > 0
                                                                               ? AudioSpectrumService.sampleBand(index, 26) : 0))
                                            : 6 + 26 * Math.abs(Math.sin(index * 0.62 + 0.4) * Math.cos(index * 0.23))
                                    anchors.bottom: parent ? parent.bottom : undefined
                                    radius: 2
                                    gradient: Gradient {
                                        GradientStop { position: 0; color: root.accent }
                                        GradientStop { position: 1; color: root.alpha(root.ctl.secondaryAccent, 0.35) }
                                    }
                                }
                            }
                        }

                        // seek bar
                        Item {
                            id: seek
                            objectName: "previewSeekBar"
                            width: parent.width
                            height: 14
                            Rectangle {
                                id: seekTrack
                                width: parent.width; height: 5; radius: 2.5
                                anchors.verticalCenter: parent.verticalCenter
                                color: Qt.rgba(1, 1, 1, 0.12)
                                Rectangle {
                                    width: root.p.progress * parent.width
                                    height: parent.height; radius: parent.radius
                                    color: root.accent
                                }
                            }
                            Rectangle {
                                width: 12; height: 12; radius: 6
                                color: "white"
                                anchors.verticalCenter: parent.verticalCenter
                                x: Math.max(0, Math.min(seek.width - 12, root.p.progress * seek.width - 6))
                            }
                            MouseArea {
                                anchors.fill: parent
                                anchors.topMargin: -6; anchors.bottomMargin: -6
                                cursorShape: Qt.PointingHandCursor
                                preventStealing: true
                                onPressed: mouse => root.p.seekAt(mouse.x, seek.width)
                                onPositionChanged: mouse => { if (pressed) root.p.seekAt(mouse.x, seek.width); }
                            }
                        }
                        Item {
                            width: parent.width
                            height: 14
                            Text {
                                objectName: "previewPosition"
                                text: root.p.positionText
                                color: Qt.rgba(1, 1, 1, 0.6); font.family: ShellAppearance.monoFontFamily; font.pixelSize: 10
                            }
                            Text {
                                anchors.right: parent.right
                                text: root.p.durationText
                                color: Qt.rgba(1, 1, 1, 0.6); font.family: ShellAppearance.monoFontFamily; font.pixelSize: 10
                            }
                        }

                        // transport
                        Item {
                            width: parent.width
                            height: 44
                            Row {
                                anchors.centerIn: parent
                                spacing: Math.max(14, (parent.width - 5 * 38) / 5)
                                Item {
                                    width: 38; height: 38
                                    OnboardingIcon { anchors.centerIn: parent; name: "shuffle"; size: 17; color: root.p.shuffle ? root.accent : Qt.rgba(1, 1, 1, 0.38) }
                                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.p.toggleShuffle() }
                                }
                                Item {
                                    width: 38; height: 38
                                    OnboardingIcon { anchors.centerIn: parent; name: "previous"; size: 19; color: "white" }
                                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.p.previousTrack() }
                                }
                                Item {
                                    width: 38; height: 38
                                    LazyGlow {
                                        anchors.fill: playCircle
                                        glowRadius: 8
                                        spread: 0.1
                                        cornerRadius: 19 + glowRadius
                                        color: root.alpha(root.accent, 0.35)
                                    }
                                    Rectangle {
                                        id: playCircle
                                        anchors.fill: parent
                                        radius: 19
                                        color: root.accent
                                        OnboardingIcon {
                                            anchors.centerIn: parent
                                            anchors.horizontalCenterOffset: root.p.playing ? 0 : 1
                                            name: root.p.playing ? "pause" : "play"
                                            size: 17
                                            color: ShellAppearance.luminance(root.accent) > 0.5 ? "black" : "white"
                                        }
                                    }
                                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.p.togglePlaying() }
                                }
                                Item {
                                    width: 38; height: 38
                                    OnboardingIcon { anchors.centerIn: parent; name: "next"; size: 19; color: "white" }
                                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.p.nextTrack() }
                                }
                                Item {
                                    width: 38; height: 38
                                    OnboardingIcon {
                                        anchors.centerIn: parent
                                        name: root.p.repeatMode === 2 ? "repeat_one" : "repeat"
                                        size: 17
                                        color: root.p.repeatMode > 0 ? root.accent : Qt.rgba(1, 1, 1, 0.38)
                                    }
                                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.p.cycleRepeat() }
                                }
                            }
                        }
                    }
                }
            }

            // lyrics panel
            Column {
                objectName: "lyricsPanel"
                visible: root.p.lyricsOpen
                width: parent.width
                spacing: 10
                Row {
                    spacing: 6
                    OnboardingIcon { name: "quote"; size: 13; color: root.accent; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        text: ShellLanguage.pick("ФОРМАТЫ ТЕКСТОВ И В ЧЕМ РАЗНИЦА", "LYRICS FORMATS & DIFFERENCES")
                        color: Qt.rgba(1, 1, 1, 0.7); font.family: root.family; font.pixelSize: 10; font.bold: true; font.letterSpacing: 0.6
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                Flow {
                    width: parent.width
                    spacing: 5
                    Repeater {
                        model: root.modes
                        Rectangle {
                            required property var modelData
                            required property int index
                            readonly property bool selected: index === root.p.lyricsMode
                            width: modeText.implicitWidth + 14
                            height: 24
                            radius: 8
                            color: selected ? root.accent : Qt.rgba(1, 1, 1, 0.05)
                            Text {
                                id: modeText
                                anchors.centerIn: parent
                                text: modelData.title
                                color: parent.selected ? "black" : Qt.rgba(1, 1, 1, 0.7)
                                font.family: root.family; font.pixelSize: 11; font.bold: parent.selected
                            }
                            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.p.selectLyricsMode(index) }
                        }
                    }
                }
                Rectangle {
                    width: parent.width
                    height: descText.implicitHeight + 18
                    radius: 10
                    color: "#111116"
                    Text {
                        id: descText
                        x: 10; width: parent.width - 20
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.mode.desc
                        color: Qt.rgba(1, 1, 1, 0.7); font.family: root.family; font.pixelSize: 11
                        wrapMode: Text.WordWrap
                    }
                }
                Rectangle {
                    objectName: "lyricsDemo"
                    width: parent.width
                    height: demo.implicitHeight + 24
                    radius: 12
                    color: "#0E0E12"
                    border.width: 1
                    border.color: root.alpha(root.accent, 0.2)
                    Loader {
                        id: demo
                        x: 12; y: 12
                        width: parent.width - 24
                        sourceComponent: [lrcDemo, spicyDemo, staticDemo, dualDemo, transDemo][root.p.lyricsMode]
                    }
                }
            }
        }
    }

    Component {
        id: lrcDemo
        Column {
            spacing: 6
            Text { width: parent.width; text: root.track.lrc[0]; color: Qt.rgba(1, 1, 1, 0.24); font.family: root.family; font.pixelSize: 11; elide: Text.ElideRight }
            Text { width: parent.width; text: root.track.lrc[1]; color: root.accent; font.family: root.family; font.pixelSize: 13; font.bold: true; elide: Text.ElideRight }
            Text { width: parent.width; text: root.track.lrc[2]; color: Qt.rgba(1, 1, 1, 0.24); font.family: root.family; font.pixelSize: 11; elide: Text.ElideRight }
        }
    }
    Component {
        id: spicyDemo
        Flow {
            spacing: 4
            Repeater {
                model: root.track.spicyWords
                Rectangle {
                    required property var modelData
                    readonly property bool lit: root.ctl.isHighlightWord(modelData)
                    width: word.implicitWidth + 8
                    height: word.implicitHeight + 4
                    radius: 5
                    color: lit ? root.alpha(root.accent, 0.2) : "transparent"
                    Text {
                        id: word
                        anchors.centerIn: parent
                        text: modelData
                        color: parent.lit ? root.accent : Qt.rgba(1, 1, 1, 0.38)
                        font.family: root.family; font.pixelSize: 12; font.weight: parent.lit ? Font.ExtraBold : Font.Normal
                    }
                }
            }
        }
    }
    Component {
        id: staticDemo
        Column {
            spacing: 4
            Repeater {
                model: root.track.lrc
                Text { required property var modelData; width: parent.width; text: modelData; color: Qt.rgba(1, 1, 1, 0.6); font.family: root.family; font.pixelSize: 11; elide: Text.ElideRight }
            }
        }
    }
    Component {
        id: dualDemo
        Item {
            implicitHeight: Math.max(left.implicitHeight, right.implicitHeight)
            Column {
                id: left
                width: parent.width / 2 - 6
                spacing: 3
                Text { text: "Ведущий вокал"; color: Qt.rgba(1, 1, 1, 0.38); font.family: root.family; font.pixelSize: 9 }
                Text { width: parent.width; text: root.track.dualMain; color: root.accent; font.family: root.family; font.pixelSize: 12; font.bold: true; wrapMode: Text.WordWrap }
            }
            Column {
                id: right
                x: parent.width / 2 + 6
                width: parent.width / 2 - 6
                spacing: 3
                Text { width: parent.width; horizontalAlignment: Text.AlignRight; text: "Бэк-вокал / гости"; color: Qt.rgba(1, 1, 1, 0.38); font.family: root.family; font.pixelSize: 9 }
                Text { width: parent.width; horizontalAlignment: Text.AlignRight; text: root.track.dualBack; color: Qt.rgba(1, 1, 1, 0.7); font.family: root.family; font.pixelSize: 11; font.italic: true; wrapMode: Text.WordWrap }
            }
        }
    }
    Component {
        id: transDemo
        Column {
            spacing: 4
            // The translation is of the two word-timed lines: those stand above it, not the first LRC line.
            Text { width: parent.width; text: root.track.spicyWords.join(" ").replace(" • ", "\n"); color: root.accent; font.family: root.family; font.pixelSize: 12; font.bold: true; wrapMode: Text.WordWrap }
            Text { width: parent.width; text: root.track.translation; color: Qt.rgba(1, 1, 1, 0.7); font.family: root.family; font.pixelSize: 11; wrapMode: Text.WordWrap }
        }
    }
}
