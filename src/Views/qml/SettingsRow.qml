import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Kavenluft

// One row of the settings list: the topic, its value and the way into its panel; the screen's
// row also starts the screen saver at once.
Item {
    id: row

    required property var item
    property bool hasScreenSaverButton
    readonly property bool isHovered: hover.hovered
    signal chosen
    signal screenSaverRequested

    implicitHeight: 48

    HoverHandler { id: hover }

    RowLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        height: 48
        spacing: 6

        T.Button {
            objectName: "row-" + row.item.panel
            Layout.fillWidth: true
            Layout.fillHeight: true
            leftPadding: 10
            rightPadding: 6
            focusPolicy: Qt.NoFocus
            Accessible.name: row.item.accessibleName
            Accessible.description: "Öffnet die Einstellung"
            onClicked: row.chosen()

            contentItem: RowLayout {
                spacing: 8

                Text {
                    text: row.item.title
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: row.item.titleColor
                }
                Item {
                    Layout.fillWidth: true
                }
                Text {
                    text: row.item.value.text
                    font.pixelSize: 14
                    color: row.item.valueColor
                }
                Symbol {
                    name: "chevron.right"
                    size: 11
                    color: Theme.inkTertiary
                }
            }
            background: Rectangle {
                radius: 12
                color: row.isHovered ? Theme.white(0.05) : "transparent"
            }
        }

        T.Button {
            id: screenSaver
            objectName: "screenSaverButton"
            visible: row.hasScreenSaverButton
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            focusPolicy: Qt.NoFocus
            containmentMask: CircleMask { item: screenSaver }
            Accessible.name: "Bildschirmschoner jetzt starten"
            ToolTip.text: "Bildschirmschoner jetzt starten (Umschalt+Strg+S)"
            ToolTip.visible: hovered
            ToolTip.delay: 700
            onClicked: row.screenSaverRequested()

            contentItem: Symbol {
                name: "play.display"
                size: 13
                color: Theme.awake
            }
            background: Rectangle {
                radius: width / 2
                color: Theme.faded(Theme.awake, 0.12)
                border.width: 1
                border.color: Theme.faded(Theme.awake, 0.4)
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.white(0.07)
    }
}
