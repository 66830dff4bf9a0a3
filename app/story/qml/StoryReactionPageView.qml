import QtQuick
import QtQuick.Layouts
import Vibeloom.Story

// One page per reaction kind: who gives and who receives it most per message.
Rectangle {
    id: page
    property string emoji
    property string label
    property string chatTitle
    property var given: []
    property var received: []
    property string brandAddress: "Vibeloom"

    width: 1080
    height: 1920
    color: StoryTheme.background
    clip: true

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 60
        spacing: 18

        PageHeader {
            Layout.fillWidth: true
            symbol: page.emoji
            symbolSize: 58
            title: page.label
            titleSize: 48
            subtitle: page.chatTitle
            subtitleSize: 24
            address: page.brandAddress
        }
        RankingCard {
            objectName: "givenCard"
            heading: page.emoji + " Given per message"
            rows: page.given
        }
        RankingCard {
            objectName: "receivedCard"
            heading: page.emoji + " Received per message"
            rows: page.received
        }
        Item { Layout.fillHeight: true }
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
