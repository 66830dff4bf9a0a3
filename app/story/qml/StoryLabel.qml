import QtQuick
import Vibeloom.Story

// Text with the pages' tighter line spacing; sizes are pixels. Pages are
// laid out left to right whatever script a text starts with, so the
// alignment is stated rather than taken from the text.
Text {
    horizontalAlignment: Text.AlignLeft
    property int pixelSize: 18
    property int weight: Font.Normal

    font.pixelSize: pixelSize
    font.weight: weight
    color: StoryTheme.primaryText
    lineHeightMode: Text.ProportionalHeight
    lineHeight: StoryTheme.lineHeight
    textFormat: Text.PlainText
}
