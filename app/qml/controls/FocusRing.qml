import QtQuick
import Vibeloom

// The keyboard focus mark, drawn just outside the item it is put in.
Rectangle {
    property real inset: -3

    anchors.fill: parent
    anchors.margins: inset
    color: "transparent"
    border.color: Theme.focusRing
    border.width: 2
}
