import QtQuick
import QtQuick.Layouts
import Sorvane

// The six-step first-run setup: welcome, appearance, streaming services, local files, playback
// and finish. Every choice goes to its service at once; the setup keeps only the shown step and the
// live preview's state.
Rectangle {
    id: screen
    objectName: "onboardingScreen"
    color: "black"

    // Run once the completed flag is stored; null when the setup is the root view's home.
    property var onFinish: null
    // The setup asks to leave its route (the root view shows the main screen by the flag itself).
    signal leaveRequested()

    readonly property alias controller: ctl
    readonly property int currentStep: ctl.flow.currentStep
    readonly property bool isEn: LocaleService.isEn
    readonly property string fontFamily: ctl.fontFamily
    // A slow breathing between 96 % and 104 % for the welcome logo and the finish check mark, 4 s a
    // breath. It moves only while one of the two is on screen, and only when the logo's edge has
    // moved by a pixel (a 64 px logo grows 2 px per 1/32), so the window is redrawn about once or
    // twice a second for it instead of at the display's rate.
    readonly property real pulse: Math.round((1.0 - 0.04 * Math.cos(2 * Math.PI * pulseClock.value)) * 32) / 32
    readonly property alias pulseClock: pulseClock
    PacedClock {
        id: pulseClock
        period: 4000
        steps: 16
        running: (screen.currentStep === 0 || screen.currentStep === 5) && screen.visible
                 && screen.Window.visibility !== Window.Hidden && screen.Window.visibility !== Window.Minimized
    }


    // A step is built when it is first reached, and so is every step the page move passes over on
    // the way; once built it stays, with its scroll position and choices. Built up front, the five
    // steps nobody sees yet (the appearance step's live player preview among them) were most of what
    // the first-run screen held beyond the main screen. Updated before the move starts (the flow
    // tells the step before it asks for the move).
    property int builtSteps: 0
    property int lastStep: 0
    function buildStepsUpTo(step) {
        let mask = builtSteps;
        for (let i = Math.min(lastStep, step); i <= Math.max(lastStep, step); ++i) mask |= 1 << i;
        builtSteps = mask;
        lastStep = step;
    }
    onCurrentStepChanged: buildStepsUpTo(currentStep)
    Component.onCompleted: {
        lastStep = currentStep;
        buildStepsUpTo(currentStep);
    }

    component StepPage: Loader {
        required property int index
        width: stepArea.width
        height: stepArea.height
        active: (screen.builtSteps & (1 << index)) !== 0
    }

    OnboardingController {
        id: ctl
        hasOnFinish: screen.onFinish !== null && screen.onFinish !== undefined
        onSnackBar: (text, ms) => snack.show(text, ms)
        onLeaveRequested: screen.leaveRequested()
        onFinishRequested: {
            try {
                screen.onFinish();
            } catch (error) {
                ctl.logFinishError(String(error));
                screen.leaveRequested();
            }
        }
    }

    // The sign-in cards reach the services' sign-in dialogs; the setup answers those not built yet.
    Connections {
        target: NavigationService
        function onServiceSignInRequested(service) {
            NavigationService.answerNotBuilt(NavigationService.ServiceSignIn);
            snack.show(NavigationService.notBuiltText(NavigationService.ServiceSignIn), 2500);
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // ---- top bar
        Item {
            id: topBar
            Layout.fillWidth: true
            Layout.preferredHeight: 58

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 22
                anchors.rightMargin: 18
                spacing: 10

                SorvaneLogo { size: 26; glow: false }
                Text {
                    text: ShellLanguage.pick("Первоначальная настройка", "Initial Setup")
                    color: Qt.rgba(1, 1, 1, 0.55)
                    font.family: screen.fontFamily
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
                Item { Layout.fillWidth: true }

                Row {
                    objectName: "stepDots"
                    spacing: 6
                    Repeater {
                        model: 6
                        Item {
                            required property int index
                            width: dot.width
                            height: 14
                            Rectangle {
                                id: dot
                                anchors.verticalCenter: parent.verticalCenter
                                height: 4
                                radius: 2
                                width: index === screen.currentStep ? 24 : 6
                                color: index === screen.currentStep ? "white"
                                       : index < screen.currentStep ? Qt.rgba(1, 1, 1, 0.38) : Qt.rgba(1, 1, 1, 0.12)
                                Behavior on width { NumberAnimation { duration: 250 } }
                                Behavior on color { ColorAnimation { duration: 250 } }
                            }
                            MouseArea {
                                anchors.fill: parent
                                anchors.margins: -4
                                cursorShape: Qt.PointingHandCursor
                                onClicked: ctl.flow.goToStep(index)
                            }
                        }
                    }
                }

                Item { Layout.preferredWidth: 8 }

                Rectangle {
                    objectName: "languageChip"
                    implicitWidth: chipRow.implicitWidth + 20
                    implicitHeight: 28
                    radius: 14
                    color: chipMouse.containsMouse ? Qt.rgba(1, 1, 1, 0.1) : Qt.rgba(1, 1, 1, 0.05)
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.1)
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 6
                        OnboardingIcon { name: "globe"; size: 14; color: Qt.rgba(1, 1, 1, 0.8); anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            text: ShellLanguage.pick("RU", "EN")
                            color: "white"
                            font.family: screen.fontFamily
                            font.pixelSize: 11
                            font.bold: true
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    MouseArea {
                        id: chipMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: LocaleService.toggle()
                    }
                }

                OnboardingButton {
                    objectName: "skipButton"
                    visible: screen.currentStep < 5
                    kind: "text"
                    text: ShellLanguage.pick("Пропустить", "Skip")
                    fontFamily: screen.fontFamily
                    fontWeight: Font.DemiBold
                    horizontalPadding: 10
                    onClicked: ctl.complete()
                }
            }
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.06) }
        }

        // ---- the steps; moved only by the dots and the bottom controls
        Item {
            id: stepArea
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            Row {
                id: pages
                objectName: "stepPages"
                height: stepArea.height
                x: -screen.currentStep * stepArea.width

                NumberAnimation {
                    id: pageAnimation
                    target: pages
                    property: "x"
                    duration: 260
                    easing.type: Easing.InOutCubic
                    // Back to following the step and the width, so a resized window keeps the page.
                    onStopped: pages.x = Qt.binding(() => -screen.currentStep * stepArea.width)
                }
                Connections {
                    target: ctl.flow
                    function onAnimateToStep(step) {
                        pageAnimation.stop();
                        pageAnimation.from = pages.x;
                        pageAnimation.to = -step * stepArea.width;
                        pageAnimation.start();
                    }
                }

                StepPage { index: 0; sourceComponent: OnboardingWelcomeStep { setup: screen } }
                StepPage { index: 1; sourceComponent: OnboardingAppearanceStep { setup: screen } }
                StepPage { index: 2; sourceComponent: OnboardingServicesStep { setup: screen } }
                StepPage { index: 3; sourceComponent: OnboardingLocalFilesStep { setup: screen } }
                StepPage { index: 4; sourceComponent: OnboardingPlaybackStep { setup: screen } }
                StepPage { index: 5; sourceComponent: OnboardingFinishStep { setup: screen } }
            }
        }

        // ---- bottom controls
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: screen.currentStep === 0 ? 104 : 76

            Rectangle { anchors.top: parent.top; width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.06) }

            OnboardingButton {
                objectName: "backButton"
                visible: screen.currentStep > 0
                anchors.left: parent.left
                anchors.leftMargin: 24
                anchors.verticalCenter: parent.verticalCenter
                kind: "outlined"
                leadingIcon: "arrow_left"
                text: ShellLanguage.pick("Назад", "Back")
                fontFamily: screen.fontFamily
                onClicked: ctl.flow.back()
            }

            Column {
                anchors.right: parent.right
                anchors.rightMargin: 24
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                visible: screen.currentStep < 5

                OnboardingButton {
                    objectName: "continueButton"
                    anchors.right: parent.right
                    kind: "filled"
                    fill: ctl.buttonColor
                    fillText: ctl.buttonTextColor
                    trailingIcon: "arrow_right"
                    text: screen.currentStep === 0 ? ShellLanguage.pick("Начать настройку", "Start Setup")
                                                   : ShellLanguage.pick("Продолжить", "Continue")
                    fontFamily: screen.fontFamily
                    horizontalPadding: 22
                    minHeight: 44
                    onClicked: ctl.flow.next()
                }
                OnboardingButton {
                    objectName: "languageLink"
                    visible: screen.currentStep === 0
                    anchors.right: parent.right
                    kind: "text"
                    leadingIcon: "globe"
                    text: ShellLanguage.pick("Continue in English", "Продолжить на русском")
                    fontFamily: screen.fontFamily
                    fontSize: 12
                    fontWeight: Font.Medium
                    horizontalPadding: 8
                    onClicked: LocaleService.toggle()
                }
            }
        }
    }

    OnboardingSnackBar {
        id: snack
        objectName: "snackBar"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 96
        fontFamily: screen.fontFamily
        z: 10
    }
}
