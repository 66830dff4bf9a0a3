pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

// Messages per month as stacked bars: a colour for each leading member, grey
// for everyone else, with the legend below. Hovering a bar names its month.
ColumnLayout {
    id: chart
    property var months: []
    property var series: []
    property real busiest: 1
    property string description

    readonly property var memberColors: [Theme.blue, Theme.orange, Theme.teal, Theme.pink, Theme.purple]
    function colorOf(index) {
        const entry = series[index];
        return entry && entry.others ? Theme.faint : memberColors[index % memberColors.length];
    }

    spacing: 6
    Layout.fillWidth: true

    Item {
        id: plot
        objectName: "monthChart"
        Layout.fillWidth: true
        implicitHeight: 150
        // The values are also a list for the keyboard and screen readers:
        // Tab to the chart, the arrows step through the months.
        property int keyIndex: 0
        readonly property string keyText: activeFocus && keyIndex < chart.months.length
                                          ? chart.months[keyIndex].tooltip : ""
        activeFocusOnTab: chart.months.length > 0
        Keys.onLeftPressed: keyIndex = Math.max(0, keyIndex - 1)
        Keys.onRightPressed: keyIndex = Math.min(chart.months.length - 1, keyIndex + 1)
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Home) keyIndex = 0
            else if (event.key === Qt.Key_End) keyIndex = chart.months.length - 1
            else return
            event.accepted = true
        }
        Accessible.role: Accessible.Chart
        Accessible.name: keyText.length > 0 ? "Messages per month, " + keyText : "Messages per month"
        Accessible.description: chart.description + " Left and Right read the months."
        FocusRing { visible: plot.activeFocus }
        ToolTip {
            objectName: "monthKeyTooltip"
            visible: plot.keyText.length > 0
            text: plot.keyText
            x: Math.max(0, Math.min(plot.keyIndex * plot.slot, plot.width - width))
            y: -height - 6
        }

        readonly property real slot: chart.months.length > 0 ? width / chart.months.length : width
        readonly property real gap: Math.min(6, slot * 0.25)
        readonly property real unit: height / Math.max(1, chart.busiest)

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.hairline
        }
        Repeater {
            model: chart.months
            delegate: Item {
                id: bar
                required property var modelData
                required property int index
                // Few months would make slabs, not bars.
                width: Math.max(1, Math.min(plot.slot - plot.gap, 72))
                x: index * plot.slot + (plot.slot - width) / 2
                height: plot.height
                Repeater {
                    model: bar.modelData.segments
                    delegate: Rectangle {
                        required property var modelData
                        width: bar.width
                        y: plot.height - (modelData.start + modelData.count) * plot.unit
                        height: modelData.count * plot.unit
                        color: chart.colorOf(modelData.series)
                    }
                }
            }
        }
        MouseArea {
            id: hover
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.NoButton
        }
        ToolTip {
            readonly property int at: Math.floor(hover.mouseX / plot.slot)
            objectName: "monthTooltip"
            visible: hover.containsMouse && at >= 0 && at < chart.months.length
            text: visible ? chart.months[at].tooltip : ""
            x: Math.min(hover.mouseX + 12, plot.width - width)
            y: hover.mouseY - height - 8
        }
    }

    Item {
        Layout.fillWidth: true
        implicitHeight: axisMetrics.height
        TextMetrics {
            id: axisMetrics
            text: "0000"
            font.pointSize: Theme.caption2
        }
        Repeater {
            model: chart.months
            delegate: SecondaryLabel {
                required property var modelData
                required property int index
                visible: modelData.axisLabel.length > 0
                text: modelData.axisLabel
                font.pointSize: Theme.caption2
                x: Math.max(0, Math.min(parent.width - width, (index + 0.5) * plot.slot - width / 2))
            }
        }
    }

    Flow {
        objectName: "monthLegend"
        spacing: 14
        Layout.fillWidth: true
        Layout.topMargin: 4
        Repeater {
            model: chart.series
            delegate: Row {
                id: legendEntry
                required property var modelData
                required property int index
                spacing: 6
                Rectangle {
                    width: 10
                    height: 10
                    radius: 3
                    anchors.verticalCenter: parent.verticalCenter
                    color: chart.colorOf(legendEntry.index)
                }
                Label {
                    text: legendEntry.modelData.name
                    font.pointSize: Theme.caption
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, 200)
                    textFormat: Text.PlainText
                }
            }
        }
    }
}
