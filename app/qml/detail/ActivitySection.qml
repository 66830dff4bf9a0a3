pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

// The detail screen's "Activity" box: when the chat lives and who keeps it
// going, for the chosen period. Its own loading and failure states: a
// failure shows its text here, never an empty chart.
SectionBox {
    id: section
    property var activity: ({ hasData: false })
    property bool isLoading: false
    property bool hasError: false
    property string error

    readonly property bool showsContent: !isLoading && !hasError && activity.hasData === true

    title: "Activity"

    RowLayout {
        visible: section.isLoading
        spacing: 10
        BusyIndicator {
            objectName: "activitySpinner"
            running: section.isLoading
            implicitWidth: 22
            implicitHeight: 22
            padding: 0
        }
        SecondaryLabel { text: "Loading activity…" }
    }
    Label {
        objectName: "activityError"
        visible: !section.isLoading && section.hasError
        text: "Error: " + section.error
        color: Theme.red
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        Layout.fillWidth: true
    }
    SecondaryLabel {
        objectName: "activityEmpty"
        visible: !section.isLoading && !section.hasError && section.activity.hasData !== true
        text: "No activity yet."
    }

    ColumnLayout {
        objectName: "activityContent"
        visible: section.showsContent
        spacing: 10
        Layout.fillWidth: true

        Label {
            text: section.activity.overview?.messagesText ?? ""
            font.pointSize: Theme.headline
            font.bold: true
            textFormat: Text.PlainText
        }
        SecondaryLabel {
            text: section.activity.overview?.streakText ?? ""
        }
        SecondaryLabel {
            visible: text.length > 0
            text: section.activity.overview?.busiestText ?? ""
        }

        Label {
            text: "Messages per month"
            font.pointSize: Theme.subheadline
            font.bold: true
            Layout.topMargin: 8
        }
        MonthlyMessagesChart {
            months: section.showsContent ? section.activity.months : []
            series: section.showsContent ? section.activity.series : []
            busiest: section.activity.busiestMonth ?? 1
            description: section.activity.monthsDescription ?? ""
        }

        Label {
            text: "Weekdays and hours"
            font.pointSize: Theme.subheadline
            font.bold: true
            Layout.topMargin: 8
        }
        WeekHourHeatmap {
            rows: section.showsContent ? section.activity.heatmap : []
            description: section.activity.heatmapDescription ?? ""
        }

        Label {
            text: "Members"
            font.pointSize: Theme.subheadline
            font.bold: true
            Layout.topMargin: 8
        }
        GridLayout {
            id: cards
            columns: Math.max(1, Math.floor((width + columnSpacing) / (240 + columnSpacing)))
            columnSpacing: 10
            rowSpacing: 10
            Layout.fillWidth: true
            Repeater {
                model: section.showsContent ? section.activity.members : []
                delegate: MemberActivityCard {
                    objectName: "memberActivityCard"
                    required property var modelData
                    member: modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: 240
                    Layout.alignment: Qt.AlignTop
                }
            }
        }

        Label {
            text: "Top emoji"
            font.pointSize: Theme.subheadline
            font.bold: true
            Layout.topMargin: 8
        }
        SecondaryLabel {
            visible: (section.activity.emoji ?? []).length === 0
            text: "No emoji yet."
        }
        Flow {
            objectName: "topEmoji"
            spacing: 16
            Layout.fillWidth: true
            Accessible.role: Accessible.List
            Accessible.name: "Top emoji"
            Accessible.description: section.activity.emojiDescription ?? ""
            Repeater {
                model: section.showsContent ? section.activity.emoji : []
                delegate: Row {
                    id: emojiEntry
                    required property var modelData
                    spacing: 5
                    Label {
                        text: emojiEntry.modelData.emoji
                        font.pointSize: Theme.title2
                        textFormat: Text.PlainText
                    }
                    SecondaryLabel {
                        text: emojiEntry.modelData.countText
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }
    }
}
