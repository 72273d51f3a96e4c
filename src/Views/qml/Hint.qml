import QtQuick
import QtQuick.Layouts
import Kavenluft

// A symbol and a short explanation that wraps over as many lines as it needs.
RowLayout {
    property alias text: label.text
    property alias symbol: icon.name

    spacing: 5

    Symbol {
        id: icon
        Layout.alignment: Qt.AlignTop
        size: 10
        color: Theme.inkSecondary
    }
    Text {
        id: label
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        font.pixelSize: 11
        color: Theme.inkSecondary
    }
    Accessible.role: Accessible.StaticText
    Accessible.name: label.text
}
