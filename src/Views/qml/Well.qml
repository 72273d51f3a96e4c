import QtQuick
import QtQuick.Layouts
import Kavenluft

// An inset surface that stacks its content.
Rectangle {
    default property alias content: column.data

    implicitWidth: column.implicitWidth + 24
    implicitHeight: column.implicitHeight + 24
    radius: 16
    color: Theme.white(0.04)

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10
    }
}
