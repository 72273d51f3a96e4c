import QtQuick
import QtQuick.Templates as T
import Kavenluft

// A capsule choice; `clicked` when pressed.
T.AbstractButton {
    id: chip

    property string title
    property bool isSelected
    property color tint: Theme.awake

    implicitWidth: face.implicitWidth + 16
    implicitHeight: face.implicitHeight + 12
    padding: 0
    Accessible.name: title
    Accessible.selected: isSelected

    contentItem: Text {
        id: face
        text: chip.title
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 12
        font.weight: chip.isSelected ? Font.DemiBold : Font.Normal
        color: chip.isSelected ? Theme.espresso : Theme.ink
    }
    background: Rectangle {
        radius: height / 2
        color: chip.isSelected ? chip.tint : Theme.white(chip.down ? 0.1 : 0.06)
    }
}
