import QtQuick
import QtQuick.Templates as T
import Kavenluft

// A square button that moves a clock time by `minutes`.
T.AbstractButton {
    id: button

    property int minutes
    property color tint: Theme.awake

    implicitWidth: 42
    implicitHeight: 42
    Accessible.name: Controls.stepLabel(minutes)

    contentItem: Text {
        text: Controls.stepFace(button.minutes)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 12
        font.weight: Font.Medium
        color: Theme.ink
    }
    background: Rectangle {
        radius: 12
        color: button.down ? Theme.white(0.08) : "transparent"
        border.width: 1
        border.color: Theme.faded(button.tint, 0.35)
    }
}
