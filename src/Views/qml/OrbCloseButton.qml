import QtQuick
import QtQuick.Templates as T
import Kavenluft

// The small round button over the closed orb that hides the window.
T.Button {
    id: button

    property bool showsToolTip

    width: 24
    height: 24
    focusPolicy: Qt.NoFocus
    containmentMask: CircleMask { item: button }
    Accessible.name: "Fenster schließen"
    T.ToolTip.text: "Fenster schließen (Strg+W) – Kavenluft läuft in der Menüleiste weiter"
    T.ToolTip.visible: showsToolTip
    T.ToolTip.delay: 700

    contentItem: Symbol {
        name: "xmark"
        size: 9
        color: Theme.inkSecondary
    }
    background: Rectangle {
        radius: width / 2
        color: Theme.white(0.08)
    }
}
