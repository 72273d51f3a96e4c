import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kavenluft

// The sleep timer: a mode and its value and the start button, or the running countdown.
ColumnLayout {
    id: panel

    property var controller
    property var clock: () => controller.now()
    readonly property var melatonin: controller.melatonin

    spacing: 12

    MelatoninPanelModel {
        id: sleepTimer
        controller: panel.controller
    }
    // The countdown moves on every second while it is shown; the choices every 30 seconds.
    Timer {
        objectName: "refresh"
        interval: sleepTimer.isCounting ? 1000 : 30000
        repeat: true
        // Only while it can be seen: shown in a window that is shown.
        running: panel.visible && panel.Window.window !== null && panel.Window.window.visible
        triggeredOnStart: true
        onTriggered: sleepTimer.now = panel.clock()
    }

    Hint {
        objectName: "lidWarning"
        visible: sleepTimer.showsLidWarning
        Layout.fillWidth: true
        text: "Der Rechner kann nicht einschlafen, solange »Auch zugeklappt wach« an ist."
        symbol: "exclamationmark.triangle.fill"
    }

    ColumnLayout {
        objectName: "choiceView"
        visible: !sleepTimer.isCounting
        Layout.fillWidth: true
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6

            Repeater {
                model: sleepTimer.choices

                ChoiceRow {
                    objectName: "choice-" + modelData.value
                    Layout.fillWidth: true
                    title: modelData.title
                    detail: modelData.detail
                    isSelected: modelData.isSelected
                    tint: Theme.night
                    onClicked: panel.controller.melatonin.mode = modelData.value
                }
            }
        }
        ChipGrid {
            visible: panel.melatonin.mode === "duration"
            Layout.fillWidth: true
            minutes: Controls.melatoninPresets
            selection: panel.melatonin.durationMinutes
            tint: Theme.night
            onSelected: minutes => panel.controller.melatonin.durationMinutes = minutes
        }
        MinutesField {
            visible: panel.melatonin.mode === "duration"
            Layout.fillWidth: true
            value: panel.melatonin.durationMinutes
            lowest: 1
            highest: 1440
            onEdited: value => panel.controller.melatonin.durationMinutes = value
        }
        TimeCard {
            visible: panel.melatonin.mode === "until"
            Layout.fillWidth: true
            time: panel.melatonin.untilTime
            tint: Theme.night
            clock: panel.clock
            onEdited: time => panel.controller.melatonin.untilTime = time
        }
        LinkedTimeline {
            visible: panel.melatonin.mode === "afterCaffeinate"
            Layout.fillWidth: true
            controller: panel.controller
            clock: panel.clock
        }
        BubbleButtonStyle {
            objectName: "startButton"
            visible: panel.melatonin.mode !== "afterCaffeinate"
            Layout.fillWidth: true
            text: "Melatonin starten"
            symbol: "moon.zzz.fill"
            tint: Theme.night
            border: Theme.faded(Theme.night, 0.4)
            enabled: sleepTimer.canStart
            opacity: enabled ? 1 : 0.45
            onClicked: sleepTimer.start()
        }
    }

    ColumnLayout {
        objectName: "countdownView"
        visible: sleepTimer.isCounting
        Layout.fillWidth: true
        spacing: 12

        Well {
            Layout.fillWidth: true

            RowLayout {
                Layout.fillWidth: true

                Text {
                    objectName: "countdownClock"
                    Layout.alignment: Qt.AlignBaseline
                    text: sleepTimer.countdownClock
                    font.pixelSize: 30
                    font.weight: Font.Light
                    color: Theme.ink
                }
                Item {
                    Layout.fillWidth: true
                }
                Text {
                    objectName: "countdownEnd"
                    Layout.alignment: Qt.AlignBaseline
                    text: sleepTimer.countdownEnd
                    font.pixelSize: 13
                    color: Theme.inkSecondary
                }
            }
            ProgressBar {
                id: progress
                objectName: "countdownProgress"
                Layout.fillWidth: true
                from: 0
                to: sleepTimer.progressTotal
                value: sleepTimer.progressValue
                background: Rectangle {
                    implicitHeight: 4
                    radius: 2
                    color: Theme.white(0.1)
                }
                contentItem: Item {
                    implicitHeight: 4

                    Rectangle {
                        width: progress.visualPosition * parent.width
                        height: parent.height
                        radius: 2
                        color: Theme.night
                    }
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            BubbleButtonStyle {
                objectName: "laterButton"
                Layout.fillWidth: true
                text: "15 Min. später"
                symbol: "plus"
                tint: Theme.ink
                border: Theme.white(0.1)
                onClicked: panel.controller.extendMelatonin(15)
            }
            BubbleButtonStyle {
                objectName: "cancelButton"
                Layout.fillWidth: true
                text: "Abbrechen"
                tint: Qt.rgba(1.0, 0.54, 0.5, 1)
                border: Qt.rgba(1.0, 0.43, 0.39, 0.35)
                onClicked: panel.controller.cancelMelatonin()
            }
        }
    }

    Hint {
        objectName: "closingHint"
        Layout.fillWidth: true
        text: sleepTimer.closingHint
        symbol: "info.circle"
    }
}
