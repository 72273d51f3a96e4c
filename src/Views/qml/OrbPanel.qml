import QtQuick
import Kavenluft

// The unfolded orb's content: the header with the run button, the settings list and the detail
// that takes its place, shown only within the liquid's outline. Its top edge is the top of the
// closed circle.
Item {
    id: panel

    required property Orb orb
    required property CaffeinateController controller
    required property LiquidCanvas canvas
    property RunningApplications applications
    readonly property var orbState: orb.summary.state

    width: 340
    height: 600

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
                        text: panel.orbState.label
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        font.letterSpacing: 1.8
                        color: orb.labelColor
                    }
                    Item { width: 1; height: 3 }
                    Text {
                        objectName: "headerClock"
                        width: parent.width
                        text: panel.orbState.clock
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
                        text: panel.orbState.detail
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
                    isRunning: panel.orbState.isRunning
                    needsRestart: panel.controller.needsRestart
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
                    onMeasured: (height) => {
                        orb.listHeight = height
                        // Made as the orb unfolds, the list is measured only now: the window
                        // makes room for it as laid out.
                        if (orb.isOpen && orb.panel === "" && orb.windowHandle)
                            orb.windowHandle.keepOnScreen(orb.panelHeight)
                    }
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
                controller: panel.controller
                applications: panel.applications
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
        canvas: panel.canvas
    }
}
