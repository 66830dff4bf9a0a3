import QtQuick
import QtQuick.Layouts
import Vibeloom.Story

// Symbol, two-line title block and the brand address, on the first baseline.
RowLayout {
    id: header
    property string symbol
    property int symbolSize: 58
    property string title
    property int titleSize: 48
    property string subtitle
    property int subtitleSize: 24
    property string address

    spacing: 10

    StoryLabel {
        Layout.alignment: Qt.AlignBaseline
        // Emoji only: the colour font first keeps ‼️ in colour.
        font.family: "Noto Color Emoji"
        text: header.symbol
        pixelSize: header.symbolSize
        weight: Font.Bold
    }
    ColumnLayout {
        Layout.alignment: Qt.AlignBaseline
        Layout.fillWidth: true
        baselineOffset: titleText.y + titleText.baselineOffset
        spacing: 6

        StoryLabel {
            id: titleText
            Layout.fillWidth: true
            text: header.title
            pixelSize: header.titleSize
            weight: Font.Bold
            elide: Text.ElideRight
        }
        StoryLabel {
            Layout.fillWidth: true
            text: header.subtitle
            pixelSize: header.subtitleSize
            weight: Font.Medium
            color: StoryTheme.secondaryText
            elide: Text.ElideMiddle
        }
    }
    StoryLabel {
        Layout.alignment: Qt.AlignBaseline
        text: header.address
        pixelSize: 20
        weight: StoryTheme.semibold
        color: StoryTheme.accent
    }
}
