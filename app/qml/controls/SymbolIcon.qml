import QtQuick
import QtQuick.Window
import Vibeloom

// A bundled Lucide icon drawn in one colour.
Image {
    id: icon
    property string name
    property color color: Theme.text
    property real size: 16

    width: size
    height: size
    sourceSize: Qt.size(Math.ceil(size * Screen.devicePixelRatio), Math.ceil(size * Screen.devicePixelRatio))
    source: name.length > 0 ? "image://icons/" + name + "/" + String(color).substring(1) : ""
    fillMode: Image.PreserveAspectFit
    smooth: true
}
