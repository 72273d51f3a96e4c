import QtQuick
import QtQuick.Layouts
import Kavenluft

// The keep-awake run followed by the sleep: a bar for each and when the run ends. Refreshed
// every 30 seconds while shown.
ColumnLayout {
    id: timeline

    property var controller
    property var clock: () => controller.now()

    spacing: 12

    MelatoninPanelModel {
        id: sleepTimer
        controller: timeline.controller
    }
    Timer {
        interval: 30000
        repeat: true
        // Only while it can be seen: shown in a window that is shown.
        running: timeline.visible && timeline.Window.window !== null && timeline.Window.window.visible
        triggeredOnStart: true
        onTriggered: sleepTimer.now = timeline.clock()
    }

    Well {
        Layout.fillWidth: true

        RowLayout {
            Layout.fillWidth: true
            implicitHeight: 8
            spacing: 3

            Rectangle {
                implicitWidth: 140
                implicitHeight: 8
                radius: 4
                color: Theme.awake
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 8
                radius: 4
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Theme.night }
                    GradientStop { position: 1; color: Theme.faded(Theme.night, 0) }
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true

            Text {
                objectName: "awakeText"
                text: sleepTimer.awakeText
                font.pixelSize: 11
                color: Theme.inkSecondary
            }
            Item {
                Layout.fillWidth: true
            }
            Text {
                text: "dann Ruhezustand"
                font.pixelSize: 11
                color: Theme.night
            }
        }
    }
    Hint {
        objectName: "unlimitedHint"
        visible: sleepTimer.showsUnlimitedHint
        Layout.fillWidth: true
        text: "»Unbegrenzt« endet nicht von selbst. Stell unter Dauer eine Zeit ein oder wähle eine App."
        symbol: "exclamationmark.triangle.fill"
    }
}
