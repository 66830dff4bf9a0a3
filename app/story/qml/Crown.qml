import QtQuick
import Vibeloom.Story

// 👑 lifted by 1 px with a soft gold glow behind it.
Item {
    id: crown
    implicitWidth: glyph.implicitWidth
    // Nothing below the baseline: the emoji font's deep descent must not make
    // the winner's row taller than the others.
    implicitHeight: baselineOffset
    baselineOffset: glyph.baselineOffset - 1

    GlowShadow {
        anchors.centerIn: glyph
        text: glyph.text
        pixelSize: glyph.pixelSize
        color: StoryTheme.goldGlow
        blurRadius: 6
    }
    StoryLabel {
        id: glyph
        y: -1
        text: "👑"
        pixelSize: 18
    }
}
