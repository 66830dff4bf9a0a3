pragma Singleton
import QtQuick

// Colours and text sizes shared by every screen, derived from the system palette.
QtObject {
    readonly property SystemPalette palette: SystemPalette { colorGroup: SystemPalette.Active }
    readonly property bool dark: palette.window.hslLightness < 0.5

    readonly property color text: palette.windowText
    readonly property color secondaryText: Qt.rgba(text.r, text.g, text.b, 0.62)
    readonly property color faint: Qt.rgba(text.r, text.g, text.b, 0.3)
    readonly property color hairline: Qt.rgba(text.r, text.g, text.b, dark ? 0.14 : 0.1)
    readonly property color card: dark ? Qt.rgba(1, 1, 1, 0.06) : Qt.rgba(1, 1, 1, 0.85)
    readonly property color hover: Qt.rgba(text.r, text.g, text.b, 0.05)
    readonly property color blue: dark ? "#0a84ff" : "#007aff"
    readonly property color red: dark ? "#ff453a" : "#ff3b30"

    readonly property real baseSize: Qt.application.font.pointSize > 0 ? Qt.application.font.pointSize : 10.5
    readonly property real largeTitle: baseSize * 2.1
    readonly property real title: baseSize * 1.75
    readonly property real title2: baseSize * 1.4
    readonly property real title3: baseSize * 1.2
    readonly property real headline: baseSize * 1.05
    readonly property real subheadline: baseSize * 0.97
    readonly property real caption: baseSize * 0.88

    readonly property int pagePadding: 28
    readonly property int spacing: 14
    readonly property real cardRadius: 14
    readonly property int contentMaxWidth: 900
}
