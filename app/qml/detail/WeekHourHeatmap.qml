pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

// Seven weekday rows of 24 hour cells, darker for busier hours; hovering a
// cell names its hour and count.
ColumnLayout {
    id: heatmap
    property var rows: []  // Monday first: {weekday, cells: [{count, level, tooltip}]}
    property string description

    readonly property real labelWidth: 42
    readonly property real cellWidth: Math.max(4, (width - labelWidth) / 24)
    readonly property real cellHeight: Math.min(22, Math.max(12, cellWidth))

    spacing: 4
    Layout.fillWidth: true

    function cellColor(cell) {
        if (cell.count === 0) return Theme.hairline;
        return Qt.rgba(Theme.blue.r, Theme.blue.g, Theme.blue.b, 0.2 + 0.8 * cell.level);
    }

    Item {
        id: grid
        objectName: "hourHeatmap"
        Layout.fillWidth: true
        implicitHeight: heatmap.rows.length * heatmap.cellHeight
        // The cells are also a table for the keyboard and screen readers:
        // Tab to the grid, the arrows step through days and hours.
        property int keyDay: 0
        property int keyHour: 0
        readonly property string keyText: activeFocus && keyDay < heatmap.rows.length
                                          ? heatmap.rows[keyDay].cells[keyHour].tooltip : ""
        activeFocusOnTab: heatmap.rows.length > 0
        Keys.onLeftPressed: keyHour = Math.max(0, keyHour - 1)
        Keys.onRightPressed: keyHour = Math.min(23, keyHour + 1)
        Keys.onUpPressed: keyDay = Math.max(0, keyDay - 1)
        Keys.onDownPressed: keyDay = Math.min(heatmap.rows.length - 1, keyDay + 1)
        Accessible.role: Accessible.Chart
        Accessible.name: keyText.length > 0 ? "Messages by weekday and hour, " + keyText : "Messages by weekday and hour"
        Accessible.description: heatmap.description + " The arrow keys read the days and hours."
        FocusRing { visible: grid.activeFocus }
        Rectangle {
            visible: grid.activeFocus
            x: heatmap.labelWidth + grid.keyHour * heatmap.cellWidth - 1
            y: grid.keyDay * heatmap.cellHeight - 1
            width: heatmap.cellWidth + 2
            height: heatmap.cellHeight + 2
            z: 1
            color: "transparent"
            border.color: Theme.focusRing
            border.width: 2
            radius: 3
        }
        ToolTip {
            objectName: "heatmapKeyTooltip"
            visible: grid.keyText.length > 0
            text: grid.keyText
            x: Math.max(0, Math.min(heatmap.labelWidth + grid.keyHour * heatmap.cellWidth, grid.width - width))
            y: grid.keyDay * heatmap.cellHeight - height - 6
        }

        Repeater {
            model: heatmap.rows
            delegate: Item {
                id: row
                required property var modelData
                required property int index
                y: index * heatmap.cellHeight
                width: grid.width
                height: heatmap.cellHeight
                SecondaryLabel {
                    text: row.modelData.weekday
                    font.pointSize: Theme.caption2
                    width: heatmap.labelWidth - 6
                    elide: Text.ElideRight
                    anchors.verticalCenter: parent.verticalCenter
                }
                Repeater {
                    model: row.modelData.cells
                    delegate: Rectangle {
                        required property var modelData
                        required property int index
                        x: heatmap.labelWidth + index * heatmap.cellWidth + 1
                        y: 1
                        width: heatmap.cellWidth - 2
                        height: heatmap.cellHeight - 2
                        radius: Math.min(3, width / 3)
                        color: heatmap.cellColor(modelData)
                    }
                }
            }
        }
        MouseArea {
            id: hover
            x: heatmap.labelWidth
            width: parent.width - x
            height: parent.height
            hoverEnabled: true
            acceptedButtons: Qt.NoButton
        }
        ToolTip {
            readonly property int day: Math.floor(hover.mouseY / heatmap.cellHeight)
            readonly property int hour: Math.floor(hover.mouseX / heatmap.cellWidth)
            objectName: "heatmapTooltip"
            visible: hover.containsMouse && day >= 0 && day < heatmap.rows.length && hour >= 0 && hour < 24
            text: visible ? heatmap.rows[day].cells[hour].tooltip : ""
            x: Math.min(hover.x + hover.mouseX + 12, grid.width - width)
            y: hover.mouseY - height - 8
        }
    }

    Item {
        Layout.fillWidth: true
        implicitHeight: hourMetrics.height
        TextMetrics {
            id: hourMetrics
            text: "00"
            font.pointSize: Theme.caption2
        }
        Repeater {
            model: [0, 6, 12, 18]
            delegate: SecondaryLabel {
                required property int modelData
                text: String(modelData).padStart(2, "0") + ":00"
                font.pointSize: Theme.caption2
                x: heatmap.labelWidth + modelData * heatmap.cellWidth
            }
        }
    }
}
