import QtQuick
import QtQuick.Templates as T
import Kavenluft

// Starts, stops or applies changed settings; its texts follow the run.
PillButtonStyle {
    id: button

    required property OrbSummary summary
    property bool isRunning
    property bool needsRestart
    readonly property var texts: summary.runButton(isRunning, needsRestart)

    isProminent: needsRestart
    text: texts.title
    Accessible.name: texts.accessibleName
    T.ToolTip.text: texts.toolTip
    T.ToolTip.visible: hovered
    T.ToolTip.delay: 700
}
