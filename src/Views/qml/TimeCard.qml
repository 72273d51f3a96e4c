import QtQuick
import QtQuick.Layouts
import Kavenluft

// A clock time with steps of 15 minutes, how far away it is, and a field for the exact time.
// `edited(time)` with each new time. `clock` gives the current moment; the distance is
// refreshed every 30 seconds while the card is shown.
Well {
    id: card

    property var time: new Date()
    property color tint: Theme.awake
    property var clock: function () { return new Date() }
    property var now: clock()

    signal edited(var time)

    Timer {
        interval: 30000
        repeat: true
        // Only while it can be seen: shown in a window that is shown.
        running: card.visible && card.Window.window !== null && card.Window.window.visible
        triggeredOnStart: true
        onTriggered: card.now = card.clock()
    }

    RowLayout {
        Layout.fillWidth: true

        StepButton {
            objectName: "earlier"
            minutes: -15
            tint: card.tint
            onClicked: card.edited(Controls.moved(card.time, minutes))
        }
        Item {
            Layout.fillWidth: true
        }
        ColumnLayout {
            spacing: 4

            Text {
                objectName: "clockText"
                Layout.alignment: Qt.AlignHCenter
                text: Controls.clockText(card.time)
                font.pixelSize: 36
                font.weight: Font.Light
                color: Theme.ink
            }
            Text {
                objectName: "remainingText"
                Layout.alignment: Qt.AlignHCenter
                text: Controls.remaining(card.time, card.now)
                font.pixelSize: 11
                color: Theme.inkSecondary
            }
        }
        Item {
            Layout.fillWidth: true
        }
        StepButton {
            objectName: "later"
            minutes: 15
            tint: card.tint
            onClicked: card.edited(Controls.moved(card.time, minutes))
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        Text {
            text: "Genau:"
            font.pixelSize: 12
            color: Theme.inkSecondary
        }
        ClockField {
            time: card.time
            onEdited: time => card.edited(time)
        }
        Item {
            Layout.fillWidth: true
        }
    }
}
