pragma Singleton
import QtQuick

// Colours and sizes shared by the story pages and the badge.
QtObject {
    readonly property color background: "white"
    readonly property color accent: "#007aff"
    readonly property color primaryText: Qt.rgba(0, 0, 0, 0.9)
    readonly property color secondaryText: Qt.rgba(0, 0, 0, 0.6)
    readonly property color cardFill: Qt.rgba(0, 0, 0, 0.04)
    readonly property color cardBorder: Qt.rgba(0, 0.478, 1, 0.14)
    readonly property real cardBorderWidth: 1
    readonly property real cardCornerRadius: 26
    readonly property color goldGlow: Qt.rgba(0.83, 0.67, 0.22, 0.22)
    readonly property real rankColumnWidth: 36
    readonly property real rankGap: 12

    // The UI font's own line spacing is about 1.36 em; pages are laid out for
    // a tighter 1.19 em (a system UI font's) so ten ranking rows fit twice on
    // one page. Lines mixing in colour emoji are held to the same height.
    readonly property real lineHeight: 0.87
    function lineHeightFor(pixelSize) { return Math.round(pixelSize * 1.19); }

    // Noto Sans ships regular and bold only; asked for 600, Qt draws a
    // synthetic bolder face wider than it measures, and names get elided.
    readonly property int semibold: Font.Bold
}
