pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

// A ranked list (people, group chats): name and count on one line, a bar of
// the count against the first, the details below. Tab reaches the list, Up
// and Down read its entries.
ColumnLayout {
    id: list
    property var rows: []  // {name, messagesText, detailText, description, fraction}
    property string accessibleName
    property string emptyText: "No data yet."
    property color barColor: Theme.blue

    spacing: 10
    Layout.fillWidth: true

    SecondaryLabel {
        visible: list.rows.length === 0
        text: list.emptyText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    Item {
        id: entries
        objectName: "rankedEntries"
        visible: list.rows.length > 0
        Layout.fillWidth: true
        implicitHeight: column.implicitHeight
        property int keyIndex: 0
        activeFocusOnTab: list.rows.length > 0
        Keys.onUpPressed: keyIndex = Math.max(0, keyIndex - 1)
        Keys.onDownPressed: keyIndex = Math.min(list.rows.length - 1, keyIndex + 1)
        Accessible.role: Accessible.List
        Accessible.name: activeFocus && keyIndex < list.rows.length
                         ? list.accessibleName + ", " + (keyIndex + 1) + " of " + list.rows.length + ": " + list.rows[keyIndex].description
                         : list.accessibleName
        Accessible.description: "Up and Down read the entries."
        FocusRing {
            visible: entries.activeFocus
            inset: -6
        }

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 12
            Repeater {
                model: list.rows
                delegate: ColumnLayout {
                    id: entry
                    required property var modelData
                    required property int index
                    spacing: 3
                    Layout.fillWidth: true
                    Accessible.role: Accessible.ListItem
                    Accessible.name: entry.modelData.description
                    Rectangle {
                        // The entry the keyboard reads.
                        visible: entries.activeFocus && entries.keyIndex === entry.index
                        Layout.fillWidth: true
                        Layout.preferredHeight: 2
                        color: Theme.focusRing
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        Label {
                            text: (entry.index + 1) + "."
                            color: Theme.secondaryText
                            font.pointSize: Theme.subheadline
                            Layout.preferredWidth: 24
                        }
                        Label {
                            text: entry.modelData.name
                            font.pointSize: Theme.subheadline
                            font.bold: entry.index === 0
                            elide: Text.ElideMiddle
                            maximumLineCount: 1
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignLeft
                            Layout.fillWidth: true
                        }
                        SecondaryLabel {
                            text: entry.modelData.messagesText
                            horizontalAlignment: Text.AlignRight
                        }
                    }
                    Rectangle {
                        Layout.leftMargin: 32
                        Layout.fillWidth: true
                        implicitHeight: 6
                        radius: 3
                        color: Theme.hairline
                        Rectangle {
                            width: Math.max(6, parent.width * entry.modelData.fraction)
                            height: parent.height
                            radius: 3
                            color: list.barColor
                        }
                    }
                    SecondaryLabel {
                        text: entry.modelData.detailText
                        font.pointSize: Theme.caption
                        wrapMode: Text.Wrap
                        Layout.leftMargin: 32
                        Layout.fillWidth: true
                    }
                }
            }
        }
    }
}
