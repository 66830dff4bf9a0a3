import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

RowLayout {
    id: card
    spacing: 14
    BusyIndicator {
        running: card.visible
        implicitWidth: 36
        implicitHeight: 36
    }
    ColumnLayout {
        spacing: 2
        Label {
            text: "Loading advanced…"
            font.pointSize: Theme.headline
            font.bold: true
        }
        SecondaryLabel {
            text: "Crunching the spicy stats"
            font.pointSize: Theme.caption
        }
    }
}
