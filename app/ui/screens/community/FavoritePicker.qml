import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvane

// The own profile's favourite artist or track: a field, the now-playing line (tracks), chips to pick
// from, and Clear / Cancel / Save.
Popup {
    id: picker
    objectName: "favoritePicker"
    property bool trackMode: true
    property string stored: ""
    property string nowPlaying: ""
    property var chips: []
    readonly property bool en: ShellLanguage.isEn
    property bool openedEnglish: false
    signal store(string text)
    // The picker keeps the language it opened in, as it keeps its snapshots; a switch shows at the next opening.
    function t(ru, en) { return picker.openedEnglish ? en : ru; }

    function ask(isTrack, current, playing, entries) {
        trackMode = isTrack;
        stored = current;
        nowPlaying = playing;
        chips = entries;
        openedEnglish = ShellLanguage.isEn;
        field.text = current;
        open();
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(trackMode ? 480 : 460, parent ? parent.width - 40 : 480)
    modal: true
    focus: true
    padding: 20
    onOpened: field.forceActiveFocus()
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.6) }
    background: Rectangle { radius: 18; color: "#14161b"; border.color: Qt.rgba(1, 1, 1, 0.1) }

    contentItem: Column {
        spacing: 12
        Item {
            width: parent.width
            height: 30
            Row {
                spacing: 8
                anchors.verticalCenter: parent.verticalCenter
                SvgIcon { width: 18; height: 18; source: "qrc:/sorvane/icons/community/" + (picker.trackMode ? "note" : "person") + ".svg"; color: "#2dd4bf" }
                CommunityText { text: picker.trackMode ? picker.t("Любимый трек", "Favorite Track") : picker.t("Любимый артист", "Favorite Artist"); size: 16; font.weight: Font.Bold }
            }
            ShellIconButton { anchors.right: parent.right; icon: "community/close"; size: 28; onClicked: picker.close() }
        }
        CommunityText {
            width: parent.width
            wrapMode: Text.WordWrap
            alpha: 0.6
            size: 12
            text: picker.trackMode
                  ? picker.t("Введите название любого трека или выберите из текущего / любимых:", "Type any track name or pick from now playing / liked tracks:")
                  : picker.t("Введите имя любого артиста или выберите из избранных ниже:", "Type any artist name or choose from your favorite artists below:")
        }
        TextField {
            id: field
            objectName: "favoriteField"
            width: parent.width
            leftPadding: 36
            color: "white"
            placeholderTextColor: Qt.rgba(1, 1, 1, 0.35)
            placeholderText: picker.t("Например: ", "e.g. ") + (picker.trackMode ? "Blinding Lights - The Weeknd" : "Daft Punk, Björk, Radiohead...")
            background: Rectangle { radius: 12; color: Qt.rgba(1, 1, 1, 0.06) }
            SvgIcon { x: 11; anchors.verticalCenter: parent.verticalCenter; width: 15; height: 15; source: "qrc:/sorvane/icons/community/search.svg"; color: Qt.rgba(1, 1, 1, 0.5) }
            ShellIconButton { visible: field.text.length > 0; anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; size: 26; icon: "community/clear"; onClicked: field.text = "" }
        }
        Rectangle {
            visible: picker.trackMode && picker.nowPlaying.length > 0
            width: parent.width
            height: visible ? 36 : 0
            radius: 10
            color: Qt.rgba(0.18, 0.83, 0.75, 0.12)
            CommunityText { anchors.fill: parent; anchors.margins: 10; verticalAlignment: Text.AlignVCenter; size: 12; text: picker.t("Сейчас играет: ", "Now playing: ") + picker.nowPlaying }
            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: field.text = picker.nowPlaying }
        }
        CommunityText {
            visible: picker.chips.length > 0
            size: 12
            alpha: 0.6
            text: picker.trackMode ? picker.t("Из ваших любимых треков:", "From your liked tracks:") : picker.t("Из ваших избранных:", "From your favorites:")
        }
        Flickable {
            visible: picker.chips.length > 0
            width: parent.width
            height: Math.min(flow.implicitHeight, picker.trackMode ? 140 : 120)
            contentHeight: flow.implicitHeight
            clip: true
            Flow {
                id: flow
                width: parent.width
                spacing: 6
                Repeater {
                    model: picker.chips
                    delegate: Rectangle {
                        required property string modelData
                        readonly property bool chosen: field.text.trim().toLowerCase() === modelData.toLowerCase()
                        height: 28
                        width: Math.min(chipText.implicitWidth + 20, flow.width)
                        radius: 14
                        color: chosen ? Qt.rgba(0.18, 0.83, 0.75, 0.3) : Qt.rgba(1, 1, 1, 0.07)
                        CommunityText { id: chipText; anchors.centerIn: parent; width: Math.min(implicitWidth, flow.width - 20); text: modelData; size: 12 }
                        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: field.text = modelData }
                    }
                }
            }
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            CommunityButton {
                visible: picker.stored.trim().length > 0
                kind: "outlined"
                text: picker.t("Очистить", "Clear")
                onClicked: { picker.store(""); picker.close(); }
            }
            CommunityButton { kind: "outlined"; text: picker.t("Отмена", "Cancel"); onClicked: picker.close() }
            CommunityButton {
                objectName: "favoriteSave"
                text: picker.t("Сохранить", "Save")
                onClicked: { picker.store(field.text.trim()); picker.close(); }
            }
        }
    }
}
