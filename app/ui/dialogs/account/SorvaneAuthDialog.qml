import QtQuick
import QtQuick.Controls
import Sorvane

// Sign-in to the product's account, or a new account. Opens on the sign-in tab; closes with the result
// true once signed in. All its texts are Russian in both languages.
Popup {
    id: dialog
    objectName: "sorvaneAuthDialog"

    // Emitted once when the dialog closes: true after a sign-in or registration, undefined otherwise.
    signal finished(var result)
    property var result: undefined
    readonly property alias controller: controller
    readonly property bool dark: ShellAppearance.luminance(ShellAppearance.theme.surface) < 0.5
    readonly property color accent: ShellAppearance.accent
    readonly property color textColor: dark ? "#f2f2f5" : "#16161a"
    readonly property color mutedColor: dark ? Qt.rgba(1, 1, 1, 0.55) : Qt.rgba(0, 0, 0, 0.55)

    // Opens the dialog afresh: the sign-in tab, empty fields, no error.
    function show() {
        result = undefined;
        loginName.text = ""; loginPassword.text = "";
        regUsername.text = ""; regDisplayName.text = ""; regEmail.text = ""; regPassword.text = "";
        controller.selectTab(false);
        open();
    }
    function submit() {
        if (controller.isRegister)
            controller.submitRegistration(regUsername.text, regEmail.text, regDisplayName.text, regPassword.text);
        else
            controller.submitLogin(loginName.text, loginPassword.text);
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 440
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    onOpened: { controller.shown = true; (controller.isRegister ? regUsername : loginName).input.forceActiveFocus(); }
    onClosed: { controller.shown = false; dialog.finished(dialog.result); }

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.65) }
    enter: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
            NumberAnimation { property: "scale"; from: 0.95; to: 1; duration: 220; easing.type: Easing.OutCubic }
        }
    }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150 } }

    SorvaneAuthController {
        id: controller
        onSucceeded: { dialog.result = true; dialog.close(); }
        onBanned: (error, login) => banNotice.show(error, login)
    }
    HwidBannedDialog { id: banNotice }

    background: Rectangle {
        radius: 24
        color: dialog.dark ? Qt.rgba(0.07, 0.07, 0.09, 0.97) : Qt.rgba(0.98, 0.98, 0.99, 0.98)
        border.width: 1
        border.color: dialog.dark ? Qt.rgba(1, 1, 1, 0.09) : Qt.rgba(0, 0, 0, 0.08)
    }

    contentItem: Column {
        id: body
        padding: 28
        spacing: 18
        readonly property real innerWidth: dialog.width - 2 * padding

        // Header: logo, title, subtitle, close.
        Item {
            width: body.innerWidth
            height: 52
            SorvaneLogo {
                id: logo
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                size: 46
                glow: true
            }
            Column {
                anchors.left: logo.right
                anchors.leftMargin: 14
                anchors.right: closeButton.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3
                Text {
                    objectName: "authTitle"
                    text: controller.isRegister ? "Создание аккаунта" : "Вход в Sorvane"
                    color: dialog.textColor
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 20
                    font.weight: Font.Bold
                }
                Text {
                    text: "Синхронизация медиатеки и профиль"
                    color: dialog.mutedColor
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 13
                }
            }
            ShellIconButton {
                id: closeButton
                objectName: "authClose"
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
            width: body.innerWidth
            height: 44
            radius: 13
            color: dialog.dark ? Qt.rgba(1, 1, 1, 0.05) : Qt.rgba(0, 0, 0, 0.05)
            Rectangle {
                x: controller.isRegister ? parent.width / 2 + 2 : 4
                y: 4
                width: parent.width / 2 - 6
                height: parent.height - 8
                radius: 10
                color: dialog.dark ? Qt.rgba(1, 1, 1, 0.12) : "#ffffff"
                Behavior on x { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
            }
            Row {
                anchors.fill: parent
                Repeater {
                    model: [{ label: "Вход", reg: false }, { label: "Регистрация", reg: true }]
                    Item {
                        required property var modelData
                        width: parent.width / 2
                        height: parent.height
                        objectName: modelData.reg ? "tabRegister" : "tabLogin"
                        Text {
                            anchors.centerIn: parent
                            text: modelData.label
                            color: controller.isRegister === modelData.reg ? dialog.textColor : dialog.mutedColor
                            font.family: ShellAppearance.fontFamily
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: {
                                controller.selectTab(modelData.reg);
                                (modelData.reg ? regUsername : loginName).input.forceActiveFocus();
                            }
                        }
                    }
                }
            }
        }

        AccountErrorBox {
            objectName: "authError"
            width: body.innerWidth
            text: controller.dialogError
        }

        // Sign-in fields.
        Column {
            width: body.innerWidth
            spacing: 12
            visible: !controller.isRegister
            AccountField {
                id: loginName
                objectName: "loginName"
                width: parent.width
                dark: dialog.dark
                hint: "Имя пользователя или email"
                iconSource: "qrc:/sorvane/icons/account/person.svg"
                onAccepted: dialog.submit()
            }
            AccountField {
                id: loginPassword
                objectName: "loginPassword"
                width: parent.width
                dark: dialog.dark
                hint: "Пароль"
                iconSource: "qrc:/sorvane/icons/account/lock.svg"
                password: true
                hidden: controller.passwordHidden
                onToggleHidden: controller.togglePasswordHidden()
                onAccepted: dialog.submit()
            }
        }

        // Registration fields.
        Column {
            width: body.innerWidth
            spacing: 12
            visible: controller.isRegister
            AccountField {
                id: regUsername
                objectName: "regUsername"
                width: parent.width
                dark: dialog.dark
                hint: "Логин (например, night_listener)"
                iconSource: "qrc:/sorvane/icons/account/at.svg"
            }
            AccountField {
                id: regDisplayName
                objectName: "regDisplayName"
                width: parent.width
                dark: dialog.dark
                hint: "Отображаемое имя (необязательно)"
                iconSource: "qrc:/sorvane/icons/account/person.svg"
            }
            AccountField {
                id: regEmail
                objectName: "regEmail"
                width: parent.width
                dark: dialog.dark
                hint: "Email (необязательно)"
                iconSource: "qrc:/sorvane/icons/account/mail.svg"
            }
            AccountField {
                id: regPassword
                objectName: "regPassword"
                width: parent.width
                dark: dialog.dark
                hint: "Пароль (минимум 6 символов)"
                iconSource: "qrc:/sorvane/icons/account/lock.svg"
                password: true
                hidden: controller.passwordHidden
                onToggleHidden: controller.togglePasswordHidden()
                onAccepted: dialog.submit()
            }
        }

        AccountButton {
            objectName: "authSubmit"
            width: body.innerWidth
            text: controller.isRegister ? "Зарегистрироваться" : "Войти в аккаунт"
            busy: controller.loading
            enabled: !controller.loading
            onClicked: dialog.submit()
        }

        Text {
            width: body.innerWidth
            horizontalAlignment: Text.AlignHCenter
            text: "Сервер авторизации " + controller.directHost
            color: dialog.dark ? Qt.rgba(1, 1, 1, 0.32) : Qt.rgba(0, 0, 0, 0.35)
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 11
        }
    }
}
