import QtQuick
import QtQuick.Layouts
import Vibeloom.Story

// One member on the cover: name and share, then the message count.
ColumnLayout {
    id: view
    property var row

    spacing: 6
    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 2
        StoryLabel {
            Layout.fillWidth: true
            text: StoryFormat.isolated(view.row.name)
            pixelSize: 26
            weight: Font.Bold
            elide: Text.ElideMiddle
        }
        StoryLabel {
            text: StoryFormat.percent(view.row.share) + "%"
            pixelSize: 26
            weight: Font.Bold
            color: StoryTheme.accent
        }
    }
    StoryLabel {
        Layout.bottomMargin: 2
        text: view.row.messages + " messages"
        pixelSize: 18
        weight: Font.Medium
        color: StoryTheme.secondaryText
    }
}
