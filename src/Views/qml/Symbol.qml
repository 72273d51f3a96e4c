import QtQuick
import Kavenluft

// One of the interface's symbols by its name, e.g. "chevron.left", in `color` at `size` points.
Text {
    property string name
    property real size: 13

    text: Symbols.glyph(name)
    font.family: Symbols.family
    font.pixelSize: Math.round(size * 1.2)
    color: Theme.ink
    verticalAlignment: Text.AlignVCenter
    horizontalAlignment: Text.AlignHCenter
    Accessible.ignored: true
}
