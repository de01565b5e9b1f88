import QtQuick
import QtQuick.Controls
import Sorvane

// One cell of the catalogue: the picture, the name with edit and options, the author or origin, a
// short description, and apply or install with, for published themes, the like button. It shows
// the controller's inputs and calls its actions; it holds no state of its own.
Rectangle {
    id: card
    property var cardData: ({})
    property QtObject controller
    readonly property int index: cardData.index !== undefined ? cardData.index : -1
    readonly property bool usable: cardData.usable !== false
    signal openRequested(int index)

    objectName: "themeCard_" + (cardData.themeId || "")
    height: 316
    radius: 16
    color: Qt.rgba(1, 1, 1, 0.04)
    border.width: cardData.isActive ? 2 : 1
    border.color: cardData.isActive ? ShellAppearance.accent : Qt.rgba(1, 1, 1, 0.1)
    clip: true

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.openRequested(card.index)
    }

    Column {
        anchors.fill: parent
        anchors.margins: 1
        spacing: 0

        Item {
            width: parent.width
            height: 136
            ThemePlayerPreview { anchors.fill: parent; card: card.cardData }
            // "Screenshots": the details dialog too.
            Rectangle {
                objectName: "screenshotsPill"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 8
                height: 24
                width: pillText.implicitWidth + 20
                radius: 12
                color: Qt.rgba(0, 0, 0, 0.6)
                Text {
                    id: pillText
                    anchors.centerIn: parent
                    color: "white"
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 11
                    text: "⤢ " + ShellLanguage.pick("Скриншоты", "Screenshots")
                }
                MouseArea { anchors.fill: parent; onClicked: card.openRequested(card.index) }
            }
        }

        Item { width: 1; height: 10 }

        Row {
            x: 14
            width: parent.width - 28
            height: 32
            spacing: 2
            Text {
                width: parent.width - 64
                anchors.verticalCenter: parent.verticalCenter
                color: ShellAppearance.theme.onSurface
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 15
                font.weight: Font.Bold
                elide: Text.ElideRight
                text: card.cardData.name || ""
            }
            ShellIconButton {
                objectName: "editButton"
                anchors.verticalCenter: parent.verticalCenter
                icon: "library/pencil"
                size: 30
                iconSize: 15
                enabled: card.usable
                tooltip: card.cardData.copyWording ? ShellLanguage.pick("Создать на основе", "Clone & Edit")
                                               : ShellLanguage.pick("Редактировать тему", "Edit theme")
                onClicked: card.controller.edit(card.index)
            }
            ShellIconButton {
                objectName: "optionsButton"
                anchors.verticalCenter: parent.verticalCenter
                icon: "more_vert"
                size: 30
                iconSize: 15
                tooltip: ShellLanguage.pick("Действия с темой", "Theme options")
                onClicked: menu.popup()
                Menu {
                    id: menu
                    MenuItem {
                        objectName: "menuEdit"
                        enabled: card.usable
                        text: card.cardData.copyWording ? ShellLanguage.pick("Создать на основе", "Clone & Edit")
                                                    : ShellLanguage.pick("Редактировать", "Edit")
                        onTriggered: card.controller.edit(card.index)
                    }
                    MenuItem {
                        objectName: "menuDelete"
                        visible: card.cardData.canDelete === true
                        height: visible ? implicitHeight : 0
                        text: ShellLanguage.pick("Удалить", "Delete")
                        onTriggered: card.controller.requestDelete(card.index)
                    }
                }
            }
        }

        Row {
            x: 14
            width: parent.width - 28
            height: 20
            spacing: 6
            Rectangle {
                visible: card.cardData.hasListing === true && (card.cardData.authorAvatar || "") !== ""
                width: 16
                height: 16
                radius: 8
                color: Qt.rgba(1, 1, 1, 0.16)
                anchors.verticalCenter: parent.verticalCenter
                NetworkImageView { anchors.fill: parent; radius: 8; source: parent.visible ? card.cardData.authorAvatar : "" }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                color: ShellAppearance.theme.onSurfaceVariant
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 12
                elide: Text.ElideRight
                text: card.cardData.hasListing ? (card.cardData.authorName || "")
                                           : card.cardData.isBuiltIn ? ShellLanguage.pick("Встроенная тема", "Built-in theme")
                                                                 : ShellLanguage.pick("В вашей библиотеке", "In your library")
            }
            SorvaneDevBadge {
                username: card.cardData.authorUsername
                displayName: card.cardData.authorName
                visible: card.cardData.hasListing === true && isDev
                size: 11
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        Text {
            x: 14
            width: parent.width - 28
            height: 40
            topPadding: 4
            color: card.usable ? ShellAppearance.theme.onSurfaceVariant : "#ff8a80"
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 12
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            text: card.usable ? (card.cardData.description || "")
                              : ShellLanguage.pick("Эту тему не удалось прочитать", "This theme cannot be read")
        }

        Item { width: 1; height: 8 }

        Row {
            x: 14
            width: parent.width - 28
            spacing: 8
            ShellTextButton {
                objectName: "applyButton"
                width: parent.width - (likeButton.visible ? likeButton.width + 8 : 0)
                minHeight: 40
                enabled: card.cardData.canApply === true
                busy: card.cardData.isApplying === true
                text: card.cardData.isActive ? "Применена"
                                         : (card.cardData.isInstalled || !card.cardData.hasListing) ? "Применить" : "Установить"
                onClicked: card.controller.apply(card.index, true)
            }
            ShellIconButton {
                id: likeButton
                objectName: "likeButton"
                visible: card.cardData.hasListing === true
                anchors.verticalCenter: parent.verticalCenter
                size: 40
                icon: card.cardData.liked ? "heart_fill" : "heart"
                iconColor: card.cardData.liked ? ShellAppearance.accent : ShellAppearance.theme.onSurfaceVariant
                tooltip: "Нравится · " + (card.cardData.likesCount || 0)
                enabled: card.usable
                onClicked: card.controller.like(card.index)
            }
        }
    }
}
