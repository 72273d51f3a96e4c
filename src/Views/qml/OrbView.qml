import QtQuick
import QtQuick.Controls.Basic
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

    LiquidCanvas {
        id: canvas
        anchors.fill: parent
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
            ToolTip.text: "Antippen öffnet die Einstellungen"
            ToolTip.visible: face.toolTipOwner === "orb"
            ToolTip.delay: 700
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

    // The unfolded panel: its top edge is the top of the closed circle.
    Item {
        id: panel
        objectName: "panel"
        x: 44
        y: 36
        width: 340
        height: 600
        visible: orb.panelIsPresent || opacity > 0
        enabled: orb.panelTakesClicks
        opacity: panelOpacity.value

        MotionValue {
            id: panelOpacity
            target: orb.showsPanel ? 1 : 0
            motion: orb.panelMotion
        }

        Column {
            width: parent.width

            Item {
                width: parent.width
                height: 104

                // The handle by which the open panel is dragged.
                DragTapArea {
                    objectName: "headerArea"
                    anchors.fill: parent
                    onDrag: orb.liquid.wake()
                }

                Row {
                    anchors.fill: parent
                    anchors.leftMargin: 22
                    anchors.rightMargin: 22
                    spacing: 12

                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - headerRunButton.width - parent.spacing

                        Text {
                            objectName: "headerLabel"
                            text: root.orbState.label
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            font.letterSpacing: 1.8
                            color: orb.labelColor
                        }
                        Item { width: 1; height: 3 }
                        Text {
                            objectName: "headerClock"
                            width: parent.width
                            text: root.orbState.clock
                            font.pixelSize: 32
                            font.weight: Font.Light
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 32 * 0.6
                            maximumLineCount: 1
                            color: Theme.ink
                        }
                        Item { width: 1; height: 1 }
                        Text {
                            objectName: "headerDetail"
                            width: parent.width
                            text: root.orbState.detail
                            font.pixelSize: 12
                            color: Theme.inkSecondary
                            maximumLineCount: 1
                            elide: Text.ElideMiddle
                        }
                    }

                    RunButton {
                        id: headerRunButton
                        objectName: "headerRunButton"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 104
                        summary: orb.summary
                        isRunning: root.orbState.isRunning
                        needsRestart: root.controller.needsRestart
                        onClicked: orb.headerAction()
                    }
                }
            }

            Item {
                width: parent.width
                height: 1

                Rectangle {
                    anchors.fill: parent
                    anchors.leftMargin: 20
                    anchors.rightMargin: 20
                    color: Theme.white(0.09)
                }
            }

            // The list and the detail share the place; each fades and shifts as it comes and goes.
            Item {
                width: parent.width
                height: Math.max(list.height, detail.height)

                Item {
                    id: list
                    objectName: "list"
                    width: parent.width
                    height: rows.height + 24
                    visible: opacity > 0
                    enabled: orb.panel === ""
                    opacity: listShown.value
                    transform: Translate { x: (listShown.value - 1) * orb.contentShift }

                    MotionValue {
                        id: listShown
                        target: orb.panel === "" ? 1 : 0
                        motion: orb.contentMotion
                    }
                    MeasureHeight {
                        target: list
                        onMeasured: (height) => orb.listHeight = height
                    }

                    Column {
                        id: rows
                        x: 16
                        y: 4
                        width: parent.width - 32

                        Repeater {
                            model: orb.summary.panels

                            SettingsRow {
                                id: settingsRow
                                required property string modelData
                                required property int index

                                item: orb.summary.rows[modelData]
                                width: rows.width
                                hasScreenSaverButton: orb.hasScreenSaverButton(modelData)
                                transform: Translate { y: lift.value }
                                onChosen: orb.select(modelData)
                                onScreenSaverRequested: orb.startScreenSaver()

                                MotionValue {
                                    id: lift
                                    target: orb.rowsLowered ? 6 * settingsRow.index + 14 : 0
                                    motion: orb.rowMotion(settingsRow.index)
                                }
                            }
                        }

                        Item { width: 1; height: 12 }

                        CapsuleButtonStyle {
                            objectName: "doneButton"
                            width: parent.width
                            text: "Fertig"
                            onClicked: orb.close()
                        }
                    }
                }

                // Header, divider and detail never exceed the liquid's 600.
                SettingsDetail {
                    id: detail
                    objectName: "detail"
                    width: parent.width
                    height: implicitHeight
                    controller: root.controller
                    applications: root.applications
                    panel: orb.detailPanel
                    maxHeight: 495
                    onBack: orb.back()
                    visible: opacity > 0
                    enabled: orb.panel !== ""
                    opacity: detailShown.value
                    transform: Translate { x: (1 - detailShown.value) * orb.contentShift }

                    MotionValue {
                        id: detailShown
                        target: orb.panel !== "" ? 1 : 0
                        motion: orb.contentMotion
                    }
                    MeasureHeight {
                        target: detail
                        onMeasured: (height) => orb.detailHeight = height
                    }
                }
            }
        }

        // Last, so that it shows the content above only within the liquid's outline.
        LiquidMask {
            x: -44
            y: -36
            width: 428
            height: 706
            canvas: canvas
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
