import QtQuick
import QtQuick.Templates as T
import Kavenluft

// A button in a pill of `width` × 40: outlined, or filled in the accent when prominent.
T.Button {
    id: button

    property bool isProminent

    implicitHeight: 40
    focusPolicy: Qt.NoFocus
    Accessible.name: text
    scale: down ? 0.97 : 1

    contentItem: Text {
        text: button.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 14
        font.weight: Font.Medium
        color: button.isProminent ? Theme.espresso : Theme.ink
    }
    background: Rectangle {
        radius: height / 2
        color: button.isProminent ? Theme.awake : Theme.white(button.down ? 0.12 : 0.05)
        border.width: 1
        border.color: Theme.faded(Theme.ink, button.isProminent ? 0 : 0.26)
    }
}
