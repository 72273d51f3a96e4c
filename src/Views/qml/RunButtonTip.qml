import QtQuick
import QtQuick.Controls.Basic

// The run button's tip, always with the button's current text.
Item {
    required property RunButton button

    ToolTip {
        objectName: "runButtonTip"
        parent: button
        text: button.texts.toolTip
        visible: true
        delay: 700
    }
}
