import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Kavenluft

// Binds a run to a running application, a process ID or a shell command.
ColumnLayout {
    id: panel

    required property CaffeinateController controller
    // Where the running applications come from.
    property RunningApplications applications

    spacing: 12

    ProcessPanelModel {
        id: process
        controller: panel.controller
    }

    Segments {
        objectName: "processMode"
        Layout.fillWidth: true
        options: process.segments
        selection: process.mode
        onSelected: value => process.mode = value
    }

    Text {
        objectName: "offText"
        visible: process.mode === "off"
        Layout.fillWidth: true
        text: "caffeinate läuft unabhängig von anderen Programmen. Hier kannst du es an eine App oder einen Befehl binden."
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: Theme.inkSecondary
    }

    ColumnLayout {
        objectName: "appPart"
        visible: process.mode === "app"
        Layout.fillWidth: true
        spacing: 12

        ApplicationList {
            id: running
            source: panel.applications
            // Read when it comes into view; followed only while it is in view.
            active: appList.visible && panel.Window.window !== null && panel.Window.window.visible
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 164
            radius: 14
            color: Theme.white(0.03)

            ListView {
                id: appList
                objectName: "applicationList"
                anchors.fill: parent
                clip: true
                spacing: 2
                model: running
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { }

                delegate: T.AbstractButton {
                    id: row

                    required property int pid
                    required property string pidText
                    required property string name
                    required property string iconName
                    readonly property bool isSelected: process.selectedPID === pid

                    objectName: "app-" + pidText
                    width: ListView.view.width
                    leftPadding: 10
                    rightPadding: 10
                    topPadding: 6
                    bottomPadding: 6
                    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
                    Accessible.name: name
                    Accessible.selected: isSelected
                    onClicked: panel.controller.options.waitPIDText = pidText

                    contentItem: RowLayout {
                        spacing: 10

                        ApplicationIcon {
                            objectName: "appIcon"
                            name: row.iconName
                            visible: isAvailable
                            Layout.preferredWidth: 20
                            Layout.preferredHeight: 20
                        }
                        Text {
                            Layout.fillWidth: true
                            text: row.name
                            elide: Text.ElideRight
                            font.pixelSize: 13
                            color: Theme.ink
                        }
                        Text {
                            text: row.pidText
                            font.family: "monospace"
                            font.pixelSize: 11
                            color: Theme.inkTertiary
                        }
                    }
                    background: Rectangle {
                        radius: 10
                        color: row.isSelected ? Theme.faded(Theme.awake, 0.16) : "transparent"
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Text {
                text: "oder PID"
                font.pixelSize: 13
                color: Theme.inkSecondary
            }
            TextField {
                id: pidField
                objectName: "pidField"
                Layout.preferredWidth: 70
                placeholderText: "PID"
                Accessible.name: "PID"
                text: panel.controller.options.waitPIDText
                font.family: "monospace"
                font.pixelSize: 13
                color: Theme.ink
                placeholderTextColor: Theme.inkTertiary
                selectByMouse: true
                topPadding: 4
                bottomPadding: 4
                leftPadding: 6
                rightPadding: 6
                onTextEdited: panel.controller.options.waitPIDText = text
                background: Rectangle {
                    radius: 6
                    color: Theme.white(0.06)
                    border.width: 1
                    border.color: pidField.activeFocus ? Theme.white(0.3) : Theme.white(0.1)
                }
            }
            RowLayout {
                objectName: "pidStatus"
                visible: process.resolved.isShown
                Layout.fillWidth: true
                spacing: 4

                Symbol {
                    name: process.resolved.symbol
                    color: process.resolved.color
                    size: 12
                }
                Text {
                    objectName: "pidStatusText"
                    Layout.fillWidth: true
                    text: process.resolved.text
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    color: process.resolved.color
                }
            }
            Item {
                visible: !process.resolved.isShown
                Layout.fillWidth: true
            }
        }

        Hint {
            Layout.fillWidth: true
            symbol: "info.circle"
            text: "caffeinate endet, sobald die App beendet ist, z. B. nach einem Export, Render oder Download."
        }
    }

    ColumnLayout {
        objectName: "commandPart"
        visible: process.mode === "command"
        Layout.fillWidth: true
        spacing: 12

        // Grows with its text from two lines to five, then scrolls.
        ScrollView {
            id: commandScroll
            objectName: "commandScroll"
            readonly property real lineHeight: commandEditor.contentHeight / Math.max(commandEditor.lineCount, 1)
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(Math.max(commandEditor.lineCount, 2), 5) * lineHeight
                                    + commandEditor.topPadding + commandEditor.bottomPadding

            TextArea {
                id: commandEditor
                objectName: "commandEditor"
                text: panel.controller.options.command
                Accessible.name: "Befehl"
                Accessible.description: example.text
                wrapMode: TextEdit.Wrap
                font.family: "monospace"
                font.pixelSize: 13
                color: Theme.ink
                selectByMouse: true
                onTextChanged: {
                    if (text !== panel.controller.options.command)
                        panel.controller.options.command = text
                }
                background: Rectangle {
                    radius: 6
                    color: Theme.white(0.06)
                    border.width: 1
                    border.color: commandEditor.activeFocus ? Theme.white(0.3) : Theme.white(0.1)
                }

                // The example wraps as a command does; the toolkit's placeholder would cut it off.
                Text {
                    id: example
                    objectName: "commandPlaceholder"
                    x: commandEditor.leftPadding
                    y: commandEditor.topPadding
                    width: commandEditor.width - commandEditor.leftPadding - commandEditor.rightPadding
                    visible: commandEditor.length === 0 && commandEditor.preeditText === ""
                    text: "z. B. rsync -a ~/Projekte /Volumes/Backup"
                    wrapMode: Text.Wrap
                    font: commandEditor.font
                    color: Theme.inkTertiary
                }
            }
        }

        Hint {
            Layout.fillWidth: true
            symbol: "info.circle"
            text: "Hält den Rechner wach, solange der Befehl läuft. Dauer und -w werden dann ignoriert. Die Ausgabe erscheint im Terminal."
        }
    }
}
