import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Kavenluft

// A selectable row with a ring, a title and an explanation; `clicked` when pressed.
T.AbstractButton {
    id: row

    property string title
    property string detail
    property bool isSelected
    property color tint: Theme.awake

    implicitWidth: content.implicitWidth + leftPadding + rightPadding
    implicitHeight: content.implicitHeight + topPadding + bottomPadding
    leftPadding: 12
    rightPadding: 12
    topPadding: 10
    bottomPadding: 10
    Accessible.name: title
    Accessible.description: detail
    Accessible.selected: isSelected

    contentItem: RowLayout {
        id: content
        spacing: 12

        Rectangle {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 1
            implicitWidth: 16
            implicitHeight: 16
            radius: 8
            color: "transparent"
            border.width: row.isSelected ? 5 : 1.5
            border.color: row.isSelected ? row.tint : Theme.white(0.3)
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 2

            Text {
                Layout.fillWidth: true
                text: row.title
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.ink
            }
            Text {
                Layout.fillWidth: true
                text: row.detail
                wrapMode: Text.Wrap
                font.pixelSize: 11
                color: Theme.inkSecondary
            }
        }
    }
    background: Rectangle {
        radius: 14
        color: row.isSelected ? Theme.faded(row.tint, 0.1) : Theme.white(row.down ? 0.06 : 0.03)
        border.width: 1
        border.color: row.isSelected ? Theme.faded(row.tint, 0.45) : Theme.white(0.07)
    }
}
