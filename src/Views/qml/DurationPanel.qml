import QtQuick
import QtQuick.Layouts
import Kavenluft

// How a run ends by time: never, after some minutes, or at a clock time.
ColumnLayout {
    id: panel

    property var controller
    property var clock: () => controller.now()
    readonly property var options: controller.options
    readonly property bool commandInForce: Controls.commandInForce(options)

    spacing: 12

    ColumnLayout {
        objectName: "timeoutControls"
        Layout.fillWidth: true
        spacing: 12
        enabled: !panel.commandInForce
        opacity: enabled ? 1 : 0.45

        Segments {
            objectName: "timeoutMode"
            Layout.fillWidth: true
            options: [{ value: "unlimited", title: "Unbegrenzt" }, { value: "duration", title: "Dauer" },
                      { value: "until", title: "Bis Uhrzeit" }]
            selection: panel.options.timeoutMode
            onSelected: value => panel.controller.options.timeoutMode = value
        }
        Text {
            visible: panel.options.timeoutMode === "unlimited"
            text: "Läuft, bis du stoppst."
            font.pixelSize: 12
            color: Theme.inkSecondary
        }
        ChipGrid {
            visible: panel.options.timeoutMode === "duration"
            Layout.fillWidth: true
            minutes: Controls.durationPresets
            selection: panel.options.durationMinutes
            tint: Theme.awake
            onSelected: minutes => panel.controller.options.durationMinutes = minutes
        }
        MinutesField {
            visible: panel.options.timeoutMode === "duration"
            Layout.fillWidth: true
            value: panel.options.durationMinutes
            lowest: 1
            highest: 10080
            onEdited: value => panel.controller.options.durationMinutes = value
        }
        TimeCard {
            visible: panel.options.timeoutMode === "until"
            Layout.fillWidth: true
            time: panel.options.untilTime
            tint: Theme.awake
            clock: panel.clock
            onEdited: time => panel.controller.options.untilTime = time
        }
    }
    Hint {
        objectName: "commandHint"
        visible: panel.commandInForce
        Layout.fillWidth: true
        text: "Wird ignoriert, solange ein Befehl ausgeführt wird."
        symbol: "exclamationmark.triangle.fill"
    }
    SleepAfterRow {
        Layout.fillWidth: true
        controller: panel.controller
    }
}
