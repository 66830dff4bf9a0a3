import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

Item {
    id: card
    property string title
    property string value
    // Until the value is known it is not shown as a zero.
    property bool isLoading: false

    implicitWidth: 200
    // Read as one: "Total messages, 1,770".
    Accessible.role: Accessible.StaticText
    Accessible.name: card.title + ", " + (card.isLoading ? "loading" : card.value)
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
        RowLayout {
            visible: card.isLoading
            spacing: 6
            BusyIndicator {
                objectName: "statSpinner"
                running: card.isLoading
                implicitWidth: 16
                implicitHeight: 16
                padding: 0
            }
            SecondaryLabel {
                text: "Loading…"
                font.pointSize: Theme.headline
            }
        }
        Label {
            objectName: "statValue"
            visible: !card.isLoading
            text: card.value
            font.pointSize: Theme.headline
            font.bold: true
            textFormat: Text.PlainText
        }
    }
}
