import QtQuick
import Vibeloom.Story

StoryLabel {
    property string address
    text: "Made with " + address
    pixelSize: 18
    weight: StoryTheme.semibold
    color: StoryTheme.accent
}
