import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvane

// One theme of the catalogue at a large size: name, author and counts of a published theme, and a
// 16:9 picture of the player with it: the published preview, or the player page rendered here at
// second 42 with the lyrics open. Apply and edit are the catalogue's; this dialog closes, then runs them.
Popup {
    id: dialog
    objectName: "themeDetailsDialog"
    property QtObject controller
    property int index: -1
    property var card: ({})
    readonly property bool hasPublishedPreview: card.hasListing === true && (card.previewUrl || "") !== ""
    readonly property real windowWidth: parent ? parent.width : 1200
    readonly property real windowHeight: parent ? parent.height : 800

    function show(i) {
        index = i;
        card = controller.card(i);
        job.clear();
        open();
        if (!hasPublishedPreview) Qt.callLater(renderPage);
    }
    function renderPage() {
        if (job.running || !opened) return;
        job.start(controller.themeJson(index), controller.sampleTrack(), [3], false, 1, 42, true);
    }

    ThemePreviewJob { id: job }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(1050, windowWidth - 40)
    height: Math.min(760, windowHeight - 40)
    padding: 20
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // A render that ends after closing is dropped.
    onClosed: job.clear()
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.6) }
    background: Rectangle { radius: 24; color: "#121216"; border.width: 1; border.color: Qt.rgba(1, 1, 1, 0.08) }

    contentItem: ColumnLayout {
        spacing: 12
        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: dialog.card.name || ""
                elide: Text.ElideRight
                color: ShellAppearance.theme.onSurface
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 22
                font.weight: Font.Bold
            }
            ShellIconButton { objectName: "detailsClose"; icon: "close"; tooltip: "Закрыть"; onClicked: dialog.close() }
        }
        Row {
            visible: dialog.card.hasListing === true
            spacing: 8
            Rectangle {
                visible: (dialog.card.authorAvatar || "") !== ""
                width: 22; height: 22; radius: 11
                color: Qt.rgba(1, 1, 1, 0.16)
                NetworkImageView { anchors.fill: parent; radius: 11; source: parent.visible ? dialog.card.authorAvatar : "" }
            }
            Text {
                objectName: "detailsAuthor"
                color: ShellAppearance.theme.onSurfaceVariant
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 13
                text: ShellLanguage.pick("Автор: ", "Author: ") + (dialog.card.authorName || "")
            }
            SorvaneDevBadge {
                username: dialog.card.authorUsername
                displayName: dialog.card.authorName
                visible: isDev
                size: 12
            }
            Text {
                color: ShellAppearance.theme.onSurfaceVariant
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 13
                text: "· " + (dialog.card.downloadsCount || 0) + " " + ShellLanguage.pick("установок", "installs")
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Rectangle {
                id: box
                objectName: "detailsScreenshot"
                readonly property real fitWidth: Math.min(parent.width, parent.height * 16 / 9)
                width: fitWidth
                height: fitWidth * 9 / 16
                anchors.centerIn: parent
                radius: 12
                clip: true
                color: dialog.card.background || "#080809"
                NetworkImageView {
                    anchors.fill: parent
                    visible: dialog.hasPublishedPreview
                    source: visible ? dialog.card.previewUrl : ""
                    fillMode: Image.PreserveAspectFit
                }
                Image {
                    objectName: "detailsRendered"
                    anchors.fill: parent
                    visible: !dialog.hasPublishedPreview && job.imageUrl.toString() !== ""
                    source: job.imageUrl
                    fillMode: Image.PreserveAspectFit
                    cache: false
                }
                BusySpinner {
                    anchors.centerIn: parent
                    visible: !dialog.hasPublishedPreview && job.running && job.imageUrl.toString() === ""
                }
                Text {
                    anchors.centerIn: parent
                    visible: !dialog.hasPublishedPreview && !job.running && job.imageUrl.toString() === ""
                    width: parent.width - 40
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    color: ShellAppearance.theme.onSurfaceVariant
                    font.family: ShellAppearance.fontFamily
                    text: job.error !== "" ? job.error : ShellLanguage.pick("Не удалось создать скриншот", "Failed to generate screenshot")
                }
            }
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.maximumHeight: 80
            visible: dialog.card.hasListing === true && (dialog.card.description || "").trim() !== ""
            Text {
                width: parent.width
                text: dialog.card.description || ""
                wrapMode: Text.WordWrap
                color: ShellAppearance.theme.onSurfaceVariant
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 13
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Text {
                visible: dialog.windowWidth >= 600 && dialog.card.hasListing === true
                text: "♥ " + (dialog.card.likesCount || 0)
                color: ShellAppearance.theme.onSurface
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 14
            }
            Item { Layout.fillWidth: true }
            ShellTextButton {
                objectName: "refreshScreenshot"
                visible: !dialog.hasPublishedPreview && dialog.windowWidth >= 600
                kind: "outlined"
                leadingIcon: "refresh"
                enabled: !job.running
                text: ShellLanguage.pick("Обновить скриншот", "Refresh screenshot")
                onClicked: dialog.renderPage()
            }
            ShellIconButton {
                visible: !dialog.hasPublishedPreview && dialog.windowWidth < 600
                icon: "refresh"
                enabled: !job.running
                tooltip: ShellLanguage.pick("Обновить скриншот", "Refresh screenshot")
                onClicked: dialog.renderPage()
            }
            ShellTextButton {
                objectName: "detailsEdit"
                kind: "outlined"
                enabled: dialog.card.usable !== false
                text: (dialog.card.hasListing !== true || dialog.card.isInstalled === true)
                      ? ShellLanguage.pick("Редактировать", "Edit theme") : ShellLanguage.pick("Создать копию", "Clone & Edit")
                onClicked: { const i = dialog.index; dialog.close(); dialog.controller.edit(i); }
            }
            ShellTextButton {
                objectName: "detailsApply"
                leadingIcon: "check_seal"
                enabled: dialog.card.usable !== false
                text: ShellLanguage.pick("Применить", "Apply")
                onClicked: { const i = dialog.index; dialog.close(); dialog.controller.apply(i, false); }
            }
        }
    }
}
