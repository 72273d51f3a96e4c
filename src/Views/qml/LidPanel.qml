import QtQuick
import QtQuick.Layouts
import Kavenluft

// Staying awake with the lid closed: a system setting behind the administrator's password.
ColumnLayout {
    id: panel

    property var controller

    spacing: 12
    // The setting may have changed outside the app; read it again whenever the panel shows.
    onVisibleChanged: if (visible && controller) controller.refreshLid()
    Component.onCompleted: if (controller) controller.refreshLid()

    LidPanelModel {
        id: lid
        controller: panel.controller
    }

    Rectangle {
        objectName: "lidCard"
        Layout.fillWidth: true
        implicitHeight: card.implicitHeight + 24
        radius: 16
        color: lid.isOn ? Theme.faded(Theme.awake, 0.1) : Theme.white(0.03)
        border.width: 1
        border.color: lid.isOn ? Theme.faded(Theme.awake, 0.45) : Theme.white(0.07)

        RowLayout {
            id: card
            anchors.fill: parent
            anchors.margins: 12
            spacing: 12

            Symbol {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 1
                name: "laptopcomputer"
                size: 15
                color: lid.isOn ? Theme.awake : Theme.inkSecondary
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 3

                Text {
                    text: "Auch zugeklappt wach"
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Theme.ink
                }
                Text {
                    objectName: "lidSubtitle"
                    Layout.fillWidth: true
                    text: lid.subtitle
                    wrapMode: Text.Wrap
                    font.pixelSize: 11
                    color: Theme.inkSecondary
                }
            }
            Toggle {
                objectName: "lidToggle"
                Layout.alignment: Qt.AlignTop
                text: "Auch zugeklappt wach"
                tint: Theme.awake
                enabled: lid.canSwitch
                checked: lid.isOn
                // The switch shows what the system reports: a dismissed prompt leaves it off.
                onToggled: {
                    panel.controller.setStaysAwakeClosed(checked)
                    checked = Qt.binding(() => lid.isOn)
                }
            }
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8

        Hint {
            Layout.fillWidth: true
            text: "Gilt sofort und bis du es ausschaltest, auch wenn Kavenluft gestoppt oder beendet ist."
            symbol: "info.circle"
        }
        Hint {
            Layout.fillWidth: true
            text: "Das System fragt beim Ein- und Ausschalten nach einem Admin-Passwort."
            symbol: "lock.fill"
        }
        Hint {
            Layout.fillWidth: true
            text: "Lass den Rechner dabei am Strom und frei stehen, nie in einer Tasche: Zugeklappt wird er wärmer."
            symbol: "exclamationmark.triangle.fill"
        }
    }
}
