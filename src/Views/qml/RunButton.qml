import QtQuick
import QtQuick.Controls.Basic
import Kavenluft

// Starts, stops or applies changed settings; its texts follow the run.
PillButtonStyle {
    id: button

    required property OrbSummary summary
    property bool isRunning
    property bool needsRestart
    // While the pointer rests on it, unless its view knows better.
    property bool showsToolTip: hovered
    readonly property var texts: summary.runButton(isRunning, needsRestart)

    isProminent: needsRestart
    text: texts.title
    Accessible.name: texts.accessibleName

    // A tip of its own: the shared one keeps the text it had when asked to show.
    ToolTip {
        objectName: "runButtonTip"
        text: button.texts.toolTip
        visible: button.showsToolTip
        delay: 700
    }
}
