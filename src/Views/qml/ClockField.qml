import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kavenluft

// Hour and minute of `time`, each typed or stepped with Up and Down; `edited(time)` with the
// time moved to the new hour and minute on its own day.
RowLayout {
    id: clock

    property var time: new Date()
    readonly property int hour: Controls.hourOf(time)
    readonly property int minute: Controls.minuteOf(time)

    signal edited(var time)

    spacing: 2
    Accessible.role: Accessible.Grouping
    Accessible.name: "Uhrzeit"

    Repeater {
        model: [{ name: "hour", highest: 23 }, { name: "minute", highest: 59 }]

        RowLayout {
            spacing: 2

            Text {
                visible: index > 0
                text: ":"
                font.pixelSize: 12
                color: Theme.ink
            }
            TextField {
                id: part

                readonly property int shown: index === 0 ? clock.hour : clock.minute

                function set(number) {
                    if (number === null || number === undefined || number < 0 || number > modelData.highest)
                        return
                    clock.edited(index === 0 ? Controls.at(clock.time, number, clock.minute)
                                             : Controls.at(clock.time, clock.hour, number))
                }
                function showTime() {
                    text = (shown < 10 ? "0" : "") + shown
                }

                objectName: modelData.name + "Field"
                Layout.preferredWidth: 30
                horizontalAlignment: TextInput.AlignHCenter
                font.pixelSize: 12
                color: Theme.ink
                selectByMouse: true
                topPadding: 3
                bottomPadding: 3
                leftPadding: 4
                rightPadding: 4
                maximumLength: 2
                Accessible.name: index === 0 ? "Stunde" : "Minute"
                onShownChanged: if (!activeFocus) showTime()
                Component.onCompleted: showTime()
                onTextEdited: set(Controls.parseWholeNumber(text))
                onEditingFinished: showTime()
                onActiveFocusChanged: if (!activeFocus) showTime()
                Keys.onUpPressed: set((shown + 1) % (modelData.highest + 1))
                Keys.onDownPressed: set((shown + modelData.highest) % (modelData.highest + 1))
                background: Rectangle {
                    radius: 6
                    color: Theme.white(0.06)
                    border.width: 1
                    border.color: part.activeFocus ? Theme.white(0.3) : Theme.white(0.1)
                }
            }
        }
    }
}
