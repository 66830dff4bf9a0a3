import QtQuick
import Vibeloom.Story

// The faint watermark in a page's bottom-right corner.
Item {
    id: badge
    property string address: "Vibeloom"

    implicitWidth: content.implicitWidth + 24
    implicitHeight: content.implicitHeight + 16
    opacity: 0.18
    enabled: false

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.78)
        border.width: 1
        border.color: Qt.rgba(0, 0.478, 1, 0.25)
    }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 8

        BoltSymbol {
            anchors.verticalCenter: parent.verticalCenter
            pixelSize: 14
            color: StoryTheme.accent
        }
        StoryLabel {
            anchors.verticalCenter: parent.verticalCenter
            text: badge.address
            pixelSize: 14
            weight: StoryTheme.semibold
            color: StoryTheme.accent
        }
    }
}
