import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

// A titled group: the title above a card with continuous corners.
ColumnLayout {
    id: box
    property string title
    default property alias content: inner.data

    spacing: 8
    Layout.fillWidth: true

    HeadingLabel {
        visible: box.title.length > 0
        text: box.title
        font.pointSize: Theme.headline
        font.bold: true
        textFormat: Text.PlainText
        Layout.leftMargin: 4
    }
    Item {
        Layout.fillWidth: true
        implicitHeight: inner.implicitHeight + 32

        ContinuousRectangle {
            anchors.fill: parent
            color: Theme.card
            borderColor: Theme.hairline
            borderWidth: 1
            radius: Theme.cardRadius
        }
        ColumnLayout {
            id: inner
            x: 18
            y: 16
            width: parent.width - 36
            spacing: 10
        }
    }
}
