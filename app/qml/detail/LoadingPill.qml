import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

// A capsule: a small spinner while loading, then a check mark, and the title.
Item {
    id: pill
    property string title
    property bool isLoading: false

    Accessible.role: Accessible.Indicator
    Accessible.name: title + (isLoading ? ", loading" : ", loaded")

    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 10

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.card
        border.color: Theme.hairline
        border.width: 1
    }
    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: 6
        BusyIndicator {
            visible: pill.isLoading
            running: pill.isLoading
            implicitWidth: 16
            implicitHeight: 16
            padding: 0
        }
        SymbolIcon {
            visible: !pill.isLoading
            name: "circle-check-fill"
            color: Theme.secondaryText
            size: 14
        }
        SecondaryLabel {
            text: pill.title
            font.pointSize: Theme.caption
        }
    }
}
