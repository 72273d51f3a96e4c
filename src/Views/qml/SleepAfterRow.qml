import QtQuick
import QtQuick.Layouts
import Kavenluft

// The switch that sends the machine to sleep once a run ends by itself.
Rectangle {
    id: row

    property var controller

    implicitWidth: content.implicitWidth + 24
    implicitHeight: content.implicitHeight + 24
    radius: 16
    color: sleepTimer.sleepsAfter ? Theme.faded(Theme.night, 0.1) : Theme.white(0.03)
    border.width: 1
    border.color: sleepTimer.sleepsAfter ? Theme.faded(Theme.night, 0.45) : Theme.white(0.07)

    MelatoninPanelModel {
        id: sleepTimer
        controller: row.controller
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        Symbol {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 1
            name: "moon.fill"
            size: 15
            color: Theme.night
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 3

            Text {
                text: "Danach schlafen"
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.ink
            }
            Text {
                objectName: "sleepAfterExplanation"
                Layout.fillWidth: true
                text: sleepTimer.sleepAfterExplanation
                wrapMode: Text.Wrap
                font.pixelSize: 11
                color: Theme.inkSecondary
            }
        }
        Toggle {
            objectName: "sleepAfterToggle"
            Layout.alignment: Qt.AlignTop
            text: "Danach schlafen"
            tint: Theme.night
            checked: sleepTimer.sleepsAfter
            onToggled: {
                row.controller.sleepsAfterCaffeinate = checked
                checked = Qt.binding(() => sleepTimer.sleepsAfter)
            }
        }
    }
}
