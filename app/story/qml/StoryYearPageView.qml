pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Vibeloom.Story

// A page of the "Your Year" pack: header, one big line, then labelled rows,
// each with a bar when it has a fraction.
Rectangle {
    id: page
    property string chatTitle
    property string periodLabel
    property string symbol
    property string title
    property string headline
    // Each: { label, value, fraction } with fraction 0...1 (0: no bar).
    property var bars: []
    // The emoji page: the colour font first keeps joined sequences whole.
    property bool emojiLabels: false
    property string brandAddress: "Vibeloom"

    readonly property var rows: bars.slice(0, 12)
    // The application's own text font, for labels that are not emoji.
    readonly property string textFamily: fontProbe.font.family
    Text { id: fontProbe; visible: false }

    width: 1080
    height: 1920
    color: StoryTheme.background
    clip: true

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 72
        spacing: 28

        PageHeader {
            Layout.fillWidth: true
            symbol: page.symbol
            title: page.title
            subtitle: page.periodLabel
            address: page.brandAddress
        }

        StoryLabel {
            objectName: "headlineText"
            Layout.fillWidth: true
            visible: page.headline.length > 0
            font.family: page.emojiLabels ? "Noto Color Emoji" : page.textFamily
            text: page.emojiLabels ? page.headline : StoryFormat.isolated(page.headline)
            pixelSize: 64
            weight: Font.Bold
            color: StoryTheme.accent
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
        }

        StoryCard {
            Layout.fillWidth: true
            implicitHeight: rowsColumn.implicitHeight + 48

            ColumnLayout {
                id: rowsColumn
                anchors.fill: parent
                anchors.margins: 24
                spacing: 16

                StoryLabel {
                    visible: page.rows.length === 0
                    text: "Not enough data yet"
                    pixelSize: 26
                    weight: Font.Medium
                    color: StoryTheme.secondaryText
                }
                Repeater {
                    model: page.rows
                    delegate: ColumnLayout {
                        id: yearRow
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 6
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 16
                            StoryLabel {
                                Layout.fillWidth: true
                                font.family: page.emojiLabels ? "Noto Color Emoji" : page.textFamily
                                text: page.emojiLabels ? yearRow.modelData.label
                                                       : StoryFormat.isolated(yearRow.modelData.label)
                                pixelSize: 30
                                weight: Font.Bold
                                elide: Text.ElideMiddle
                            }
                            StoryLabel {
                                text: yearRow.modelData.value
                                pixelSize: 24
                                weight: StoryTheme.semibold
                                color: StoryTheme.secondaryText
                            }
                        }
                        Rectangle {
                            visible: yearRow.modelData.fraction > 0
                            Layout.preferredWidth: Math.max(8, rowsColumn.width * yearRow.modelData.fraction)
                            Layout.preferredHeight: 14
                            radius: 7
                            color: StoryTheme.accent
                        }
                    }
                }
            }
        }

        Item { Layout.fillHeight: true }
        ClosingLine { address: page.brandAddress }
    }
}
