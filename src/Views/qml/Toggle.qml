import QtQuick
import QtQuick.Templates as T
import Kavenluft

// A small switch in `tint`.
T.Switch {
    id: toggle

    property color tint: Theme.awake

    implicitWidth: 32
    implicitHeight: 18
    padding: 0
    Accessible.name: text
    opacity: enabled ? 1 : 0.45

    indicator: Rectangle {
        implicitWidth: 32
        implicitHeight: 18
        radius: 9
        color: toggle.checked ? toggle.tint : Theme.white(0.18)

        Rectangle {
            x: toggle.checked ? parent.width - width - 2 : 2
            y: 2
            width: 14
            height: 14
            radius: 7
            color: toggle.down ? Theme.white(0.85) : "white"
        }
    }
}
