import QtQuick

// Tells `measured` the height of `target` once it is first laid out and after every change.
QtObject {
    required property Item target
    signal measured(real height)

    readonly property real height: target.height
    onHeightChanged: measured(height)
    Component.onCompleted: measured(height)
}
