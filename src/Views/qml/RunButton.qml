import QtQuick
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

    // A tip of its own, made while it is to show: the shared one keeps the text it had when
    // asked to show. Loaded by its address, so that the folded orb needs no Controls style.
    Loader {
        active: button.showsToolTip
        Component.onCompleted: setSource(Qt.resolvedUrl("RunButtonTip.qml"), { button: button })
    }
}
