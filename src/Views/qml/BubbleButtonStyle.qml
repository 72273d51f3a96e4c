import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Kavenluft

// A wide button in a rounded outline: `text`, optionally after `symbol`, in `tint`.
T.Button {
    id: button

    property string symbol
    property color tint: Theme.ink
    property color border: Theme.white(0.1)

    implicitWidth: face.implicitWidth + 24
    implicitHeight: Math.max(36, face.implicitHeight + 16)
    Accessible.name: text

    contentItem: Item {
        implicitWidth: face.implicitWidth
        implicitHeight: face.implicitHeight

        RowLayout {
            id: face
            anchors.centerIn: parent
            spacing: 6

            Symbol {
                visible: button.symbol !== ""
                name: button.symbol
                size: 13
                color: button.tint
            }
            Text {
                text: button.text
                font.pixelSize: 13
                font.weight: Font.Medium
                color: button.tint
            }
        }
    }
    background: Rectangle {
        radius: 11
        color: Theme.white(button.down ? 0.1 : 0.05)
        border.width: 1
        border.color: button.border
    }
}
