import QtQuick
import QtQuick.Controls
import Vibeloom

// The square share button between the detail screen's two stat cards. Its
// tooltip shows even while it is disabled (a disabled control gets no hover).
Item {
    id: item
    property bool buttonEnabled: true
    signal clicked()

    implicitWidth: implicitHeight
    implicitHeight: 64

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered || button.visualFocus
    ToolTip.text: "Share"
    ToolTip.delay: 500

    AbstractButton {
        id: button
        objectName: item.objectName + "Button"
        anchors.fill: parent
        enabled: item.buttonEnabled
        Accessible.name: "Share"
        background: ContinuousRectangle {
            color: button.down ? Theme.hover : Theme.card
            borderColor: Theme.hairline
            borderWidth: 1
            radius: Theme.cardRadius
            FocusRing {
                visible: button.visualFocus
                radius: Theme.cardRadius + 3
            }
        }
        contentItem: Item {
            SymbolIcon {
                anchors.centerIn: parent
                name: "share"
                color: button.enabled ? Theme.blue : Theme.faint
                size: 22
            }
        }
        onClicked: item.clicked()
        Keys.onReturnPressed: item.clicked()
        Keys.onEnterPressed: item.clicked()
    }
}
