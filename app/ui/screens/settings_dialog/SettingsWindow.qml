import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Sorvane

// Opens the settings window over the main screen: on a screen 600 and wider, as a modal dialog
// over the blurred, darkened screen (a tap there closes it); narrower, as a full page. The choice
// is made at opening; the window decides its narrow layout again as the screen's width changes.
Popup {
    id: popup
    objectName: "settingsWindow"

    // What the barrier blurs (the main screen).
    property Item backdrop: null
    property bool asDialog: true
    readonly property alias dialog: dialog

    // `section` names a page ("storage"); empty opens the page last chosen in the rail.
    function show(section) {
        asDialog = SettingsRules.opensAsDialog(parent ? parent.width : width);
        dialog.controller.start(section || "");
        open();
    }

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    dim: false
    focus: true
    // Escape and outside taps are the window's own (a page open in the narrow layout goes back first).
    closePolicy: Popup.NoAutoClose
    background: null
    onOpened: dialog.forceActiveFocus()

    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 160 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 } }

    contentItem: Item {
        id: stage
        // The barrier: the screen behind, blurred (sigma 14), under black at 48 %.
        ShaderEffectSource {
            id: behind
            anchors.fill: parent
            visible: false
            // Not under the software scene graph, which draws no blur: a live layer would redraw the
            // whole screen behind into it at every change there.
            sourceItem: popup.asDialog && popup.visible && !SceneEffects.software ? popup.backdrop : null
            sourceRect: Qt.rect(0, 0, width, height)
            live: true
            recursive: false
        }
        FastBlur {
            anchors.fill: parent
            visible: popup.asDialog && popup.backdrop !== null && !SceneEffects.software
            source: behind
            radius: 28
        }
        // There, the screen behind taken once as the window opens, blurred.
        Loader {
            anchors.fill: parent
            active: SceneEffects.software && popup.asDialog && popup.visible && popup.backdrop !== null
            sourceComponent: BlurredSnapshot {
                sourceItem: popup.backdrop
                radius: 28
            }
        }
        Rectangle {
            anchors.fill: parent
            visible: popup.asDialog
            color: Qt.rgba(0, 0, 0, 0.48)
        }
        MouseArea {
            objectName: "settingsBarrier"
            anchors.fill: parent
            enabled: popup.asDialog
            onClicked: popup.close()
        }

        SettingsDialog {
            id: dialog
            isMobile: !popup.asDialog
            screenWidth: stage.width
            readonly property size dialogSize: SettingsRules.dialogSize(stage.width, stage.height)
            width: popup.asDialog ? dialogSize.width : stage.width
            height: popup.asDialog ? dialogSize.height : stage.height
            anchors.centerIn: parent
            onCloseRequested: popup.close()
            // A tap on the window itself stays there.
            MouseArea {
                anchors.fill: parent
                z: -1
                enabled: popup.asDialog
            }
        }
    }
}
