import QtQuick
import QtQuick.Layouts
import Vibeloom

// The card of the personality screens: full width, contents left-aligned,
// continuous corners of radius 12, outlined inside the edge.
Item {
    id: frame
    property real padding: 14
    property real spacing: 10
    property real minimumHeight: 0
    default property alias cardContent: inner.data

    Layout.fillWidth: true
    implicitWidth: inner.implicitWidth + 2 * padding
    implicitHeight: Math.max(minimumHeight, inner.implicitHeight + 2 * padding)

    ContinuousRectangle {
        anchors.fill: parent
        color: Theme.card
        borderColor: Theme.quaternaryText
        borderWidth: 1
        radius: 12
    }
    ColumnLayout {
        id: inner
        x: frame.padding
        anchors.verticalCenter: parent.verticalCenter
        width: frame.width - 2 * frame.padding
        spacing: frame.spacing
    }
}
