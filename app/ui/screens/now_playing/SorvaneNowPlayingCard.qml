import QtQuick
import QtQuick.Controls
import Sorvane

// The full now-playing view of the Player tab: the desktop layout (700 px and wider) with the
// artwork beside its controls and an animated change to the lyrics, or, narrower, a portrait or
// landscape player in a frame that slides in and closes with a downward drag. It follows the player
// through PlayerChrome only; the timelines alone follow the position.
Item {
    id: npCard
    objectName: "nowPlayingCard"

    // Inputs from the main screen.
    property bool isActive: false
    property var previewTheme: null
    property var previewTrack: null
    property var previewPosition: null
    property bool initialShowLyrics: false

    readonly property alias controller: ctl
    readonly property alias chrome: chromeWatch
    readonly property alias likes: likeWatch
    readonly property var track: previewTrack ? previewTrack : (chromeWatch.hasTrack ? chromeWatch.track : null)
    readonly property string layoutKind: ctl.layoutFor(width, height)
    readonly property color accent: previewTheme && previewTheme.backgroundColor !== undefined
        ? (ShellAppearance.luminance(previewTheme.backgroundColor) > 0.55 ? "#17171A" : "#A3A3A8")
        : ctl.accentColor(ShellAppearance.isBackdropBright)
    readonly property color backgroundColor: ctl.backgroundColor(VisualizerSettings.backdropMode === "solid",
                                                                 ctl.playerUi.playerBackgroundOpacity)
    readonly property string visualizerStyle: previewTheme && previewTheme.visualizerStyle ? previewTheme.visualizerStyle
                                                                                           : VisualizerSettings.style
    readonly property bool splitVocals: ctl.playerUi.splitDualVocals
    // The lyrics view, once it is part of the build; its buttons and panel stay away until then.
    readonly property url lyricsViewUrl: ShellMetrics.viewUrl("LyricsView")
    readonly property bool lyricsAvailable: lyricsViewUrl.toString() !== ""
    // Visualisers move only while the view is the shown page, and hold still under the freeze rule.
    readonly property bool animating: isActive && visible && !BackgroundService.animationsFrozen

    property bool showLyrics: initialShowLyrics
    property bool lyricsUnderCover: false
    property bool dragging: false
    // 0 controls, 1 lyrics (already eased); 0..1 of the mini-lyrics npCard; 0 shown, 1 slid out.
    property real lyricsValue: initialShowLyrics ? 1 : 0
    property real miniLyricsValue: 0
    property real slide: isActive ? 0 : 1
    property var _dismissDone: null
    property bool _wasActive: isActive

    onIsActiveChanged: {
        if (isActive && !_wasActive) animateOpen();
        _wasActive = isActive;
    }

    NowPlayingController {
        id: ctl
        player: PlayerBarServices.player
        onSnack: (text, ms, dark) => snackBar.show(text, ms, dark)
    }
    PlayerChrome { id: chromeWatch; player: PlayerBarServices.player }
    TrackLikeState { id: likeWatch; trackId: npCard.track ? npCard.track.id : "" }

    // ---- public operations
    function animateOpen() {
        slideAnim.stop();
        _dismissDone = null;
        slide = 1;
        slideAnim.easing.bezierCurve = [0.2, 0.9, 0.25, 1.0, 1, 1];
        slideAnim.duration = 450;
        slideAnim.to = 0;
        slideAnim.start();
    }
    // Slides out, then runs onComplete (or leaves the view through the navigation service).
    function dismiss(onComplete) {
        slideAnim.stop();
        dragging = false;
        _dismissDone = onComplete ? onComplete : function () { NavigationService.closeNowPlaying(); };
        slideAnim.easing.type = Easing.BezierSpline;
        slideAnim.easing.bezierCurve = [0.2, 0.9, 0.25, 1.0, 1, 1];
        slideAnim.duration = 450;
        slideAnim.to = 1;
        slideAnim.start();
    }
    function snapBack() {
        slideAnim.stop();
        _dismissDone = null;
        snapAnim.start();
    }
    function toggleLyrics() {
        showLyrics = !showLyrics;
        if (showLyrics) {
            if (lyricsUnderCover) {
                miniAnim.runOut(function () { npCard.lyricsUnderCover = false; });
            }
            lyricsAnim.to = 1;
        } else {
            lyricsAnim.to = 0;
        }
        lyricsAnim.restart();
    }
    function toggleLyricsUnderCover() {
        if (lyricsUnderCover) {
            miniAnim.runOut(function () { npCard.lyricsUnderCover = false; });
            return;
        }
        lyricsUnderCover = true;
        if (showLyrics) {
            showLyrics = false;
            lyricsAnim.to = 0;
            lyricsAnim.restart();
        }
        miniLyricsValue = 0;
        miniAnim.runIn();
    }
    function expandMiniLyrics() {
        miniAnim.runOut(function () {
            npCard.lyricsUnderCover = false;
            npCard.showLyrics = true;
            lyricsAnim.to = 1;
            lyricsAnim.restart();
        });
    }
    // The portrait layout's direct switches: flags only, no animation.
    function setLyricsFlags(show, under) {
        showLyrics = show;
        lyricsUnderCover = under;
        lyricsValue = show ? 1 : 0;
        miniLyricsValue = under ? 1 : 0;
    }
    function toggleDualVocals() { ctl.playerUi.toggleDualVocals(); }
    function openVisualizerPicker() { picker.open(); }

    NumberAnimation {
        id: slideAnim
        target: npCard
        property: "slide"
        easing.type: Easing.BezierSpline
        easing.bezierCurve: [0.2, 0.9, 0.25, 1.0, 1, 1]
        // A dismiss runs its completion whether it ended or was cut short.
        onStopped: {
            const done = npCard._dismissDone;
            npCard._dismissDone = null;
            if (done) done();
        }
    }
    NumberAnimation { id: snapAnim; target: npCard; property: "slide"; to: 0; duration: 320; easing.type: Easing.OutCubic }
    NumberAnimation { id: lyricsAnim; target: npCard; property: "lyricsValue"; duration: 380; easing.type: Easing.InOutCubic }
    NumberAnimation {
        id: miniAnim
        target: npCard
        property: "miniLyricsValue"
        duration: 280
        property var after: null
        function runIn() { after = null; easing.type = Easing.OutCubic; to = 1; restart(); }
        function runOut(done) { after = done; easing.type = Easing.InCubic; to = 0; restart(); }
        onFinished: { const done = after; after = null; if (done) done(); }
    }

    // ---- no track
    Rectangle {
        objectName: "noTrackPlaceholder"
        anchors.fill: parent
        visible: npCard.track === null
        color: npCard.backgroundColor
        Column {
            anchors.centerIn: parent
            spacing: 14
            SvgIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 56
                height: 56
                source: "qrc:/sorvane/icons/now_playing/music_note.svg"
                color: npCard.accent
            }
            Text {
                text: ShellLanguage.pick("Выберите трек для воспроизведения", "Choose a track to play")
                color: Qt.rgba(1, 1, 1, 0.5)
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 15
                font.weight: Font.Medium
            }
        }
    }

    // ---- desktop
    Loader {
        id: desktopLoader
        anchors.fill: parent
        active: npCard.track !== null && npCard.layoutKind === "desktop"
        sourceComponent: Rectangle {
            id: desk
            color: npCard.backgroundColor
            readonly property var g: ctl.desktopGeometry(npCard.width, npCard.height, npCard.lyricsValue)
            readonly property real a: npCard.lyricsValue
            clip: true

            Item {
                id: canvas
                width: desk.g.canvasWidth
                height: desk.g.canvasHeight
                scale: desk.g.scale
                transformOrigin: Item.TopLeft

                Item {
                    id: content
                    x: (canvas.width - width) / 2
                    y: 24
                    width: Math.max(0, Math.min(desk.g.contentWidth, canvas.width - 96))
                    height: canvas.height - 48

                    // Left column: artwork, the chips row (controls) or the compact controls (lyrics).
                    Item {
                        id: left
                        width: desk.g.leftWidth
                        height: parent.height
                        clip: true
                        Column {
                            id: leftColumn
                            anchors.centerIn: parent
                            width: Math.min(left.width, Math.max(desk.g.artwork, 340))
                            spacing: 0
                            NowPlayingArtwork {
                                anchors.horizontalCenter: parent.horizontalCenter
                                size: desk.g.artwork
                                track: npCard.track
                                playing: npCard.chrome.isPlaying
                                accent: npCard.accent
                            }
                            Item {
                                width: parent.width
                                visible: desk.a <= 0.9
                                height: visible ? chips.height + 12 : 0
                                opacity: 1 - desk.a
                                Row {
                                    id: chips
                                    y: 12
                                    width: parent.width
                                    height: Math.max(queueLink.implicitHeight, chipColumn.implicitHeight)
                                    spacing: 8
                                    QueueLink {
                                        id: queueLink
                                        card: npCard
                                        width: parent.width - chipColumn.width - 8
                                        anchors.verticalCenter: parent.verticalCenter
                                    }
                                    Column {
                                        id: chipColumn
                                        spacing: 6
                                        anchors.verticalCenter: parent.verticalCenter
                                        NowPlayingPill {
                                            visible: npCard.lyricsAvailable
                                            anchors.right: parent.right
                                            icon: "qrc:/sorvane/icons/now_playing/lyrics.svg"
                                            text: ShellLanguage.pick("Мини-текст", "Mini-lyrics")
                                            on: npCard.lyricsUnderCover
                                            onClicked: npCard.toggleLyricsUnderCover()
                                        }
                                        NowPlayingPill {
                                            objectName: "vocalPartsChip"
                                            anchors.right: parent.right
                                            icon: "qrc:/sorvane/icons/now_playing/vocal_parts.svg"
                                            text: ShellLanguage.pick("Партии вокала", "Vocal Parts")
                                            on: npCard.splitVocals
                                            tooltip: npCard.splitVocals ? ShellLanguage.pick("Партии вокала: Вкл", "Vocal Parts: On")
                                                                      : ShellLanguage.pick("Партии вокала: Выкл", "Vocal Parts: Off")
                                            onClicked: npCard.toggleDualVocals()
                                        }
                                    }
                                }
                            }
                            Loader {
                                width: Math.min(parent.width, Math.max(desk.g.artwork, 320))
                                anchors.horizontalCenter: parent.horizontalCenter
                                active: desk.a > 0
                                opacity: desk.a
                                sourceComponent: CompactControls { card: npCard }
                                transform: Translate { y: (1 - desk.a) * 20 }
                            }
                        }
                    }

                    // Right area: the controls (fading out towards the lyrics) and the lyrics panel.
                    Item {
                        id: right
                        x: left.width + 44
                        width: Math.max(0, content.width - x)
                        height: parent.height
                        Item {
                            anchors.fill: parent
                            visible: desk.a < 1
                            opacity: 1 - desk.a
                            enabled: desk.a <= 0.25
                            transform: Translate { x: -50 * desk.a; y: 35 * desk.a }
                            RightControlsColumn {
                                card: npCard
                                width: Math.min(parent.width, 540)
                                anchors.centerIn: parent
                            }
                        }
                        Item {
                            anchors.fill: parent
                            visible: desk.a > 0 && npCard.lyricsAvailable
                            opacity: desk.a
                            enabled: desk.a >= 0.75
                            transform: Translate { x: (1 - desk.a) * 40 }
                            Loader {
                                anchors.centerIn: parent
                                width: Math.min(parent.width, 1200)
                                height: parent.height
                                active: parent.visible
                                source: npCard.lyricsViewUrl
                            }
                            FloatingCircleButton {
                                objectName: "lyricsCloseButton"
                                anchors.right: parent.right
                                anchors.top: parent.top
                                anchors.margins: 12
                                size: 38
                                iconSize: 17
                                icon: "qrc:/sorvane/icons/now_playing/close.svg"
                                tooltip: ShellLanguage.pick("Скрыть текст", "Hide lyrics")
                                onClicked: npCard.toggleLyrics()
                            }
                        }
                    }
                }
            }
        }
    }

    // ---- mobile frame
    Item {
        id: frame
        objectName: "mobileFrame"
        anchors.fill: parent
        visible: npCard.track !== null && npCard.layoutKind !== "desktop"
        readonly property real screenHeight: npCard.Window.window ? npCard.Window.window.height : (npCard.height > 0 ? npCard.height : 800)
        readonly property real v: Math.max(0, Math.min(1, npCard.slide))
        enabled: v < 0.999 && npCard.isActive || npCard.dragging

        Item {
            id: sheet
            width: frame.width
            height: frame.height
            y: frame.screenHeight * frame.v
            clip: true

            AmbientAuraBackground {
                anchors.fill: parent
                radius: npCard.controller.cornerRadius(frame.v)
                Rectangle {
                    anchors.fill: parent
                    color: npCard.backgroundColor
                    radius: npCard.controller.cornerRadius(frame.v)
                    // square bottom corners
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: parent.radius
                        color: parent.color
                        visible: parent.radius > 0
                    }
                }
            }
            Loader {
                anchors.fill: parent
                anchors.topMargin: npCard.layoutKind === "landscape" ? 8 : 0
                anchors.bottomMargin: npCard.layoutKind === "landscape" ? 8 : 0
                anchors.leftMargin: npCard.layoutKind === "landscape" ? 24 : 0
                anchors.rightMargin: npCard.layoutKind === "landscape" ? 24 : 0
                active: frame.visible
                sourceComponent: npCard.layoutKind === "landscape" ? landscape : portrait
            }
        }

        // A vertical drag anywhere on the frame, over its controls too.
        DragHandler {
            id: drag
            objectName: "dismissDrag"
            target: null
            xAxis.enabled: false
            grabPermissions: PointerHandler.CanTakeOverFromAnything
            property real lastY: 0
            onActiveChanged: {
                if (active) {
                    lastY = 0;
                    if (!npCard.isActive || frame.v >= 0.999) return;
                    slideAnim.stop();
                    snapAnim.stop();
                    npCard.dragging = true;
                } else if (npCard.dragging) {
                    npCard.dragging = false;
                    const d = npCard.slide * frame.screenHeight;
                    const u = centroid.velocity.y || 0;
                    const end = ctl.dragEnd(d, u, npCard.showLyrics);
                    if (end === "snapBack") npCard.snapBack();
                    else if (end === "dismiss") npCard.dismiss();
                    else {
                        npCard.snapBack();
                        npCard.showLyrics = false;
                        npCard.lyricsValue = 0;
                    }
                }
            }
            onTranslationChanged: {
                const dy = translation.y - lastY;
                lastY = translation.y;
                if (npCard.dragging) npCard.slide = ctl.dragStep(npCard.slide, dy, frame.screenHeight);
            }
        }
    }
    Component { id: portrait; MobilePortrait { card: npCard } }
    Component { id: landscape; MobileLandscape { card: npCard } }

    VisualizerPicker { id: picker }

    // The view's notes (menu actions, similar tracks).
    Rectangle {
        id: snackBar
        objectName: "nowPlayingSnack"
        property alias text: snackText.text
        function show(text, ms, dark) {
            snackText.text = text;
            color = dark ? "#18181C" : "#26262C";
            hideTimer.interval = ms;
            hideTimer.restart();
            opacity = 1;
        }
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: Math.min(snackText.implicitWidth + 32, npCard.width - 48)
        height: snackText.implicitHeight + 24
        radius: 10
        opacity: 0
        visible: opacity > 0
        z: 10
        Behavior on opacity { NumberAnimation { duration: 180 } }
        Text {
            id: snackText
            anchors.centerIn: parent
            width: parent.width - 32
            color: "white"
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 13
        }
        Timer { id: hideTimer; onTriggered: snackBar.opacity = 0 }
    }
}
