import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Kavenluft

// The frame of one settings panel: back button, title, badge, and the panel's content, which
// grows with it up to `maxHeight` − 76 and scrolls only beyond that. `contentHeight` is the
// content's natural height, so the window can follow it.
Item {
    id: frame

    property var controller
    // The raw value of the panel: "duration", "melatonin", "screen", "lid", "process", "flags",
    // "terminal".
    property string panel
    property real maxHeight: 600
    // Where the process panel's running applications come from.
    property RunningApplications applications
    // The panel's view, made afresh for each panel.
    readonly property var views: ({
        duration: "DurationPanel.qml", melatonin: "MelatoninPanel.qml", screen: "ScreenPanel.qml",
        lid: "LidPanel.qml", process: "ProcessPanel.qml", flags: "FlagsPanel.qml",
        terminal: "TerminalPanel.qml"
    })
    readonly property alias panelView: panelLoader.item
    // The current moment, as the controller's clock tells it.
    property var clock: () => controller.now()
    readonly property alias contentHeight: area.contentHeight
    readonly property var flag: controller ? Controls.detailFlag(panel, controller.options) : null

    // The tips of every control below, in the theme rather than the toolkit's light default.
    palette.toolTipBase: Theme.terminal
    palette.toolTipText: Theme.ink

    signal back()

    // A panel never exists without its controller.
    function loadPanel() {
        const view = views[panel]
        if (view)
            panelLoader.setSource(Qt.resolvedUrl(view), { controller: controller })
        else
            panelLoader.source = ""
    }

    property bool completed: false

    onPanelChanged: if (completed) loadPanel()
    Component.onCompleted: {
        completed = true
        loadPanel()
    }

    Binding {
        target: panelLoader.item
        property: "controller"
        value: frame.controller
        when: panelLoader.item !== null
    }

    implicitWidth: column.implicitWidth + 40
    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.topMargin: 12
        anchors.bottomMargin: 20
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            T.AbstractButton {
                id: backButton
                objectName: "backButton"
                implicitWidth: 32
                implicitHeight: 32
                Accessible.name: "Zurück zur Übersicht"
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: "Zurück zur Übersicht (esc)"
                onClicked: frame.back()

                contentItem: Symbol {
                    name: "chevron.left"
                    size: 12
                    font.weight: Font.DemiBold
                    color: Theme.inkSecondary
                }
                background: Rectangle {
                    radius: 16
                    color: Theme.white(backButton.down ? 0.12 : 0.06)
                }
            }
            Text {
                objectName: "detailTitle"
                text: Controls.detailTitle(frame.panel)
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: Theme.ink
            }
            FlagBadge {
                objectName: "detailBadge"
                visible: frame.flag !== null && frame.flag !== undefined
                text: visible ? frame.flag : ""
            }
            Item {
                Layout.fillWidth: true
            }
        }
        ContentHeightLayout {
            id: area
            objectName: "contentArea"
            Layout.fillWidth: true
            limit: frame.maxHeight - 76
            Layout.preferredHeight: implicitHeight

            ScrollView {
                id: scroller
                objectName: "scroller"
                contentWidth: availableWidth
                contentHeight: panelLoader.height
                ScrollBar.vertical.policy: area.scrolls ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                Component.onCompleted: contentItem.interactive = Qt.binding(() => area.scrolls)

                Loader {
                    id: panelLoader
                    width: scroller.availableWidth
                    height: item ? item.implicitHeight + 2 : 0
                    onLoaded: {
                        if (item.clock !== undefined)
                            item.clock = frame.clock
                        if (item.applications !== undefined)
                            item.applications = Qt.binding(() => frame.applications)
                    }
                }
            }
        }
    }
}
