import QtQuick

// A containment mask: `item` takes the pointer only within the circle that fills it.
QtObject {
    required property Item item

    function contains(point: point): bool {
        return Math.hypot(point.x - item.width / 2, point.y - item.height / 2)
            <= Math.min(item.width, item.height) / 2
    }
}
