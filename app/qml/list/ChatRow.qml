import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

// One group chat in the list; the whole row opens it. The list is one stop
// of the Tab chain and moves between rows with the arrow keys, so a row
// takes no focus of its own; `keyboardCurrent` marks the row Enter opens.
ItemDelegate {
    id: row
    required property chatThread chat
    required property string title
    required property string displayTitle
    required property int index
    property bool showDivider: true
    property bool keyboardCurrent: false

    focusPolicy: Qt.NoFocus
    Accessible.role: Accessible.ListItem
    Accessible.name: row.title + ", " + row.chat.messageCount.toLocaleString(Qt.locale(), "f", 0)
                     + (row.chat.messageCount === 1 ? " message" : " messages")
    Accessible.selected: row.keyboardCurrent

    implicitHeight: 50
    leftPadding: 20
    rightPadding: 20

    contentItem: RowLayout {
        spacing: 12
        SymbolIcon {
            name: "message-circle-fill"
            color: Theme.blue
            size: 18
        }
        Label {
            text: row.displayTitle
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.PlainText
            Layout.fillWidth: true
        }
        SymbolIcon {
            name: "chevron-right"
            color: Theme.faint
            size: 14
        }
    }
    background: Item {
        Rectangle {
            anchors.fill: parent
            color: row.down ? Qt.darker(Theme.hover, 1.5)
                            : row.keyboardCurrent ? Qt.rgba(Theme.blue.r, Theme.blue.g, Theme.blue.b, 0.16)
                            : (row.hovered ? Theme.hover : "transparent")
        }
        FocusRing {
            visible: row.keyboardCurrent
            inset: 2
            radius: 6
        }
        Rectangle {
            visible: row.showDivider
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 50
            height: 1
            color: Theme.hairline
        }
    }
}
