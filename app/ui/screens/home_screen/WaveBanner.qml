import QtQuick
import QtQuick.Layouts
import Sorvane

// The My Wave banner: state, engine chooser, the own engine's sources and tuning menu, the covers
// of the wave's seeds and the still wave lines behind it. A tap outside the chips starts or stops it.
Item {
    id: banner
    objectName: "waveBanner"

    property WaveBannerController controller
    // Where the notices go.
    property var notices: null
    readonly property bool english: ShellLanguage.isEn
    readonly property color green: "#1DB954"
    readonly property bool own: controller !== null && controller.ownEngine

    implicitHeight: Math.max(116, content.implicitHeight + 32)

    Rectangle {
        anchors.fill: parent
        radius: 22
        color: "transparent"
        border.width: 1
        border.color: banner.controller && banner.controller.waveOn ? Qt.rgba(0.11, 0.73, 0.33, 0.45) : Qt.rgba(1, 1, 1, 0.08)
        clip: true
        WaveLines {
            anchors.fill: parent
        }
    }

    MouseArea {
        id: bannerArea
        objectName: "waveBannerArea"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        hoverEnabled: true
        onClicked: banner.controller.tapBanner()
    }

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            SvgIcon {
                objectName: "waveStateIcon"
                Layout.preferredWidth: 44
                Layout.preferredHeight: 44
                source: banner.controller && banner.controller.waveOn ? "qrc:/sorvane/icons/browse/pause_circle.svg"
                                                                      : "qrc:/sorvane/icons/browse/play_circle.svg"
                color: banner.green
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3
                Text {
                    objectName: "waveTitle"
                    Layout.fillWidth: true
                    text: banner.controller ? banner.controller.title : ""
                    color: "white"
                    font.pixelSize: 17
                    font.weight: Font.Bold
                    font.family: ShellAppearance.fontFamily
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "waveSubtitle"
                    Layout.fillWidth: true
                    text: banner.controller ? banner.controller.subtitle : ""
                    color: Qt.rgba(1, 1, 1, 0.6)
                    font.pixelSize: 13
                    font.family: ShellAppearance.fontFamily
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
            // The covers in a zigzag.
            Item {
                objectName: "artworkStrip"
                visible: urls.length > 0
                readonly property var urls: banner.controller ? banner.controller.artworkUrls : []
                Layout.preferredWidth: banner.controller ? banner.controller.stripWidth : 0
                Layout.preferredHeight: 40
                Repeater {
                    model: parent.urls
                    delegate: Item {
                        x: 20 * index
                        y: 3 + (index % 2 === 1 ? 4 : 0)
                        z: -index
                        width: 34
                        height: 34
                        Rectangle { anchors.fill: parent; radius: 8; color: "#2a2a30" }
                        SvgIcon {
                            anchors.centerIn: parent
                            width: 16
                            height: 16
                            visible: cover.status !== NetworkImageLoader.Ready
                            source: "qrc:/sorvane/icons/browse/music_note.svg"
                            color: Qt.rgba(1, 1, 1, 0.45)
                        }
                        NetworkImageView {
                            id: cover
                            anchors.fill: parent
                            radius: 8
                            source: modelData
                        }
                    }
                }
            }
            ShellIconButton {
                id: tuneButton
                objectName: "waveTuneButton"
                visible: banner.own
                Layout.preferredWidth: 34
                Layout.preferredHeight: 34
                size: 34
                iconSize: 18
                icon: "browse/tune"
                iconColor: Qt.rgba(1, 1, 1, 0.8)
                fillColor: Qt.rgba(1, 1, 1, 0.04)
                hoverFill: Qt.rgba(1, 1, 1, 0.1)
                tooltip: banner.tuneMenu && banner.tuneMenu.visible ? "" : (banner.english ? "Vibe Settings" : "Настройки волны")
                tooltipDelay: 0
                onClicked: {
                    if (!banner.tuneMenu) banner.tuneMenu = tuneMenuType.create(banner, { banner: banner });
                    if (!banner.tuneMenu) return;
                    banner.tuneMenu.popup(tuneButton, 0, tuneButton.height + 4);
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Rectangle {
                objectName: "engineSelector"
                Layout.preferredWidth: engines.implicitWidth + 8
                Layout.preferredHeight: engines.implicitHeight + 8
                radius: 12
                color: Qt.rgba(0, 0, 0, 0.35)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.06)
                Row {
                    id: engines
                    anchors.centerIn: parent
                    spacing: 4
                    WaveEngineChip {
                        objectName: "engineChipYandex"
                        label: banner.english ? "Yandex Music" : "Яндекс Музыка"
                        icon: "qrc:/sorvane/icons/browse/radio.svg"
                        selected: !banner.own
                        onTapped: banner.controller.chooseEngine(false)
                    }
                    WaveEngineChip {
                        objectName: "engineChipSorvane"
                        label: "Sorvane Wave"
                        icon: "qrc:/sorvane/icons/browse/sparkles.svg"
                        selected: banner.own
                        onTapped: banner.controller.chooseEngine(true)
                    }
                }
            }
            Text {
                objectName: "yandexStreamNote"
                visible: !banner.own
                Layout.fillWidth: true
                text: banner.english ? "Official Yandex stream" : "Официальный поток Яндекс Музыки"
                color: Qt.rgba(1, 1, 1, 0.45)
                font.pixelSize: 12
                font.italic: true
                font.family: ShellAppearance.fontFamily
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Item { visible: banner.own; Layout.fillWidth: true }
        }

        Flow {
            objectName: "waveSources"
            visible: banner.own
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                // SoundCloud, Yandex, YouTube, Spotify.
                model: [0, 1, 6, 2]
                delegate: WaveSourceChip {
                    objectName: "waveSourceChip" + modelData
                    source: modelData
                    label: { banner.english; return banner.controller ? banner.controller.sourceName(modelData) : ""; }
                    selected: banner.controller !== null && banner.controller.sources.indexOf(modelData) >= 0
                    onTapped: banner.controller.toggleSource(modelData)
                }
            }
        }
    }

    // The tune menu is built at its first opening, its type too (its items, indicators and their
    // pictures, and the menu's types, loaded with the banner before the first frame, while it is closed).
    property QtObject tuneMenu: null
    LazyComponent {
        id: tuneMenuType
        viewName: "WaveTuneMenu"
    }

    Connections {
        target: banner.controller
        function onNotice(text, durationMs) { if (banner.notices) banner.notices.show(text, durationMs, true); }
        function onResetNotice(text, durationMs) { if (banner.notices) banner.notices.show(text, durationMs, false); }
    }
}
