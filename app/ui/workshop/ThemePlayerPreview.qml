import QtQuick
import Sorvane

// The picture on top of a workshop card: the listing's published preview alone, or the theme's own
// backdrop (or a swatch of its colours) with a label of what it brings.
Item {
    id: root
    // The card's inputs (ThemeWorkshopController.card()).
    property var card: ({})
    readonly property string previewUrl: card.previewUrl || ""
    readonly property string backdrop: card.backgroundPicture || ""
    clip: true

    // The swatch: the theme's background to its accent at 55 %.
    Rectangle {
        objectName: "themeSwatch"
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: root.card.background || "#080809" }
            GradientStop { position: 1; color: ShellAppearance.colorWithAlpha(root.card.primary || "#1db954", 0.55) }
        }
        rotation: 0
    }
    NetworkImageView {
        anchors.fill: parent
        visible: root.previewUrl !== ""
        source: root.previewUrl
    }
    NetworkImageView {
        anchors.fill: parent
        visible: root.previewUrl === "" && root.backdrop.startsWith("http")
        source: visible ? root.backdrop : ""
    }
    // A GIF backdrop plays; a file that cannot be read leaves the swatch.
    Loader {
        anchors.fill: parent
        active: root.previewUrl === "" && root.card.backgroundIsGif === true && (root.card.backgroundGifPath || "") !== ""
        visible: item !== null && item.status !== "failed"
        sourceComponent: GifFramePlayer {
            objectName: "workshopGifPreview"
            path: root.card.backgroundGifPath
            fit: "cover"
            playbackSpeed: 1
        }
    }
    Image {
        anchors.fill: parent
        visible: root.previewUrl === "" && root.backdrop !== "" && !root.backdrop.startsWith("http") && status === Image.Ready
        source: root.previewUrl === "" && !root.card.backgroundIsGif && !root.backdrop.startsWith("http") ? root.backdrop : ""
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
    }
    // Nothing is drawn over a published preview.
    Rectangle {
        anchors.fill: parent
        visible: root.previewUrl === ""
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.78) }
        }
    }
    Row {
        visible: root.previewUrl === ""
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        spacing: 8
        Rectangle { width: 10; height: 10; radius: 5; color: root.card.primary || "#1db954"; anchors.verticalCenter: parent.verticalCenter }
        Text {
            color: "white"
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 12
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            text: (root.card.particleEffect || "none") === "none" ? "Тема оформления" : "Эффект · " + root.card.particleEffect
        }
    }
}
