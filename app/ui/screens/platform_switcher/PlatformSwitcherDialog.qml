import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvane

// Finds the current track on another service and plays the copy found there; sets the player's
// stream relay for My Wave and the queue.
Popup {
    id: dialog
    objectName: "platformSwitcherDialog"

    readonly property alias controller: ctl
    readonly property bool english: ShellLanguage.isEn
    readonly property color green: "#10B981"
    // The note after a switch; the main screen shows it once the dialog has closed.
    signal switched(string text)

    function show(track) {
        ctl.open(track);
        clearShown = ctl.query.length > 0;
        open();
    }
    // Whether the field held text at the last rebuild (typing alone does not rebuild).
    property bool clearShown: false

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(560, parent ? parent.width - 32 : 560)
    height: Math.min(680, parent ? parent.height - 48 : 680)
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: ctl.dismiss()
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.65) }
    enter: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
            NumberAnimation { property: "scale"; from: 0.95; to: 1; duration: 220; easing.type: Easing.OutCubic }
        }
    }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150 } }

    PlatformSwitcherController {
        id: ctl
        onCloseRequested: dialog.close()
        onSwitched: (text) => dialog.switched(text)
        onChanged: dialog.clearShown = ctl.query.length > 0
    }

    // Over a popup there is no backdrop to blur: the glass look keeps a dense tint so the page
    // behind never shows through the text.
    background: GlassPanel {
        radius: 22
        blur: 20
        color: "#141417"
        glassColor: Qt.rgba(0.078, 0.078, 0.09, 0.97)
        Rectangle {
            anchors.fill: parent
            z: -1
            radius: 22
            color: Qt.rgba(0.078, 0.078, 0.09, 0.9)
        }
        Rectangle {
            anchors.fill: parent
            radius: 22
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.09)
        }
    }

    contentItem: ColumnLayout {
        objectName: "platformSwitcherContent"
        spacing: 14
        anchors.fill: parent
        anchors.margins: 20

        // ---- header
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                radius: 20
                color: Qt.rgba(0.063, 0.725, 0.506, 0.18)
                SvgIcon {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    source: "qrc:/sorvane/icons/browse/swap.svg"
                    color: dialog.green
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    text: dialog.english ? "Switch Platform" : "Сменить площадку трека"
                    color: "white"
                    font.pixelSize: 18
                    font.weight: Font.Bold
                    font.family: ShellAppearance.fontFamily
                }
                Text {
                    objectName: "switcherSubtitle"
                    Layout.fillWidth: true
                    text: ctl.subtitle
                    color: Qt.rgba(1, 1, 1, 0.55)
                    font.pixelSize: 13
                    font.family: ShellAppearance.fontFamily
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            Item {
                objectName: "switcherClose"
                Layout.preferredWidth: 32
                Layout.preferredHeight: 32
                Rectangle { anchors.fill: parent; radius: 16; color: closeArea.containsMouse ? Qt.rgba(1, 1, 1, 0.1) : "transparent" }
                SvgIcon {
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    source: "qrc:/sorvane/icons/browse/close.svg"
                    color: Qt.rgba(1, 1, 1, 0.75)
                }
                MouseArea { id: closeArea; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: dialog.close() }
            }
        }

        // ---- stream relay
        Rectangle {
            id: relayCard
            objectName: "relayCard"
            readonly property bool active: ctl.relaySource >= 0
            Layout.fillWidth: true
            Layout.preferredHeight: relayColumn.implicitHeight + 24
            radius: 14
            color: Qt.rgba(1, 1, 1, 0.03)
            border.width: 1
            border.color: active ? dialog.green : Qt.rgba(1, 1, 1, 0.08)
            ColumnLayout {
                id: relayColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 12
                spacing: 6
                RowLayout {
                    Layout.fillWidth: true
                    Text {
                        Layout.fillWidth: true
                        text: dialog.english ? "Wave & Queue Stream Relay" : "Подмена площадки Моей Волны и очереди"
                        color: "white"
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        font.family: ShellAppearance.fontFamily
                        elide: Text.ElideRight
                    }
                    Rectangle {
                        objectName: "relayActiveBadge"
                        visible: relayCard.active
                        Layout.preferredWidth: badge.implicitWidth + 12
                        Layout.preferredHeight: 18
                        radius: 9
                        color: Qt.rgba(0.063, 0.725, 0.506, 0.2)
                        Text {
                            id: badge
                            anchors.centerIn: parent
                            text: dialog.english ? "ACTIVE" : "АКТИВНА"
                            color: dialog.green
                            font.pixelSize: 10
                            font.weight: Font.Bold
                            font.family: ShellAppearance.fontFamily
                        }
                    }
                }
                Text {
                    Layout.fillWidth: true
                    text: dialog.english ? "Plays audio tracks through selected platform without breaking your recommendations flow."
                                         : "Крутит рекомендации Моей Волны, но звук треков берет с выбранной площадки."
                    color: Qt.rgba(1, 1, 1, 0.5)
                    font.pixelSize: 12
                    font.family: ShellAppearance.fontFamily
                    wrapMode: Text.WordWrap
                }
                Flickable {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 30
                    contentWidth: relayRow.implicitWidth
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    Row {
                        id: relayRow
                        spacing: 6
                        Repeater {
                            model: [
                                { value: -1, en: "Original", ru: "Оригинал" },
                                { value: 2, en: "Spotify", ru: "Spotify" },
                                { value: 6, en: "YouTube", ru: "YouTube" },
                                { value: 1, en: "Яндекс", ru: "Яндекс" },
                                { value: 0, en: "SoundCloud", ru: "SoundCloud" }
                            ]
                            delegate: SwitcherChip {
                                objectName: "relayChip" + modelData.value
                                label: dialog.english ? modelData.en : modelData.ru
                                source: modelData.value
                                iconSize: 12
                                selected: ctl.relaySource === modelData.value
                                onTapped: ctl.setRelay(modelData.value)
                            }
                        }
                    }
                }
            }
        }

        // ---- platforms
        Flickable {
            Layout.fillWidth: true
            Layout.preferredHeight: 34
            contentWidth: platformRow.implicitWidth
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Row {
                id: platformRow
                spacing: 6
                Repeater {
                    model: [6, 1, 2, 0]
                    delegate: SwitcherChip {
                        objectName: "platformChip" + modelData
                        label: ctl.platformLabel(modelData)
                        source: modelData
                        iconSize: 14
                        height: 34
                        bold: true
                        selected: ctl.targetPlatform === modelData
                        badge: ctl.trackSource === modelData ? "текущий" : ""
                        onTapped: ctl.choosePlatform(modelData)
                    }
                }
            }
        }

        // ---- best match
        Rectangle {
            id: bestCard
            objectName: "bestMatchCard"
            readonly property var best: ctl.results.length > 0 ? ctl.results[0] : null
            visible: !ctl.isSearching && best !== null
            Layout.fillWidth: true
            Layout.preferredHeight: visible ? 66 : 0
            radius: 14
            color: Qt.rgba(0.063, 0.725, 0.506, 0.08)
            border.width: 1
            border.color: Qt.rgba(0.063, 0.725, 0.506, 0.35)
            RowLayout {
                anchors.fill: parent
                anchors.margins: 12
                spacing: 12
                SwitcherArtwork { size: 42; url: bestCard.best ? bestCard.best.artworkUrl : "" }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        text: dialog.english ? "BEST MATCH" : "НАЙДЕНО СОВПАДЕНИЕ"
                        color: dialog.green
                        font.pixelSize: 10
                        font.weight: Font.Bold
                        font.letterSpacing: 0.6
                        font.family: ShellAppearance.fontFamily
                    }
                    Text {
                        Layout.fillWidth: true
                        text: bestCard.best ? bestCard.best.title : ""
                        color: "white"
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        font.family: ShellAppearance.fontFamily
                        elide: Text.ElideRight
                    }
                    Text {
                        Layout.fillWidth: true
                        text: bestCard.best ? bestCard.best.artist : ""
                        color: Qt.rgba(1, 1, 1, 0.55)
                        font.pixelSize: 12
                        font.family: ShellAppearance.fontFamily
                        elide: Text.ElideRight
                    }
                }
                Rectangle {
                    objectName: "switchButton"
                    Layout.preferredWidth: switchRow.implicitWidth + 24
                    Layout.preferredHeight: 34
                    radius: 17
                    color: switchArea.containsMouse ? Qt.lighter(dialog.green, 1.1) : dialog.green
                    Row {
                        id: switchRow
                        anchors.centerIn: parent
                        spacing: 6
                        SvgIcon { anchors.verticalCenter: parent.verticalCenter; width: 12; height: 12; source: "qrc:/sorvane/icons/browse/play.svg"; color: "white" }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: dialog.english ? "Switch" : "Включить"
                            color: "white"
                            font.pixelSize: 13
                            font.weight: Font.Bold
                            font.family: ShellAppearance.fontFamily
                        }
                    }
                    MouseArea { id: switchArea; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: ctl.selectResult(0) }
                }
            }
        }

        // ---- search field
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            radius: 12
            color: Qt.rgba(1, 1, 1, 0.05)
            border.width: 1
            border.color: query.activeFocus ? Qt.rgba(0.063, 0.725, 0.506, 0.6) : Qt.rgba(1, 1, 1, 0.08)
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 6
                spacing: 8
                SvgIcon { Layout.preferredWidth: 16; Layout.preferredHeight: 16; source: "qrc:/sorvane/icons/browse/search.svg"; color: Qt.rgba(1, 1, 1, 0.5) }
                TextInput {
                    id: query
                    objectName: "switcherQuery"
                    Layout.fillWidth: true
                    text: ctl.query
                    color: "white"
                    font.pixelSize: 14
                    font.family: ShellAppearance.fontFamily
                    selectByMouse: true
                    clip: true
                    onTextEdited: ctl.query = text
                    onAccepted: ctl.runSearch()
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: query.text.length === 0
                        text: dialog.english ? "Search track on platform..." : "Искать трек на площадке..."
                        color: Qt.rgba(1, 1, 1, 0.35)
                        font.pixelSize: 13
                        font.family: ShellAppearance.fontFamily
                    }
                }
                Item {
                    objectName: "switcherClear"
                    visible: dialog.clearShown
                    Layout.preferredWidth: 28
                    Layout.preferredHeight: 28
                    SvgIcon { anchors.centerIn: parent; width: 14; height: 14; source: "qrc:/sorvane/icons/browse/close.svg"; color: Qt.rgba(1, 1, 1, 0.6) }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: { ctl.query = ""; query.text = ""; dialog.clearShown = false; }
                    }
                }
                Item {
                    id: searchButton
                    objectName: "switcherSearch"
                    Layout.preferredWidth: 28
                    Layout.preferredHeight: 28
                    SvgIcon { anchors.centerIn: parent; width: 16; height: 16; source: "qrc:/sorvane/icons/browse/refresh.svg"; color: Qt.rgba(1, 1, 1, 0.7) }
                    MouseArea { id: searchArea; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: ctl.runSearch() }
                    ShellToolTip { visible: searchArea.containsMouse; text: dialog.english ? "Search" : "Искать" }
                }
            }
        }

        // ---- body
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            BusyIndicator {
                objectName: "switcherSpinner"
                anchors.centerIn: parent
                visible: ctl.isSearching
                running: visible
            }
            Text {
                objectName: "switcherError"
                anchors.centerIn: parent
                width: parent.width - 40
                visible: !ctl.isSearching && ctl.error.length > 0
                text: ctl.error
                color: "#EF4444"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                font.pixelSize: 13
                font.family: ShellAppearance.fontFamily
            }
            Text {
                objectName: "switcherNoMatch"
                anchors.centerIn: parent
                visible: !ctl.isSearching && ctl.error.length === 0 && ctl.results.length === 0
                text: dialog.english ? "No matching tracks found on this platform" : "На этой площадке совпадений не найдено"
                color: Qt.rgba(1, 1, 1, 0.5)
                font.pixelSize: 13
                font.family: ShellAppearance.fontFamily
            }
            ListView {
                objectName: "switcherResults"
                anchors.fill: parent
                visible: !ctl.isSearching && ctl.error.length === 0 && ctl.results.length > 0
                clip: true
                spacing: 4
                boundsBehavior: Flickable.StopAtBounds
                model: ctl.results
                delegate: Rectangle {
                    objectName: "switcherResult"
                    width: ListView.view.width
                    height: 56
                    radius: 10
                    color: rowArea.containsMouse ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
                    MouseArea { id: rowArea; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: ctl.selectResult(index) }
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 8
                        anchors.rightMargin: 8
                        spacing: 10
                        SwitcherArtwork { size: 40; url: modelData.artworkUrl }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 1
                            Text { Layout.fillWidth: true; text: modelData.title; color: "white"; font.pixelSize: 13; font.weight: Font.Medium; font.family: ShellAppearance.fontFamily; elide: Text.ElideRight }
                            Text { Layout.fillWidth: true; text: modelData.artist; color: Qt.rgba(1, 1, 1, 0.5); font.pixelSize: 12; font.family: ShellAppearance.fontFamily; elide: Text.ElideRight }
                        }
                        SourceServiceIcon { source: modelData.source; size: 14 }
                        Text {
                            objectName: "resultLength"
                            text: ctl.formatLength(modelData.duration)
                            color: Qt.rgba(1, 1, 1, 0.5)
                            font.pixelSize: 12
                            font.family: ShellAppearance.monoFontFamily
                        }
                        Rectangle {
                            Layout.preferredWidth: 30
                            Layout.preferredHeight: 30
                            radius: 15
                            color: Qt.rgba(0.063, 0.725, 0.506, 0.2)
                            SvgIcon { anchors.centerIn: parent; width: 12; height: 12; source: "qrc:/sorvane/icons/browse/play.svg"; color: dialog.green }
                            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: ctl.selectResult(index) }
                        }
                    }
                }
            }
        }
    }
}
