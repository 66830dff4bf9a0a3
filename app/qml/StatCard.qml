import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

Item {
    id: card
    property string title
    property string value

    implicitWidth: 200
    // Read as one: "Total messages, 1,770".
    Accessible.role: Accessible.StaticText
    Accessible.name: card.title + ", " + card.value
    implicitHeight: column.implicitHeight + 30

    ContinuousRectangle {
        anchors.fill: parent
        color: Theme.card
        borderColor: Theme.hairline
        borderWidth: 1
        radius: Theme.cardRadius
    }
    ColumnLayout {
        id: column
        Accessible.ignored: true
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: 18
        spacing: 4
        SecondaryLabel {
            text: card.title
            font.pointSize: Theme.caption
        }
        Label {
            objectName: "statValue"
            text: card.value
            font.pointSize: Theme.headline
            font.bold: true
            textFormat: Text.PlainText
        }
    }
}
