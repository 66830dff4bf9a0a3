import QtQuick
import Vibeloom.Story

// Text with the pages' tighter line spacing; sizes are pixels.
Text {
    property int pixelSize: 18
    property int weight: Font.Normal

    font.pixelSize: pixelSize
    font.weight: weight
    color: StoryTheme.primaryText
    lineHeightMode: Text.ProportionalHeight
    lineHeight: StoryTheme.lineHeight
    textFormat: Text.PlainText
}
