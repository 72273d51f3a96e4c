import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Kavenluft

// The screen saver: start it now, and whether a run holds the display on or lets it start.
ColumnLayout {
    id: panel

    property var controller
    readonly property var options: controller.options

    spacing: 12

    ScreenPanelModel {
        id: screen
        controller: panel.controller
    }

    T.AbstractButton {
        id: startNow
        objectName: "startScreenSaver"
        Layout.fillWidth: true
        implicitHeight: face.implicitHeight + 22
        leftPadding: 14
        rightPadding: 14
        topPadding: 11
        bottomPadding: 11
        Accessible.name: "Bildschirmschoner starten"
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: "Bildschirmschoner jetzt starten (Umschalt+Strg+S)"
        onClicked: panel.controller.startScreenSaver()

        contentItem: RowLayout {
            id: face
            spacing: 10

            Symbol {
                name: "play.display"
                size: 15
                color: Theme.ink
            }
            // The shortcut, written out in words, is too long to stand beside the title: it
            // shares the subtitle's line, so the title keeps its whole width.
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                Text {
                    objectName: "startScreenSaverTitle"
                    Layout.fillWidth: true
                    text: "Bildschirmschoner starten"
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Theme.ink
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10

                    Text {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        text: "Jetzt sofort, unabhängig von der Einstellung"
                        wrapMode: Text.Wrap
                        font.pixelSize: 11
                        color: Theme.inkSecondary
                    }
                    Text {
                        objectName: "startScreenSaverShortcut"
                        Layout.alignment: Qt.AlignTop
                        text: "Umschalt+Strg+S"
                        font.pixelSize: 11
                        color: Theme.inkTertiary
                    }
                }
            }
        }
        background: Rectangle {
            radius: 16
            color: Theme.faded(Theme.awake, startNow.down ? 0.2 : 0.12)
            border.width: 1
            border.color: Theme.faded(Theme.awake, 0.45)
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6

        Repeater {
            model: screen.choices

            ChoiceRow {
                objectName: "choice-" + modelData.value
                Layout.fillWidth: true
                title: modelData.title
                detail: modelData.detail
                isSelected: modelData.isSelected
                tint: Theme.awake
                onClicked: panel.controller.options.screenSaverMode = modelData.value
            }
        }
    }

    Well {
        objectName: "autoStartWell"
        visible: screen.showsAutoStart
        Layout.fillWidth: true

        RowLayout {
            Layout.fillWidth: true

            Text {
                text: "Nach Inaktivität selbst starten"
                font.pixelSize: 12
                color: Theme.ink
            }
            Item {
                Layout.fillWidth: true
            }
            Toggle {
                objectName: "autoStartToggle"
                text: "Nach Inaktivität selbst starten"
                tint: Theme.awake
                checked: panel.options.autoScreenSaver
                onToggled: {
                    panel.controller.options.autoScreenSaver = checked
                    checked = Qt.binding(() => panel.options.autoScreenSaver)
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            enabled: screen.canStepMinutes

            Text {
                objectName: "autoStartMinutes"
                text: screen.minutesLabel
                font.pixelSize: 12
                color: enabled ? Theme.ink : Theme.inkTertiary
            }
            Item {
                Layout.fillWidth: true
            }
            Stepper {
                objectName: "autoStartStepper"
                value: panel.options.autoScreenSaverMinutes
                lowest: 1
                highest: 120
                step: 1
                label: screen.minutesLabel
                onStepped: value => panel.controller.options.autoScreenSaverMinutes = value
            }
        }
    }

    Hint {
        objectName: "screenHint"
        visible: screen.hasHint
        Layout.fillWidth: true
        text: screen.hint
        symbol: "info.circle"
    }
}
