import QtQuick
import QtQuick.Layouts
import Kavenluft

// Three equal columns of minute chips; `selected(minutes)` when one is pressed.
GridLayout {
    id: grid

    property var minutes: []
    property var selection
    property color tint: Theme.awake
    readonly property int selectedIndex: Controls.selectedIndex(minutes, selection)

    signal selected(var minutes)

    columns: 3
    columnSpacing: 6
    rowSpacing: 6

    Repeater {
        model: grid.minutes

        Chip {
            objectName: "chip-" + modelData
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            title: Controls.minutesLabel(modelData)
            isSelected: index === grid.selectedIndex
            tint: grid.tint
            onClicked: grid.selected(modelData)
        }
    }
}
