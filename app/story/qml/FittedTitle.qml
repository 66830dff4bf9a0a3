import QtQuick
import Vibeloom.Story

// The chat title: up to three lines, shrinking to no less than 82 % of its
// size before the rest is cut off.
StoryLabel {
    id: title
    readonly property int fullSize: 68
    readonly property int smallestSize: Math.ceil(fullSize * 0.82)

    pixelSize: fullSize
    weight: Font.Bold
    wrapMode: Text.Wrap
    maximumLineCount: 3
    elide: Text.ElideRight

    onWidthChanged: fit()
    onTextChanged: fit()
    Component.onCompleted: fit()

    function fit() {
        probe.width = width;
        let size = fullSize;
        for (; size > smallestSize; --size) {
            probe.pixelSize = size;
            if (probe.lineCount <= 3) break;
        }
        pixelSize = size;
    }

    StoryLabel {
        id: probe
        visible: false
        text: title.text
        weight: Font.Bold
        wrapMode: Text.Wrap
    }
}
