import QtQuick
import QtQuick.Layouts
import Vibeloom.Story

// "Given per message" or "Received per message" for one kind.
StoryCard {
    id: card
    property string heading
    // Each: { name, numerator, denominator, ratio, numeratorLabel, denominatorLabel }.
    property var rows: []

    Layout.fillWidth: rows.length > 0
    implicitWidth: column.implicitWidth + 40
    implicitHeight: column.implicitHeight + 40

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        StoryLabel {
            Layout.preferredHeight: StoryTheme.lineHeightFor(28)
            verticalAlignment: Text.AlignVCenter
            textFormat: StoryFormat.needsEmojiMarkup(card.heading) ? Text.RichText : Text.PlainText
            text: textFormat === Text.RichText ? StoryFormat.markup(card.heading) : card.heading
            pixelSize: 28
            weight: Font.Bold
        }
        StoryLabel {
            visible: card.rows.length === 0
            text: "No data yet"
            pixelSize: 26
            weight: Font.Medium
            color: StoryTheme.secondaryText
        }
        ColumnLayout {
            visible: card.rows.length > 0
            Layout.fillWidth: true
            spacing: 10
            Repeater {
                model: card.rows.slice(0, 10)
                delegate: RatioRowView {
                    Layout.fillWidth: true
                    required property var modelData
                    required property int index
                    row: modelData
                    rank: index
                }
            }
        }
    }
}
