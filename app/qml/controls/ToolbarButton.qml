import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

// A toolbar button with a text and/or an icon whose tooltip shows even while
// it is disabled (a disabled control gets no hover of its own), and while it
// has the keyboard focus.
Item {
    id: item
    property string text
    // Shown instead of the text in a narrow window (an emoji that leads the text).
    property string compactText
    property bool compact: false
    property string iconName
    property string tooltip
    // What a screen reader says: the text without its emoji, else the tooltip.
    property string accessibleName: text.length > 0 ? text : tooltip
    property bool buttonEnabled: true
    readonly property alias control: button
    signal clicked()

    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight

    HoverHandler { id: hover }
    ToolTip.visible: (hover.hovered || button.visualFocus) && item.tooltip.length > 0
    ToolTip.text: item.tooltip
    ToolTip.delay: 500

    ToolButton {
        id: button
        objectName: item.objectName + "Button"
        anchors.fill: parent
        enabled: item.buttonEnabled
        // An emoji alone needs less room around it.
        leftPadding: item.compact ? 6 : 10
        rightPadding: item.compact ? 6 : 10
        Accessible.name: item.accessibleName
        Accessible.description: item.tooltip
        contentItem: RowLayout {
            spacing: 6
            SymbolIcon {
                visible: item.iconName.length > 0
                name: item.iconName
                color: button.enabled ? Theme.text : Theme.faint
                size: 18
            }
            Label {
                visible: item.text.length > 0
                text: item.compact && item.compactText.length > 0 ? item.compactText : item.text
                color: button.enabled ? Theme.text : Theme.faint
                textFormat: Text.PlainText
            }
        }
        onClicked: item.clicked()
        // Return and Enter press it too, as in KDE and GNOME apps.
        Keys.onReturnPressed: item.clicked()
        Keys.onEnterPressed: item.clicked()
        FocusRing {
            visible: button.visualFocus
            inset: 1
            radius: 6
        }
    }
}
