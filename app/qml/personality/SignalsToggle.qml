import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

// The borderless "Show …" / "Hide signals" toggle above trait bars.
ToolButton {
    id: toggle
    property string collapsedText: "Show signals"
    property bool expanded: false
    // Whose signals, for a screen reader among several cards.
    property string owner

    padding: 2
    // Return and Enter press it too, as in KDE and GNOME apps.
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    leftPadding: 0
    rightPadding: 4
    background: Item {
        FocusRing {
            visible: toggle.visualFocus
            inset: -1
            radius: 5
        }
    }
    contentItem: RowLayout {
        spacing: 5
        SymbolIcon {
            name: toggle.expanded ? "chevron-up" : "chart-bar"
            color: Theme.secondaryText
            size: 13
        }
        Label {
            text: toggle.expanded ? "Hide signals" : toggle.collapsedText
            font.pointSize: Theme.caption
            color: toggle.hovered ? Theme.text : Theme.secondaryText
            textFormat: Text.PlainText
        }
    }
    Accessible.name: (toggle.expanded ? "Hide signals" : toggle.collapsedText)
                     + (toggle.owner.length > 0 ? " for " + toggle.owner : "")
    Accessible.checkable: true
    Accessible.checked: toggle.expanded
    onClicked: expanded = !expanded
}
