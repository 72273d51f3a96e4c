import QtQuick

// The root view of the orb window.
Item {
    width: 428
    height: 706
}
