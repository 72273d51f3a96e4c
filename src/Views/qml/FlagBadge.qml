import QtQuick
import Kavenluft

// A command-line fragment in a small capsule.
Rectangle {
    property alias text: label.text

    implicitWidth: label.implicitWidth + 14
    implicitHeight: label.implicitHeight + 4
    radius: height / 2
    color: Theme.white(0.07)

    Text {
        id: label
        anchors.centerIn: parent
        font.family: "monospace"
        font.pixelSize: 11
        font.weight: Font.Medium
        color: Theme.inkSecondary
    }
}
