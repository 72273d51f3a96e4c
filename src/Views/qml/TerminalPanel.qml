import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Kavenluft

// The command line a run would execute now, and the protocol log.
ColumnLayout {
    id: panel

    property alias controller: terminal.controller
    readonly property var log: controller ? controller.log : null

    spacing: 12

    TerminalPanelModel {
        id: terminal
        onNewestEntryChanged: entries.scrollToEnd()
    }

    // The command line may depend on the time (an end time becomes "-t" seconds).
    Timer {
        interval: 1000
        repeat: true
        running: panel.visible && terminal.controller !== null
        triggeredOnStart: true
        onTriggered: terminal.now = terminal.controller.now()
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: command.implicitHeight + 24
        radius: 14
        color: Theme.terminal

        RowLayout {
            id: command
            anchors.fill: parent
            anchors.margins: 12
            spacing: 8

            Text {
                Layout.alignment: Qt.AlignTop
                text: "$"
                font.family: "monospace"
                font.pixelSize: 12
                color: Theme.terminalGreen
            }
            TextEdit {
                objectName: "commandLine"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                text: terminal.commandLine
                readOnly: true
                selectByMouse: true
                // Between words where it can, so no word of the command is split.
                wrapMode: TextEdit.Wrap
                font.family: "monospace"
                font.pixelSize: 12
                color: Theme.ink
                selectionColor: Theme.faded(Theme.awake, 0.35)
                selectedTextColor: Theme.ink
            }
            T.AbstractButton {
                id: copyButton
                objectName: "copyButton"
                Layout.alignment: Qt.AlignTop
                implicitWidth: 18
                implicitHeight: 18
                hoverEnabled: true
                Accessible.name: "Befehl kopieren"
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: "Befehl kopieren"
                onClicked: terminal.copy()

                contentItem: Symbol {
                    objectName: "copySymbol"
                    name: terminal.copied ? "checkmark" : "doc.on.doc"
                    size: 11
                    color: Theme.inkSecondary
                }
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true

        Text {
            Layout.fillWidth: true
            text: "PROTOKOLL"
            font.pixelSize: 10
            font.weight: Font.DemiBold
            font.letterSpacing: 1.4
            color: Theme.inkSecondary
        }
        T.AbstractButton {
            id: clear
            objectName: "clearButton"
            enabled: !terminal.isEmpty
            implicitWidth: clearLabel.implicitWidth
            implicitHeight: clearLabel.implicitHeight
            Accessible.name: clearLabel.text
            onClicked: terminal.controller.clearLog()

            contentItem: Text {
                id: clearLabel
                text: "Leeren"
                font.pixelSize: 12
                color: Theme.awake
                opacity: clear.enabled ? (clear.down ? 0.6 : 1) : 0.35
            }
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 200
        radius: 14
        color: Theme.terminal

        Text {
            objectName: "emptyLog"
            anchors.fill: parent
            anchors.margins: 10
            visible: terminal.isEmpty
            text: "Noch keine Einträge."
            font.family: "monospace"
            font.pixelSize: 11
            color: Theme.white(0.4)
        }

        ListView {
            id: entries
            objectName: "entries"

            // Scrolls, animated, so that the last entry ends at the bottom edge.
            function scrollToEnd() {
                if (count === 0)
                    return;
                scroll.stop();
                const from = contentY;
                positionViewAtEnd();
                scroll.to = contentY;
                contentY = from;
                scroll.start();
            }

            anchors.fill: parent
            anchors.margins: 10
            clip: true
            spacing: 3
            visible: !terminal.isEmpty
            model: panel.log
            boundsBehavior: Flickable.StopAtBounds
            reuseItems: true
            // Delegates only for the entries in sight, however long the log.
            cacheBuffer: 0
            ScrollBar.vertical: ScrollBar {
                id: entriesBar
                policy: ScrollBar.AlwaysOn
                onPressedChanged: if (pressed) entries.followsEnd = false
            }
            // Shown at its end at once; entries measured later keep it there until the user scrolls.
            property bool followsEnd: true
            onContentHeightChanged: {
                if (followsEnd && !scroll.running)
                    Qt.callLater(positionViewAtEnd);
            }
            onMovementStarted: followsEnd = false
            Component.onCompleted: Qt.callLater(positionViewAtEnd)

            NumberAnimation {
                id: scroll
                target: entries
                property: "contentY"
                duration: 250
                easing.type: Easing.InOutQuad
                // Rows measured on the way can move the end a little.
                onFinished: {
                    entries.positionViewAtEnd();
                    entries.followsEnd = true;
                }
            }

            // Sized at once (no layout pass), so the view knows each entry's height when placing.
            delegate: Item {
                id: entry

                required property date date
                required property int kind
                required property string text

                // Wrapped beside the scroll bar, which is always shown.
                width: ListView.view.width - entriesBar.width - 4
                height: Math.max(time.implicitHeight, line.implicitHeight)

                Text {
                    id: time
                    text: terminal.timeText(entry.date)
                    font.family: "monospace"
                    font.pixelSize: 11
                    color: Theme.white(0.35)
                }
                TextEdit {
                    id: line
                    objectName: "entryText"
                    x: time.width + 8
                    width: entry.width - x
                    text: entry.text
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font.family: "monospace"
                    font.pixelSize: 11
                    color: terminal.color(entry.kind)
                    selectionColor: Theme.faded(Theme.awake, 0.35)
                    selectedTextColor: Theme.ink
                }
            }
        }
    }
}
