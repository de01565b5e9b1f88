import QtQuick
import QtQuick.Controls
import Sorvane

// A new playlist from scratch (offline on this computer or online in the account) or imported from a
// link of another service, or an own playlist's title, description, cover and visibility edited.
// Closes with the playlist it made or edited, or undefined.
Popup {
    id: dialog
    objectName: "createPlaylistDialog"

    signal finished(var playlist)
    // A floating message for the shell (after an import).
    signal notice(string text)
    property var result: undefined
    readonly property alias controller: controller
    readonly property bool en: ShellLanguage.isEn
    readonly property color accent: ShellAppearance.accent
    readonly property color textColor: "#f2f2f5"
    readonly property color mutedColor: Qt.rgba(1, 1, 1, 0.55)
    readonly property bool importTab: controller.selectedTab === CreatePlaylistController.Import


    // options: {defaultOffline, editPlaylistId, initialTab ("scratch" | "import"), initialTitle}
    function show(options) {
        const o = options || {};
        result = undefined;
        controller.configure(o.defaultOffline === true, o.editPlaylistId || "",
                             o.initialTab === "import" ? CreatePlaylistController.Import : CreatePlaylistController.Scratch,
                             o.initialTitle || "");
        titleField.text = controller.startTitle;
        descriptionField.text = controller.startDescription;
        coverField.text = controller.startCover;
        linkField.text = "";
        open();
    }
    function submit() {
        if (dialog.importTab) controller.submitImport(linkField.text);
        else controller.submit(titleField.text, descriptionField.text, coverField.text);
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 480
    height: Math.min(content.implicitHeight, parent ? parent.height - 40 : content.implicitHeight)
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onAboutToShow: controller.shown = true
    onOpened: (dialog.importTab ? linkField : titleField).input.forceActiveFocus()
    onClosed: { controller.shown = false; dialog.finished(dialog.result); }

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.65) }
    enter: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
            NumberAnimation { property: "scale"; from: 0.95; to: 1; duration: 220; easing.type: Easing.OutCubic }
        }
    }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150 } }

    CreatePlaylistController {
        id: controller
        onFinished: (playlist) => { dialog.result = playlist; dialog.close(); }
        onSignInRequested: NavigationService.showAccountSignIn()
        onCoverPicked: (path) => { coverField.text = path; }
        onNotice: (text) => dialog.notice(text)
    }

    background: Rectangle {
        radius: 24
        color: Qt.rgba(0.07, 0.07, 0.09, 0.97)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.09)
    }

    contentItem: Flickable {
        id: flick
        clip: true
        contentWidth: width
        contentHeight: content.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: flick.contentHeight > flick.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

        Column {
            id: content
            width: flick.width
            padding: 26
            spacing: 16
            readonly property real innerWidth: width - 2 * padding

            // Header.
            Item {
                width: content.innerWidth
                height: 50
                SorvaneLogo {
                    id: logo
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    size: 44
                    glow: true
                }
                Column {
                    anchors.left: logo.right
                    anchors.leftMargin: 14
                    anchors.right: closeButton.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 3
                    Text {
                        objectName: "createPlaylistTitle"
                        width: parent.width
                        text: controller.editMode ? ShellLanguage.pick("Редактировать плейлист", "Edit Playlist")
                              : dialog.importTab ? ShellLanguage.pick("Импорт плейлиста", "Import a playlist")
                              : ShellLanguage.pick("Создать плейлист", "Create a playlist")
                        color: dialog.textColor
                        elide: Text.ElideRight
                        font.family: ShellAppearance.fontFamily
                        font.pixelSize: 20
                        font.weight: Font.Bold
                    }
                    Text {
                        objectName: "createPlaylistSubtitle"
                        width: parent.width
                        text: dialog.importTab ? ShellLanguage.pick("Импортируйте плейлист из Spotify, YouTube или других",
                                                           "Import an existing playlist from Spotify or YouTube")
                              : controller.isOffline ? ShellLanguage.pick("Хранится локально на этом ПК", "Stored locally on this device")
                              : ShellLanguage.pick("Синхронизируется с аккаунтом Sorvane", "Synced with Sorvane Account")
                        color: dialog.mutedColor
                        elide: Text.ElideRight
                        font.family: ShellAppearance.fontFamily
                        font.pixelSize: 13
                    }
                }
                ShellIconButton {
                    id: closeButton
                    objectName: "createPlaylistClose"
                    anchors.right: parent.right
                    anchors.top: parent.top
                    size: 32
                    iconSize: 16
                    icon: "account/close"
                    iconColor: dialog.mutedColor
                    hoverFill: Qt.rgba(0.5, 0.5, 0.5, 0.18)
                    pressedFill: Qt.rgba(0.5, 0.5, 0.5, 0.26)
                    onClicked: dialog.close()
                }
            }

            // Tab switch.
            Rectangle {
                visible: !controller.editMode
                width: content.innerWidth
                height: 42
                radius: 13
                color: Qt.rgba(1, 1, 1, 0.05)
                Rectangle {
                    x: dialog.importTab ? parent.width / 2 + 2 : 4
                    y: 4
                    width: parent.width / 2 - 6
                    height: parent.height - 8
                    radius: 10
                    color: Qt.rgba(dialog.accent.r, dialog.accent.g, dialog.accent.b, 0.22)
                    border.width: 1
                    border.color: Qt.rgba(dialog.accent.r, dialog.accent.g, dialog.accent.b, 0.45)
                    Behavior on x { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
                }
                Row {
                    anchors.fill: parent
                    Repeater {
                        model: [{ ru: "С нуля", en: "From the scratch", tab: CreatePlaylistController.Scratch, name: "tabScratch" },
                                { ru: "Импорт", en: "Import", tab: CreatePlaylistController.Import, name: "tabImport" }]
                        Item {
                            required property var modelData
                            objectName: modelData.name
                            width: parent.width / 2
                            height: parent.height
                            Text {
                                anchors.centerIn: parent
                                text: ShellLanguage.pick(modelData.ru, modelData.en)
                                color: controller.selectedTab === modelData.tab ? dialog.textColor : dialog.mutedColor
                                font.family: ShellAppearance.fontFamily
                                font.pixelSize: 14
                                font.weight: Font.DemiBold
                            }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: controller.selectTab(modelData.tab)
                            }
                        }
                    }
                }
            }

            AccountErrorBox {
                objectName: "createPlaylistError"
                width: content.innerWidth
                text: controller.errorText
            }

            // ---- from scratch
            Column {
                id: scratch
                visible: !dialog.importTab
                width: content.innerWidth
                spacing: 14

                Row {
                    visible: !controller.editMode
                    width: parent.width
                    spacing: 10
                    PlaylistKindOption {
                        objectName: "kindOffline"
                        width: (parent.width - 10) / 2
                        selected: controller.isOffline
                        icon: "qrc:/sorvane/icons/cloud_playlists/computer.svg"
                        title: ShellLanguage.pick("Оффлайн-плейлист", "Offline Playlist")
                        line: ShellLanguage.pick("Треки с ПК и онлайн", "PC & online tracks")
                        onChosen: controller.chooseOffline()
                    }
                    PlaylistKindOption {
                        objectName: "kindOnline"
                        width: (parent.width - 10) / 2
                        selected: !controller.isOffline
                        dimmed: !controller.signedIn
                        icon: "qrc:/sorvane/icons/cloud_playlists/cloud.svg"
                        title: ShellLanguage.pick("Онлайн-плейлист", "Online Playlist")
                        line: ShellLanguage.pick("Синхронизация в облаке", "Cloud synced")
                        onChosen: controller.chooseOnline()
                    }
                }

                PlaylistFieldLabel { text: ShellLanguage.pick("Название *", "Playlist title *") }
                AccountField {
                    id: titleField
                    objectName: "playlistTitleField"
                    width: parent.width
                    hint: ShellLanguage.pick("Например: Ночной чилл, Рок 90-х...", "e.g. Night Chill, Synthwave 80s...")
                    onAccepted: dialog.submit()
                }

                PlaylistFieldLabel { text: ShellLanguage.pick("Описание", "Description") }
                PlaylistTextArea {
                    id: descriptionField
                    objectName: "playlistDescriptionField"
                    width: parent.width
                    hint: ShellLanguage.pick("Кратко о настроении плейлиста...", "Brief description or vibe of the playlist...")
                }

                Item {
                    width: parent.width
                    height: 34
                    PlaylistFieldLabel {
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        text: ShellLanguage.pick("Обложка", "Cover artwork")
                    }
                    ShellTextButton {
                        objectName: "pickCoverButton"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        kind: "outlined"
                        text: ShellLanguage.pick("С устройства", "From device")
                        leadingIcon: "qrc:/sorvane/icons/cloud_playlists/image.svg"
                        minHeight: 32
                        radius: 9
                        fontSize: 12
                        textColor: dialog.textColor
                        onClicked: controller.pickCover()
                    }
                }
                Rectangle {
                    objectName: "pickedCoverTile"
                    visible: controller.pickedCover !== ""
                    width: parent.width
                    height: 60
                    radius: 12
                    color: Qt.rgba(1, 1, 1, 0.05)
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.10)
                    Image {
                        id: preview
                        x: 8
                        anchors.verticalCenter: parent.verticalCenter
                        width: 44
                        height: 44
                        sourceSize: Qt.size(88, 88)
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                        source: controller.pickedCover !== "" ? "file://" + controller.pickedCover : ""
                    }
                    Column {
                        anchors.left: preview.right
                        anchors.leftMargin: 12
                        anchors.right: clearCover.left
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Text {
                            width: parent.width
                            text: controller.pickedCoverName
                            color: dialog.textColor
                            elide: Text.ElideMiddle
                            font.family: ShellAppearance.fontFamily
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                        }
                        Text {
                            text: ShellLanguage.pick("Выбрано с устройства", "Selected from device")
                            color: dialog.mutedColor
                            font.family: ShellAppearance.fontFamily
                            font.pixelSize: 11
                        }
                    }
                    ShellIconButton {
                        id: clearCover
                        objectName: "clearCoverButton"
                        anchors.right: parent.right
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        size: 30
                        iconSize: 14
                        icon: "account/close"
                        iconColor: dialog.mutedColor
                        onClicked: controller.clearPickedCover()
                    }
                }
                AccountField {
                    id: coverField
                    objectName: "playlistCoverField"
                    width: parent.width
                    hint: ShellLanguage.pick("Адрес картинки (https://...) или путь к файлу", "Image address (https://...) or file path")
                    iconSource: "qrc:/sorvane/icons/library/link.svg"
                    onTextChanged: controller.coverEdited(text)
                    onAccepted: dialog.submit()
                }

                Text {
                    visible: controller.isOffline
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: ShellLanguage.pick("Оффлайн-плейлисты приватны и хранятся локально на этом ПК.",
                                    "Offline playlists are private and stored locally on this PC.")
                    color: dialog.mutedColor
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 12
                }
                Rectangle {
                    objectName: "visibilityRow"
                    visible: !controller.isOffline
                    width: parent.width
                    height: 58
                    radius: 12
                    color: Qt.rgba(1, 1, 1, 0.04)
                    SvgIcon {
                        id: visibilityIcon
                        x: 14
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20
                        height: 20
                        source: controller.isPublic ? "qrc:/sorvane/icons/cloud_playlists/globe.svg"
                                                    : "qrc:/sorvane/icons/cloud_playlists/lock.svg"
                        color: controller.isPublic ? dialog.accent : dialog.mutedColor
                    }
                    Column {
                        anchors.left: visibilityIcon.right
                        anchors.leftMargin: 12
                        anchors.right: toggle.left
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Text {
                            text: controller.isPublic ? ShellLanguage.pick("Публичный плейлист", "Public Playlist")
                                                      : ShellLanguage.pick("Приватный плейлист", "Private Playlist")
                            color: dialog.textColor
                            font.family: ShellAppearance.fontFamily
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                        }
                        Text {
                            text: controller.isPublic ? ShellLanguage.pick("Виден в сообществе и поиске", "Visible in community and search")
                                                      : ShellLanguage.pick("Виден только вам", "Visible only to you")
                            color: dialog.mutedColor
                            font.family: ShellAppearance.fontFamily
                            font.pixelSize: 11
                        }
                    }
                    PlaylistToggle {
                        id: toggle
                        objectName: "publicToggle"
                        anchors.right: parent.right
                        anchors.rightMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        checked: controller.isPublic
                        onToggled: controller.isPublic = !controller.isPublic
                    }
                }
            }

            // ---- import
            Column {
                visible: dialog.importTab
                width: content.innerWidth
                spacing: 12
                Item {
                    width: parent.width
                    height: linkField.implicitHeight
                    AccountField {
                        id: linkField
                        objectName: "importLinkField"
                        anchors.left: parent.left
                        anchors.right: linkButtons.left
                        anchors.rightMargin: 8
                        hint: ShellLanguage.pick("Вставьте ссылку...", "Paste a link...")
                        iconSource: "qrc:/sorvane/icons/library/link.svg"
                        onTextChanged: controller.detectLink(text)
                        onAccepted: dialog.submit()
                    }
                    Row {
                        id: linkButtons
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        ShellIconButton {
                            objectName: "clearLinkButton"
                            visible: linkField.text.length > 0
                            size: 38
                            iconSize: 16
                            icon: "account/close"
                            iconColor: dialog.mutedColor
                            onClicked: { linkField.text = ""; controller.detectLink(""); }
                        }
                        ShellIconButton {
                            objectName: "pasteLinkButton"
                            size: 38
                            iconSize: 18
                            icon: "cloud_playlists/paste"
                            iconColor: dialog.textColor
                            tooltip: ShellLanguage.pick("Вставить из буфера", "Paste from clipboard")
                            onClicked: {
                                const text = controller.pasteLink();
                                if (text.length > 0) linkField.text = text;
                            }
                        }
                    }
                }
                Text {
                    objectName: "detectedPlatform"
                    visible: controller.detectedPlatform !== ""
                    text: ShellLanguage.pick("Обнаружен сервис: ", "Detected: ") + controller.detectedPlatform
                    color: "#4ade80"
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: ShellLanguage.pick("Будет сохранён в Оффлайн-плейлисты для мгновенного доступа.",
                                    "Will be saved to your Offline Playlists for instant playback.")
                    color: dialog.mutedColor
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 12
                }
            }

            // Buttons.
            Row {
                width: content.innerWidth
                spacing: 10
                AccountButton {
                    objectName: "createPlaylistCancel"
                    width: (parent.width - 10) / 2
                    filled: false
                    text: ShellLanguage.pick("Отмена", "Cancel")
                    onClicked: dialog.close()
                }
                AccountButton {
                    objectName: "createPlaylistSubmit"
                    width: (parent.width - 10) / 2
                    text: dialog.importTab ? ShellLanguage.pick("Импортировать", "Import")
                          : controller.editMode ? ShellLanguage.pick("Сохранить", "Save Changes")
                          : ShellLanguage.pick("Создать", "Create")
                    busy: controller.isSaving
                    enabled: !controller.isSaving
                    onClicked: dialog.submit()
                }
            }
        }
    }
}
