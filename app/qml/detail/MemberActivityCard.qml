import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

// One member's rhythm: who starts, how fast they answer, their longest run
// of days and their busiest day.
Item {
    id: card
    property var member: ({})

    implicitWidth: 240
    implicitHeight: column.implicitHeight + 28
    Accessible.role: Accessible.StaticText
    Accessible.name: member.description ?? ""

    ContinuousRectangle {
        anchors.fill: parent
        color: Theme.card
        borderColor: Theme.hairline
        borderWidth: 1
        radius: Theme.cardRadius
    }
    ColumnLayout {
        id: column
        x: 16
        y: 14
        width: parent.width - 32
        spacing: 6
        Label {
            objectName: "memberName"
            text: card.member.name ?? ""
            font.pointSize: Theme.headline
            font.bold: true
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.PlainText
            Layout.fillWidth: true
        }
        SecondaryLabel {
            text: card.member.messagesText ?? ""
            font.pointSize: Theme.caption
        }
        GridLayout {
            columns: 2
            columnSpacing: 12
            rowSpacing: 3
            Layout.fillWidth: true
            Layout.topMargin: 4
            SecondaryLabel {
                text: "Conversations started"
                font.pointSize: Theme.caption
            }
            Label {
                text: card.member.conversationsText ?? ""
                font.pointSize: Theme.caption
                horizontalAlignment: Text.AlignRight
                textFormat: Text.PlainText
                Layout.fillWidth: true
            }
            SecondaryLabel {
                text: "Median reply"
                font.pointSize: Theme.caption
            }
            Label {
                text: card.member.medianReplyText ?? ""
                font.pointSize: Theme.caption
                horizontalAlignment: Text.AlignRight
                textFormat: Text.PlainText
                Layout.fillWidth: true
            }
            SecondaryLabel {
                text: "Longest streak"
                font.pointSize: Theme.caption
            }
            Label {
                text: card.member.streakText ?? ""
                font.pointSize: Theme.caption
                horizontalAlignment: Text.AlignRight
                textFormat: Text.PlainText
                Layout.fillWidth: true
            }
            SecondaryLabel {
                text: "Busiest day"
                font.pointSize: Theme.caption
            }
            Label {
                text: card.member.busiestDayText ?? ""
                font.pointSize: Theme.caption
                horizontalAlignment: Text.AlignRight
                textFormat: Text.PlainText
                Layout.fillWidth: true
            }
        }
    }
}
