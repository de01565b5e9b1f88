import QtQuick
import QtQuick.Controls
import Sorvane

// The signed-in user's public profile (display name, user name, bio, avatar) and the two favourites this
// computer shows on it. Its texts are Russian except the favourites' labels and pickers.
Popup {
    id: dialog
    objectName: "sorvaneEditProfileDialog"

    // Emitted once when the editor closes: true after a successful save, undefined otherwise.
    signal finished(var result)
    property var result: undefined
    readonly property alias controller: controller
    readonly property color accent: ShellAppearance.accent
    readonly property bool en: ShellLanguage.isEn

    function show() {
        result = undefined;
        displayNameField.text = controller.displayName;
        usernameField.text = controller.username;
        bioField.text = controller.bio;
        artistField.text = controller.favoriteArtist;
        trackField.text = controller.favoriteTrack;
        open();
    }
    function pickAvatar() { if (!controller.uploading) controller.pickAvatar(); }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 440
    height: Math.min(implicitHeight, parent ? parent.height - 40 : implicitHeight)
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    onOpened: controller.shown = true
    onClosed: { controller.shown = false; dialog.finished(dialog.result); }

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.70) }
    enter: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
            NumberAnimation { property: "scale"; from: 0.94; to: 1; duration: 220; easing.type: Easing.OutCubic }
        }
    }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150 } }

    SorvaneEditProfileController {
        id: controller
        onSaved: { toast.show("Профиль успешно обновлен!"); dialog.result = true; dialog.close(); }
        onAvatarUploaded: toast.show("Аватарка успешно обновлена!")
        onFramingRequested: (path) => cropper.show(path)
        onSignedOut: dialog.close()
    }
    SorvaneAvatarCropperDialog {
        id: cropper
        onFinished: (path) => { if (path) controller.uploadPicked(path, true); }
    }
    AccountToast { id: toast }

    background: Rectangle {
        radius: 24
        color: Qt.rgba(0.07, 0.07, 0.09, 0.97)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.09)
    }

    contentItem: Flickable {
        id: scroller
        objectName: "profileScroller"
        implicitHeight: body.implicitHeight
        contentHeight: body.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: scroller.contentHeight > scroller.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

        Column {
            id: body
            width: dialog.width
            padding: 26
            spacing: 14
            readonly property real innerWidth: width - 2 * padding

            Item {
                width: body.innerWidth
                height: 34
                Text {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Редактировать профиль"
                    color: "#f2f2f5"
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 20
                    font.weight: Font.Bold
                }
                ShellIconButton {
                    objectName: "profileClose"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    size: 32
                    iconSize: 16
                    icon: "account/close"
                    iconColor: Qt.rgba(1, 1, 1, 0.6)
                    hoverFill: Qt.rgba(1, 1, 1, 0.10)
                    pressedFill: Qt.rgba(1, 1, 1, 0.16)
                    onClicked: dialog.close()
                }
            }

            // Avatar circle with its edit badge or upload veil.
            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 96
                height: 96
                Rectangle {
                    id: ring
                    anchors.fill: parent
                    radius: 48
                    color: "#1c1c22"
                    border.width: 2
                    border.color: dialog.accent
                    readonly property string address: controller.pickedAvatar.toString() !== "" ? controller.pickedAvatar.toString()
                                                                                                : controller.avatarAddress
                    SvgIcon {
                        anchors.centerIn: parent
                        visible: picture.status !== NetworkImageLoader.Ready && localPicture.status !== Image.Ready
                                 && !(picture.visible && picture.status === NetworkImageLoader.Loading)
                        width: 40
                        height: 40
                        source: "qrc:/sorvane/icons/account/person.svg"
                        color: Qt.rgba(1, 1, 1, 0.45)
                    }
                    NetworkImageView {
                        id: picture
                        anchors.fill: parent
                        anchors.margins: 3
                        radius: width / 2
                        visible: ring.address.startsWith("http")
                        source: visible ? ring.address : ""
                    }
                    AccountSpinner {
                        anchors.centerIn: parent
                        visible: picture.visible && picture.status === NetworkImageLoader.Loading
                        size: 22
                        color: dialog.accent
                    }
                    AccountRoundImage {
                        id: localPicture
                        anchors.fill: parent
                        anchors.margins: 3
                        visible: ring.address.startsWith("file:")
                        source: visible ? ring.address : ""
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 48
                        visible: controller.uploading
                        color: Qt.rgba(0, 0, 0, 0.55)
                        AccountSpinner {
                            anchors.centerIn: parent
                            size: 26
                            color: "white"
                        }
                    }
                }
                Rectangle {
                    visible: !controller.uploading
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    width: 28
                    height: 28
                    radius: 14
                    color: dialog.accent
                    border.width: 2
                    border.color: "#121216"
                    SvgIcon {
                        anchors.centerIn: parent
                        width: 14
                        height: 14
                        source: "qrc:/sorvane/icons/account/pencil.svg"
                        color: ShellAppearance.luminance(dialog.accent) > 0.55 ? "#101014" : "white"
                    }
                }
                MouseArea {
                    objectName: "avatarCircle"
                    anchors.fill: parent
                    enabled: !controller.uploading
                    cursorShape: Qt.PointingHandCursor
                    onClicked: dialog.pickAvatar()
                }
            }
            Text {
                objectName: "changeAvatar"
                anchors.horizontalCenter: parent.horizontalCenter
                text: controller.uploading ? "Загрузка..." : "Сменить аватарку"
                color: controller.uploading ? Qt.rgba(1, 1, 1, 0.4) : dialog.accent
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -6
                    enabled: !controller.uploading
                    cursorShape: Qt.PointingHandCursor
                    onClicked: dialog.pickAvatar()
                }
            }

            AccountErrorBox {
                objectName: "profileError"
                width: body.innerWidth
                text: controller.dialogError
            }

            AccountLabel { text: "Имя (отображаемое)" }
            AccountField {
                id: displayNameField
                objectName: "displayNameField"
                width: body.innerWidth
                hint: "Например, Ночной слушатель"
                iconSource: "qrc:/sorvane/icons/account/pencil.svg"
                maximumLength: 50
            }

            AccountLabel { text: "Имя пользователя (юз)" }
            AccountField {
                id: usernameField
                objectName: "usernameField"
                width: body.innerWidth
                hint: "username"
                prefix: "@"
                iconSource: "qrc:/sorvane/icons/account/person.svg"
                maximumLength: 30
            }
            Text {
                text: "От 3 до 30 символов: a-z, 0-9 и _"
                color: Qt.rgba(1, 1, 1, 0.38)
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 11
                topPadding: -8
            }

            AccountLabel { text: "О себе" }
            Rectangle {
                width: body.innerWidth
                height: 84
                radius: 12
                color: Qt.rgba(1, 1, 1, 0.05)
                border.width: bioField.activeFocus ? 1.5 : 1
                border.color: bioField.activeFocus ? dialog.accent : Qt.rgba(1, 1, 1, 0.10)
                SvgIcon {
                    id: bioIcon
                    x: 14
                    y: 14
                    width: 18
                    height: 18
                    source: "qrc:/sorvane/icons/account/text.svg"
                    color: bioField.activeFocus ? dialog.accent : Qt.rgba(1, 1, 1, 0.38)
                }
                TextEdit {
                    id: bioField
                    objectName: "bioField"
                    anchors.left: bioIcon.right
                    anchors.leftMargin: 10
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.top: parent.top
                    anchors.topMargin: 14
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 10
                    wrapMode: TextEdit.Wrap
                    color: "#f2f2f5"
                    selectByMouse: true
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 14
                    clip: true
                    onTextChanged: if (length > 160) remove(160, length)
                    Text {
                        anchors.fill: parent
                        visible: bioField.length === 0
                        text: "Расскажите о себе или своих музыкальных вкусах..."
                        wrapMode: Text.Wrap
                        color: Qt.rgba(1, 1, 1, 0.38)
                        font: bioField.font
                    }
                }
            }

            AccountPickerLabel {
                width: body.innerWidth
                text: dialog.en ? "Favorite Artist" : "Любимый исполнитель"
                tip: dialog.en ? "Pick from favorite artists" : "Выбрать из избранных артистов"
                entries: controller.artistEntries
                onPicked: (text) => artistField.text = text
            }
            AccountField {
                id: artistField
                objectName: "artistField"
                width: body.innerWidth
                hint: dialog.en ? "e.g. Radiohead, Земфира" : "Например, Radiohead, Земфира"
                iconSource: "qrc:/sorvane/icons/account/star.svg"
                maximumLength: 60
            }

            AccountPickerLabel {
                width: body.innerWidth
                text: dialog.en ? "Favorite Track" : "Любимый трек"
                tip: dialog.en ? "Pick from liked tracks" : "Выбрать из любимых треков"
                entries: controller.trackEntries
                onPicked: (text) => trackField.text = text
            }
            AccountField {
                id: trackField
                objectName: "trackField"
                width: body.innerWidth
                hint: dialog.en ? "e.g. Daft Punk - Get Lucky" : "Например, Кино - Группа крови"
                iconSource: "qrc:/sorvane/icons/account/music.svg"
                maximumLength: 80
            }

            Row {
                width: body.innerWidth
                spacing: 12
                topPadding: 6
                AccountButton {
                    width: (parent.width - parent.spacing) / 2
                    filled: false
                    text: "Отмена"
                    enabled: !controller.saving
                    onClicked: dialog.close()
                }
                AccountButton {
                    objectName: "profileSave"
                    width: (parent.width - parent.spacing) / 2
                    text: "Сохранить"
                    busy: controller.saving
                    enabled: !controller.saving
                    onClicked: controller.save(displayNameField.text, usernameField.text, bioField.text,
                                               artistField.text, trackField.text)
                }
            }
            Text {
                objectName: "signOut"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Выйти из аккаунта"
                color: signOutMouse.containsMouse ? "#ff8a8a" : Qt.rgba(1, 1, 1, 0.45)
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 12
                MouseArea {
                    id: signOutMouse
                    anchors.fill: parent
                    anchors.margins: -6
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: controller.signOut()
                }
            }
        }
    }
}
