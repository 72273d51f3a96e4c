import QtQuick
import QtQuick.Templates as T
import Kavenluft

// The root view of the orb window: the liquid, the closed orb's face over it, the panel that
// unfolds from it, and the window's keyboard shortcuts.
Item {
    id: root

    required property CaffeinateController controller
    required property WindowHandle windowHandle
    // The running applications the process panel offers; none in views tested without them.
    property RunningApplications applications
    readonly property Orb orb: orb
    readonly property var orbState: orb.summary.state

    width: 428
    height: 706
    palette.highlight: Theme.awake
    // Tool tips as the dark window draws everything else.
    palette.toolTipBase: Theme.liquid
    palette.toolTipText: Theme.ink

    Orb {
        id: orb
        controller: root.controller
        window: root.Window.window
        windowHandle: root.windowHandle
        reduceMotion: DesktopMotion.isOn
    }

    // The bottom of the window: nothing lies beneath it.
    LiquidCanvas {
        id: canvas
        anchors.fill: parent
        windowBackground: true
        liquid: orb.liquid
        fraction: root.orbState.fraction
        tint: orb.summary.tint
        intensity: orb.intensity
    }

    // The closed orb's face: the state in the middle of the circle, the run button below it.
    Item {
        id: face
        objectName: "face"
        anchors.fill: parent
        enabled: !orb.isOpen
        visible: opacity > 0
        opacity: faceOpacity.value

        // The buttons over the orb take no hover, so that the orb keeps following the pointer;
        // their tool tips go by where it is. One name, so that a tip is told only when it changes.
        readonly property string toolTipOwner: !orb.isHovered ? ""
            : pointerIsOver(closeButton) ? "close"
            : pointerIsOver(faceRunButton) ? "run" : "orb"

        function pointerIsOver(button) {
            return button.contains(button.mapFromItem(face, orb.pointer))
        }

        MotionValue {
            id: faceOpacity
            target: orb.showsOrb ? 1 : 0
            motion: orb.orbMotion
        }

        // The orb itself, a little wider than the liquid: a tap unfolds it, a drag moves the window.
        DragTapArea {
            objectName: "orbArea"
            anchors.fill: parent
            circle: ({ center: Qt.point(214, 166), radius: 136 })
            isEnabled: !orb.isOpen
            accessibilityLabel: "Einstellungen öffnen"
            onTap: orb.open()
            onDrag: orb.liquid.wake()
            onHover: (point) => orb.hover(point)
            T.ToolTip.text: "Antippen öffnet die Einstellungen"
            T.ToolTip.visible: face.toolTipOwner === "orb"
            T.ToolTip.delay: 700
        }

        Column {
            x: 84
            y: 86
            width: 260
            spacing: 0

            Text {
                objectName: "faceLabel"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: root.orbState.label
                font.pixelSize: 11
                font.weight: Font.DemiBold
                font.letterSpacing: 1.8
                color: orb.labelColor
            }
            Item { width: 1; height: 6 }
            Text {
                objectName: "faceClock"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 210
                horizontalAlignment: Text.AlignHCenter
                text: root.orbState.clock
                font.pixelSize: 38
                font.weight: Font.Light
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 38 * 0.6
                maximumLineCount: 1
                color: Theme.ink
            }
            Item { width: 1; height: 2 }
            Text {
                objectName: "faceDetail"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 196
                horizontalAlignment: Text.AlignHCenter
                text: root.orbState.detail
                font.pixelSize: 12
                color: Theme.inkSecondary
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }

        RunButton {
            id: faceRunButton
            objectName: "faceRunButton"
            hoverEnabled: false
            showsToolTip: face.toolTipOwner === "run"
            x: 158
            y: 192
            width: 112
            summary: orb.summary
            isRunning: root.orbState.isRunning
            needsRestart: false
            onClicked: orb.toggleRun()
        }

        // Centred on the circle of radius 108, 40° above the horizontal on the right.
        OrbCloseButton {
            id: closeButton
            objectName: "closeButton"
            x: 214 + 108 * Math.cos(40 * Math.PI / 180) - 12
            y: 166 - 108 * Math.sin(40 * Math.PI / 180) - 12
            opacity: closeOpacity.value
            enabled: orb.isHovered
            // Taking no hover itself, it leaves the orb beneath following the pointer, so it
            // stays while the pointer is over it.
            hoverEnabled: false
            showsToolTip: face.toolTipOwner === "close"
            onClicked: orb.hideWindow()

            MotionValue {
                id: closeOpacity
                target: orb.isHovered ? 1 : 0
                motion: orb.hoverMotion
            }
        }
    }

    // The unfolded panel, made as it unfolds and let go once it has faded out: the folded orb
    // needs none of its controls. Loaded by its address, so that their modules load with it.
    Loader {
        id: panel
        objectName: "panel"
        x: 44
        y: 36
        width: 340
        height: 600
        visible: isNeeded
        enabled: orb.panelTakesClicks
        opacity: panelOpacity.value

        readonly property bool isNeeded: orb.panelIsPresent || opacity > 0

        onIsNeededChanged: {
            if (isNeeded)
                setSource(Qt.resolvedUrl("OrbPanel.qml"), {
                    orb: orb, controller: root.controller, canvas: canvas, applications: root.applications
                })
            else
                source = ""
        }

        MotionValue {
            id: panelOpacity
            target: orb.showsPanel ? 1 : 0
            motion: orb.panelMotion
        }
    }

    Shortcut {
        sequence: "Ctrl+,"
        onActivated: orb.toggleSettings()
    }
    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        onActivated: orb.toggleRun()
    }
    Shortcut {
        sequence: "Esc"
        onActivated: orb.back()
    }
    Shortcut {
        sequence: "Shift+Ctrl+S"
        onActivated: orb.startScreenSaver()
    }
}
