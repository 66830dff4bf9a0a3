import QtQuick
import QtQuick.Layouts
import Vibeloom.Story

// The advanced verdicts, at most six tiles. No badge on this page.
Rectangle {
    id: page
    property string chatTitle
    // Each: { title, subtitle }.
    property var stats: []
    property string brandAddress: "Vibeloom"

    readonly property var tiles: stats.slice(0, 6)

    width: 1080
    height: 1920
    color: "white"
    clip: true

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 72
        spacing: 20

        PageHeader {
            Layout.fillWidth: true
            symbol: "\u2728"
            symbolSize: 52
            title: "Advanced"
            titleSize: 44
            subtitle: page.chatTitle
            subtitleSize: 20
            address: page.brandAddress
        }

        StoryCard {
            Layout.fillWidth: page.tiles.length > 0
            implicitWidth: column.implicitWidth + 44
            implicitHeight: column.implicitHeight + 44
            color: Qt.rgba(0, 0, 0, 0.04)
            borderColor: Qt.rgba(0, 0.478, 1, 0.25)
            borderWidth: 2
            radius: 26

            ColumnLayout {
                id: column
                anchors.fill: parent
                anchors.margins: 22
                spacing: 14

                StoryLabel {
                    text: "Advanced insights"
                    pixelSize: 26
                    weight: Font.Bold
                }
                StoryLabel {
                    visible: page.tiles.length === 0
                    text: "Not enough data yet"
                    pixelSize: 22
                    weight: Font.Medium
                    color: Qt.rgba(0, 0, 0, 0.6)
                }
                ColumnLayout {
                    visible: page.tiles.length > 0
                    Layout.fillWidth: true
                    spacing: 12
                    Repeater {
                        model: page.tiles
                        delegate: StatTile {
                            Layout.fillWidth: true
                            required property var modelData
                            title: modelData.title
                            subtitle: modelData.subtitle
                        }
                    }
                }
            }
        }

        Item { Layout.fillHeight: true }
        ClosingLine { address: page.brandAddress }
    }
}
