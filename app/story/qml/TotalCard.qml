import QtQuick
import QtQuick.Layouts
import Vibeloom.Story

StoryCard {
    id: card
    property string label
    property real value

    Layout.fillWidth: true
    Layout.preferredWidth: 1
    implicitHeight: column.implicitHeight + 40

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 20
        spacing: 10
        StoryLabel {
            text: card.label
            pixelSize: 24
            weight: StoryTheme.semibold
            color: StoryTheme.secondaryText
        }
        StoryLabel {
            text: StoryFormat.groupedInteger(card.value)
            pixelSize: 48
            weight: Font.Bold
        }
    }
}
