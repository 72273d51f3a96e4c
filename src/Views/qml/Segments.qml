import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Kavenluft

// A segmented choice. `options` is a list of { value, title }; `selected(value)` when a segment
// is pressed, so the owner can store it and `selection` follows.
Rectangle {
    id: segments

    property var selection
    property var options: []
    readonly property int selectedIndex: Controls.selectedIndex(options.map(option => option.value), selection)

    signal selected(var value)

    implicitWidth: row.implicitWidth + 6
    implicitHeight: row.implicitHeight + 6
    radius: 12
    color: Theme.white(0.05)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 3
        spacing: 3

        Repeater {
            model: segments.options

            T.AbstractButton {
                id: segment

                readonly property bool isSelected: index === segments.selectedIndex

                objectName: "segment-" + modelData.value
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: Math.max(28, face.implicitHeight + 8)
                implicitWidth: face.implicitWidth + 12
                text: modelData.title
                Accessible.name: modelData.title
                Accessible.selected: isSelected
                onClicked: segments.selected(modelData.value)

                contentItem: Text {
                    id: face
                    text: segment.text
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: segment.isSelected ? Theme.ink : Theme.inkSecondary
                }
                background: Rectangle {
                    radius: 9
                    color: segment.isSelected ? Theme.white(0.13) : "transparent"
                }
            }
        }
    }
}
