import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kavenluft

// Own minutes: a field that takes any whole number, a stepper of ±5 within lowest…highest, and
// what the value amounts to. `edited(value)` with each new value.
RowLayout {
    id: row

    property var value: 1
    property var lowest: 1
    property var highest: 1

    signal edited(var value)

    // The field shows the value in the user's number format, except while it is being typed in.
    function showValue() {
        field.text = Controls.formatWholeNumber(value)
    }

    spacing: 6
    onValueChanged: if (!field.activeFocus) showValue()
    Component.onCompleted: showValue()

    Text {
        text: "Eigene:"
        font.pixelSize: 12
        color: Theme.inkSecondary
    }
    TextField {
        id: field
        objectName: "minutesText"
        Layout.preferredWidth: 52
        horizontalAlignment: TextInput.AlignRight
        placeholderText: "Minuten"
        Accessible.name: "Minuten"
        font.pixelSize: 12
        color: Theme.ink
        placeholderTextColor: Theme.inkTertiary
        selectByMouse: true
        topPadding: 3
        bottomPadding: 3
        leftPadding: 6
        rightPadding: 6
        onTextEdited: {
            const number = Controls.parseWholeNumber(text)
            if (number !== null && number !== undefined)
                row.edited(number)
        }
        onEditingFinished: row.showValue()
        onActiveFocusChanged: if (!activeFocus) row.showValue()
        background: Rectangle {
            radius: 6
            color: Theme.white(0.06)
            border.width: 1
            border.color: field.activeFocus ? Theme.white(0.3) : Theme.white(0.1)
        }
    }
    Stepper {
        objectName: "minutesStepper"
        value: row.value
        lowest: row.lowest
        highest: row.highest
        step: 5
        label: "Minuten"
        onStepped: value => row.edited(value)
    }
    Text {
        text: "Min."
        font.pixelSize: 12
        color: Theme.ink
    }
    // Takes the space that is left, so a total as long as a typed huge number elides rather than
    // widening the panel.
    Text {
        objectName: "minutesTotal"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignRight
        elide: Text.ElideRight
        text: Controls.minutesTotal(row.value)
        font.pixelSize: 12
        color: Theme.inkSecondary
    }
}
