pragma Singleton
import QtQuick

// Colours and text sizes shared by every screen, derived from the system palette.
QtObject {
    readonly property SystemPalette palette: SystemPalette { colorGroup: SystemPalette.Active }
    readonly property bool dark: palette.window.hslLightness < 0.5

    readonly property color text: palette.windowText
    // Opaque, so colour emoji inside secondary text are not washed out.
    readonly property color secondaryText: Qt.tint(window, Qt.rgba(text.r, text.g, text.b, 0.62))
    // What every control is drawn with: VibeloomApp hands these to the
    // window's palette, so controls and popups follow a scheme change too.
    readonly property color window: palette.window
    readonly property color field: palette.base
    readonly property color control: palette.button
    readonly property color controlBorder: palette.mid
    readonly property color placeholder: palette.placeholderText
    readonly property color toolTip: field
    readonly property color toolTipText: text
    readonly property color faint: Qt.rgba(text.r, text.g, text.b, 0.3)
    readonly property color hairline: Qt.rgba(text.r, text.g, text.b, dark ? 0.14 : 0.1)
    readonly property color card: dark ? Qt.rgba(1, 1, 1, 0.06) : Qt.rgba(1, 1, 1, 0.85)
    readonly property color hover: Qt.rgba(text.r, text.g, text.b, 0.05)
    readonly property color blue: dark ? "#0a84ff" : "#007aff"
    readonly property color red: dark ? "#ff453a" : "#ff3b30"
    // The keyboard focus mark: the accent, a shade lighter on dark windows so
    // it stands off a blue button too.
    readonly property color focusRing: dark ? "#4da3ff" : "#0062cc"
    // The personality screens: section and trait colours, and the two fainter label colours.
    readonly property color purple: dark ? "#bf5af2" : "#af52de"
    readonly property color orange: dark ? "#ff9f0a" : "#ff9500"
    readonly property color teal: dark ? "#40c8e0" : "#30b0c7"
    readonly property color pink: dark ? "#ff375f" : "#ff2d55"
    readonly property color yellow: dark ? "#ffd60a" : "#ffcc00"
    readonly property color tertiaryText: Qt.rgba(text.r, text.g, text.b, 0.45)
    readonly property color quaternaryText: Qt.rgba(text.r, text.g, text.b, 0.18)

    readonly property real baseSize: Qt.application.font.pointSize > 0 ? Qt.application.font.pointSize : 10.5
    readonly property real largeTitle: baseSize * 2.1
    readonly property real title: baseSize * 1.75
    readonly property real title2: baseSize * 1.4
    readonly property real title3: baseSize * 1.2
    readonly property real headline: baseSize * 1.05
    readonly property real subheadline: baseSize * 0.97
    readonly property real caption: baseSize * 0.88
    readonly property real caption2: baseSize * 0.8

    readonly property int pagePadding: 28
    readonly property int spacing: 14
    readonly property real cardRadius: 14
    // A comfortable reading width; a wider window leaves the rest empty.
    readonly property int contentMaxWidth: 1100
}
