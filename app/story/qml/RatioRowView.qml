import QtQuick
import QtQuick.Layouts
import Vibeloom.Story

// One ranking row; the first row (rank 0) is the winner: bold name, crown,
// accent ratio.
ColumnLayout {
    id: view
    property var row
    property int rank: 0
    readonly property bool first: rank === 0

    spacing: 6

    TextMetrics {
        id: nameMetrics
        text: StoryFormat.isolated(view.row.name)
        font.pixelSize: 26
        font.weight: view.first ? Font.Bold : StoryTheme.semibold
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 2
        // Baseline alignment of mixed sizes would add a few pixels per row;
        // twenty rows must fit on one page.
        Layout.preferredHeight: StoryTheme.lineHeightFor(26)
        spacing: StoryTheme.rankGap

        StoryLabel {
            Layout.alignment: Qt.AlignBaseline
            Layout.preferredWidth: StoryTheme.rankColumnWidth
            text: (view.rank + 1) + "."
            pixelSize: 20
            weight: StoryTheme.semibold
            color: StoryTheme.secondaryText
        }
        StoryLabel {
            objectName: "rowName"
            Layout.alignment: Qt.AlignBaseline
            Layout.fillWidth: true
            // Measured apart: an elided Text reports its elided width as implicit.
            Layout.maximumWidth: Math.ceil(nameMetrics.advanceWidth) + 2
            text: StoryFormat.isolated(view.row.name)
            pixelSize: 26
            weight: view.first ? Font.Bold : StoryTheme.semibold
            elide: Text.ElideMiddle
        }
        Crown {
            objectName: "crown"
            visible: view.first
            Layout.alignment: Qt.AlignBaseline
            // The name group's own gap is 6, not the rank gap.
            Layout.leftMargin: 6 - StoryTheme.rankGap
        }
        Item { Layout.fillWidth: true }
        StoryLabel {
            objectName: "ratio"
            Layout.alignment: Qt.AlignBaseline
            text: StoryFormat.ratio(view.row.ratio)
            pixelSize: 24
            weight: Font.Bold
            color: view.first ? StoryTheme.accent : StoryTheme.secondaryText
        }
    }
    Row {
        Layout.leftMargin: StoryTheme.rankColumnWidth + StoryTheme.rankGap
        Layout.preferredHeight: StoryTheme.lineHeightFor(18)
        Layout.bottomMargin: 2
        spacing: 8
        StoryLabel {
            anchors.verticalCenter: parent.verticalCenter
            textFormat: StoryFormat.needsEmojiMarkup(view.row.numerator + " " + view.row.numeratorLabel) ? Text.RichText : Text.PlainText
            text: textFormat === Text.RichText ? StoryFormat.markup(view.row.numerator + " " + view.row.numeratorLabel) : view.row.numerator + " " + view.row.numeratorLabel
            pixelSize: 18
            weight: Font.Medium
            color: StoryTheme.secondaryText
        }
        StoryLabel {
            anchors.verticalCenter: parent.verticalCenter
            text: "\u2022"
            pixelSize: 18
            weight: Font.Medium
            color: StoryTheme.secondaryText
        }
        StoryLabel {
            anchors.verticalCenter: parent.verticalCenter
            text: view.row.denominator + " " + view.row.denominatorLabel
            pixelSize: 18
            weight: Font.Medium
            color: StoryTheme.secondaryText
        }
    }
}
