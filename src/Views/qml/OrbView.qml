import QtQuick
import Kavenluft

// The root view of the orb window.
Item {
    required property QtObject controller
    required property WindowHandle windowHandle

    width: 428
    height: 706
}
