import QtQuick
import QtQuick.Layouts
import Vibeloom.Story

// Page 1: title, totals and the members' shares of the messages.
Rectangle {
    id: page
    property string chatTitle
    // "2026", "Last 12 months"; empty for all time, which shows no line.
    property string periodLabel
    property real totalMessages
    property real totalReactions
    // Each: { name, messages, share }, largest share first.
    property var messageShare: []
    property string brandAddress: "Vibeloom"

    readonly property var mainCharacters: messageShare.filter(row => row.share >= 0.01).slice(0, 10)

    width: 1080
    height: 1920
    color: StoryTheme.background
    clip: true

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 64
        spacing: 22

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            BoltSymbol {
                pixelSize: 26
                color: StoryTheme.accent
            }
            StoryLabel {
                text: page.brandAddress
                pixelSize: 32
                weight: StoryTheme.semibold
                color: StoryTheme.accent
            }
            Item { Layout.fillWidth: true }
            StoryLabel {
                objectName: "dateText"
                text: StoryFormat.today()
                pixelSize: 20
                weight: Font.Medium
                color: StoryTheme.secondaryText
            }
        }

        FittedTitle {
            Layout.fillWidth: true
            text: page.chatTitle
        }

        StoryLabel {
            objectName: "periodText"
            Layout.fillWidth: true
            visible: page.periodLabel.length > 0
            text: page.periodLabel
            pixelSize: 34
            weight: StoryTheme.semibold
            color: StoryTheme.secondaryText
            maximumLineCount: 1
            elide: Text.ElideRight
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 18
            TotalCard {
                label: "Messages"
                value: page.totalMessages
            }
            TotalCard {
                label: "Reactions"
                value: page.totalReactions
            }
        }

        StoryCard {
            Layout.fillWidth: page.mainCharacters.length > 0
            implicitWidth: charactersColumn.implicitWidth + 40
            implicitHeight: charactersColumn.implicitHeight + 40

            ColumnLayout {
                id: charactersColumn
                anchors.fill: parent
                anchors.margins: 20
                spacing: 12

                StoryLabel {
                    text: "Main Characters"
                    pixelSize: 28
                    weight: StoryTheme.semibold
                }
                StoryLabel {
                    visible: page.mainCharacters.length === 0
                    text: "Not enough data yet"
                    pixelSize: 24
                    weight: Font.Medium
                    color: StoryTheme.secondaryText
                }
                ColumnLayout {
                    visible: page.mainCharacters.length > 0
                    Layout.fillWidth: true
                    spacing: 10
                    Repeater {
                        model: page.mainCharacters
                        delegate: ShareRowView {
                            Layout.fillWidth: true
                            required property var modelData
                            row: modelData
                        }
                    }
                }
            }
        }

        Item { Layout.fillHeight: true }

        StoryLabel {
            text: "Swipe \u2192 for reaction rankings"
            pixelSize: 20
            weight: Font.Medium
            color: StoryTheme.secondaryText
        }
        ClosingLine { address: page.brandAddress }
    }

    BrandBadge {
        anchors.right: parent.right
        anchors.rightMargin: 28
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        address: page.brandAddress
    }
}
