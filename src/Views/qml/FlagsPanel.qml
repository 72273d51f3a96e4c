import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Kavenluft

// The assertions the keep-awake tool holds, one row each.
ColumnLayout {
    id: panel

    property alias controller: flags.controller

    spacing: 6

    FlagsPanelModel {
        id: flags
    }

    Repeater {
        model: flags.rows.length

        T.AbstractButton {
            id: row

            required property int index
            readonly property var flag: flags.rows[index]

            objectName: "flag-" + flag.flag
            Layout.fillWidth: true
            implicitWidth: implicitContentWidth + leftPadding + rightPadding
            implicitHeight: implicitContentHeight + topPadding + bottomPadding
            leftPadding: 12
            rightPadding: 12
            topPadding: 9
            bottomPadding: 9
            hoverEnabled: true
            checkable: false
            Accessible.role: Accessible.CheckBox
            Accessible.name: flag.title
            Accessible.description: flag.explanation
            Accessible.checkable: true
            Accessible.checked: flag.isOn
            Accessible.selected: flag.isOn
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: flag.toolTip
            onClicked: flags.click(flag.flag)

            contentItem: RowLayout {
                spacing: 12

                Text {
                    objectName: "letter"
                    Layout.preferredWidth: 22
                    text: row.flag.letter
                    font.family: "monospace"
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: row.flag.isOn ? Theme.awake : Theme.inkSecondary
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0

                    Text {
                        Layout.fillWidth: true
                        text: row.flag.title
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: Theme.ink
                    }
                    Text {
                        objectName: "explanation"
                        Layout.fillWidth: true
                        text: row.flag.explanation
                        wrapMode: Text.Wrap
                        font.pixelSize: 11
                        color: Theme.inkSecondary
                    }
                }
                Rectangle {
                    objectName: "checkBox"
                    implicitWidth: 20
                    implicitHeight: 20
                    radius: 6
                    color: row.flag.isOn ? Theme.awake : "transparent"
                    border.width: 1.5
                    border.color: Theme.white(row.flag.isOn ? 0 : 0.25)

                    Symbol {
                        objectName: "checkMark"
                        anchors.centerIn: parent
                        visible: row.flag.isOn
                        name: row.flag.isLocked ? "lock.fill" : "checkmark"
                        size: 10
                        font.weight: Font.Bold
                        color: Theme.espresso
                    }
                }
            }
            background: Rectangle {
                radius: 14
                color: row.flag.isOn ? Theme.faded(Theme.awake, 0.1) : Theme.white(0.03)
                border.width: 1
                border.color: row.flag.isOn ? Theme.faded(Theme.awake, 0.45) : Theme.white(0.07)
            }
        }
    }

    Hint {
        objectName: "flagsHint"
        Layout.fillWidth: true
        Layout.topMargin: 4
        visible: flags.showsHint
        symbol: "info.circle"
        text: "Ohne Auswahl verhindert caffeinate den Ruhezustand bei Inaktivität (wie -i)."
    }
}
