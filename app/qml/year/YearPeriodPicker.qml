pragma ComponentBehavior: Bound

import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

// The period button and its menu of choices, one of which is marked.
PlainButton {
    id: picker
    property var choices: []
    property int currentIndex: 0
    signal chosen(int index)

    text: choices[currentIndex] ?? ""
    Accessible.name: "Period: " + text
    Accessible.description: "Opens the list of periods"
    contentItem: RowLayout {
        spacing: 6
        SymbolIcon {
            name: "calendar"
            color: Theme.secondaryText
            size: 14
        }
        Label {
            text: picker.text
            color: Theme.text
            textFormat: Text.PlainText
        }
        SymbolIcon {
            name: "chevron-up"
            rotation: 180
            color: Theme.secondaryText
            size: 12
        }
    }
    onClicked: menu.open()

    // Below the button, scrolling when the choices do not fit there.
    Menu {
        id: menu
        objectName: "yearPeriodMenu"
        property real roomBelow: 0
        y: picker.height + 4
        height: Math.min(implicitHeight, Math.max(160, roomBelow))
        onAboutToShow: {
            const bottom = picker.mapToItem(null, 0, picker.height + 4).y
            roomBelow = (picker.Window.height || 0) - bottom - 8
        }
    }
    Instantiator {
        model: picker.choices
        delegate: MenuItem {
            id: choice
            required property int index
            required property string modelData
            objectName: "yearPeriodChoice" + index
            text: modelData
            checkable: true
            checked: index === picker.currentIndex
            indicator: Rectangle {
                x: 10
                y: (choice.height - height) / 2
                width: 14
                height: 14
                radius: 7
                color: "transparent"
                border.color: choice.checked ? Theme.blue : Theme.secondaryText
                border.width: 1.5
                Rectangle {
                    visible: choice.checked
                    anchors.centerIn: parent
                    width: 6
                    height: 6
                    radius: 3
                    color: Theme.blue
                }
            }
            leftPadding: 30
            onTriggered: {
                picker.chosen(index)
                // A click toggles the mark itself; the chosen period decides it.
                checked = Qt.binding(() => choice.index === picker.currentIndex)
            }
        }
        onObjectAdded: (index, item) => menu.insertItem(index, item)
        onObjectRemoved: (index, item) => menu.removeItem(item)
    }
}
