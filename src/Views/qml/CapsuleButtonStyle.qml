import QtQuick
import QtQuick.Templates as T
import Kavenluft

// A wide button in an outlined capsule.
T.Button {
    id: button

    implicitWidth: face.implicitWidth + 32
    implicitHeight: Math.max(40, face.implicitHeight + 16)
    Accessible.name: text

    contentItem: Text {
        id: face
        text: button.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 14
        font.weight: Font.Medium
        color: Theme.ink
    }
    background: Rectangle {
        radius: height / 2
        color: Theme.white(button.down ? 0.1 : 0.03)
        border.width: 1
        border.color: Theme.faded(Theme.ink, 0.26)
    }
}
