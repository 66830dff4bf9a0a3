import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

// One advanced verdict, as wide as its section.
Item {
    id: view
    property var stat: ({})

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 26
    Accessible.role: Accessible.StaticText
    Accessible.name: (view.stat.title || "") + ", " + (view.stat.subtitle || "")

    ContinuousRectangle {
        anchors.fill: parent
        color: Theme.card
        borderColor: Theme.hairline
        borderWidth: 1
        radius: 12
    }
    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: 16
        spacing: 3
        Label {
            text: view.stat.title || ""
            font.pointSize: Theme.headline
            font.bold: true
            textFormat: Text.PlainText
            Layout.fillWidth: true
        }
        SecondaryLabel {
            text: view.stat.subtitle || ""
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
}
