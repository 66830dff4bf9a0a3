import QtQuick
import QtQuick.Layouts
import Vibeloom.Story

StoryCard {
    id: tile
    property string title
    property string subtitle

    implicitWidth: column.implicitWidth + 36
    implicitHeight: column.implicitHeight + 36
    color: Qt.rgba(0, 0, 0, 0.04)
    borderColor: Qt.rgba(0, 0, 0, 0.08)
    borderWidth: 1
    radius: 22

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 18
        spacing: 6
        StoryLabel {
            Layout.fillWidth: true
            text: tile.title
            pixelSize: 24
            weight: Font.Bold
            elide: Text.ElideRight
        }
        StoryLabel {
            Layout.fillWidth: true
            text: tile.subtitle
            pixelSize: 18
            weight: Font.Medium
            color: Qt.rgba(0, 0, 0, 0.6)
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
