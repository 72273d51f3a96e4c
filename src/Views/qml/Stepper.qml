import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Kavenluft

// Two small arrows that move `value` by `step` within lowest…highest; `stepped(value)` with the
// new value. Up and Down keys do the same while it has the focus.
Rectangle {
    id: stepper

    property var value: 0
    property var lowest: 0
    property var highest: 0
    property int step: 1
    property string label

    signal stepped(var value)

    function move(delta) {
        if (enabled && Controls.canStep(value, delta, lowest, highest))
            stepped(Controls.stepped(value, delta, lowest, highest))
    }

    implicitWidth: 18
    implicitHeight: 24
    radius: 5
    color: Theme.white(0.06)
    border.width: 1
    border.color: Theme.white(0.1)
    opacity: enabled ? 1 : 0.45
    activeFocusOnTab: true
    Accessible.role: Accessible.SpinBox
    Accessible.name: label
    Keys.onUpPressed: move(step)
    Keys.onDownPressed: move(-step)

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Repeater {
            model: [1, -1]

            T.AbstractButton {
                objectName: modelData > 0 ? "stepUp" : "stepDown"
                Layout.fillWidth: true
                Layout.fillHeight: true
                enabled: Controls.canStep(stepper.value, modelData * stepper.step, stepper.lowest, stepper.highest)
                onClicked: stepper.move(modelData * stepper.step)
                Accessible.name: modelData > 0 ? "Mehr" : "Weniger"

                contentItem: Symbol {
                    name: modelData > 0 ? "chevron.up" : "chevron.down"
                    size: 9
                    color: parent.enabled ? Theme.ink : Theme.inkTertiary
                }
                background: Rectangle {
                    radius: 5
                    color: parent.down ? Theme.white(0.12) : "transparent"
                }
            }
        }
    }
}
