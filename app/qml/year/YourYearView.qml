import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

// The whole history's numbers for one period: totals, months, the week grid,
// the people and group chats most written with, emoji and first contacts,
// with its story pages through the share sheet.
Page {
    id: page
    required property AppContext appContext
    property bool demo: false
    readonly property alias viewModel: yearState
    signal back()

    YearViewModel {
        id: yearState
        context: page.appContext
        demo: page.demo
    }

    readonly property var year: yearState.year
    readonly property bool showsContent: !yearState.loading && !yearState.hasError && year.hasData === true

    // Each appearance reads the period again: the history may have changed meanwhile.
    StackView.onActivating: yearState.load()
    StackView.onActivated: forceActiveFocus()

    // Back to the chats as on the detail screen; never while the share sheet
    // is open (Escape closes it first).
    readonly property bool canGoBack: (StackView.status === StackView.Active || StackView.status === StackView.Activating)
                                      && !yearState.showingShare
    Shortcut {
        sequences: ["Escape", "Alt+Left"]
        enabled: page.canGoBack
        onActivated: page.back()
    }
    Shortcut {
        sequence: "Backspace"
        enabled: page.canGoBack
        onActivated: page.back()
    }

    background: Rectangle { color: Theme.palette.window }

    Keys.onPressed: event => event.accepted = scroller.handleKey(event)
    ScrollKeeper {
        id: scroller
        flickable: flick
    }

    Loader {
        objectName: "yearShareSheetLoader"
        active: yearState.showingShare
        sourceComponent: ShareSheet {
            objectName: "yearShareSheet"
            plannedPages: yearState.sharePages
            onClosed: yearState.showingShare = false
        }
    }

    header: ToolBar {
        background: Rectangle {
            color: Theme.palette.window
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.hairline
            }
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 12
            spacing: 6
            ToolbarButton {
                objectName: "back"
                iconName: "chevron-left"
                text: "Chats"
                accessibleName: "Back to Chats"
                tooltip: "Back to Chats (Esc, Alt+Left, Backspace)"
                onClicked: page.back()
            }
            Label {
                text: "Vibeloom"
                font.pointSize: Theme.title3
                font.bold: true
                Layout.leftMargin: 8
            }
            Item { Layout.fillWidth: true }
            ToolbarButton {
                objectName: "yearShare"
                iconName: "share"
                text: "Share…"
                accessibleName: "Share Your Year"
                tooltip: "Share your year as story pages"
                buttonEnabled: page.showsContent
                onClicked: yearState.showingShare = true
            }
        }
    }

    Flickable {
        id: flick
        objectName: "yearFlick"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 2 * Theme.pagePadding
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        SteadyWheel { flickable: flick }

        ColumnLayout {
            id: column
            x: Math.max(Theme.pagePadding, (flick.width - width) / 2)
            y: Theme.pagePadding
            width: Math.min(flick.width - 2 * Theme.pagePadding, Theme.contentMaxWidth)
            spacing: 18

            ColumnLayout {
                spacing: 4
                Layout.fillWidth: true
                HeadingLabel {
                    objectName: "yearTitle"
                    text: "Your Year"
                    font.pointSize: Theme.title
                    font.bold: true
                }
                SecondaryLabel {
                    text: "Every chat, groups and one-to-one, in your local time. Worked out on this computer; nothing is sent."
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                YearPeriodPicker {
                    objectName: "yearPeriodPicker"
                    choices: yearState.periodChoices
                    currentIndex: yearState.periodIndex
                    visible: yearState.periodKnown
                    enabled: choices.length > 1
                    Layout.topMargin: 8
                    onChosen: index => yearState.periodIndex = index
                }
                Label {
                    objectName: "yearYearsError"
                    visible: yearState.yearsError !== "" && !yearState.hasError
                    text: "Couldn’t read the history’s years: " + ErrorText.summary(yearState.yearsError)
                    color: Theme.red
                    font.pointSize: Theme.caption
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                }
                SecondaryLabel {
                    objectName: "yearDemoNote"
                    visible: yearState.demo
                    text: "🎬 A made-up year of the demo world, not your own."
                    wrapMode: Text.Wrap
                    Layout.topMargin: 4
                    Layout.fillWidth: true
                }
            }

            RowLayout {
                objectName: "yearLoading"
                visible: yearState.loading
                spacing: 10
                BusyIndicator {
                    objectName: "yearSpinner"
                    running: yearState.loading
                    implicitWidth: 22
                    implicitHeight: 22
                    padding: 0
                }
                SecondaryLabel { text: "Reading your year…" }
            }

            ColumnLayout {
                objectName: "yearError"
                visible: yearState.hasError
                spacing: 6
                Layout.fillWidth: true
                Label {
                    objectName: "yearErrorText"
                    text: "Error: " + ErrorText.summary(yearState.error)
                    color: Theme.red
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                }
                SecondaryLabel {
                    visible: text !== ""
                    text: ErrorText.detail(yearState.error)
                    font.pointSize: Theme.caption
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                PlainButton {
                    objectName: "yearTryAgain"
                    text: "Try Again"
                    Layout.topMargin: 4
                    onClicked: yearState.load()
                }
            }

            ColumnLayout {
                objectName: "yearEmpty"
                visible: yearState.isEmpty
                spacing: 6
                Label {
                    text: "No messages in this period."
                    font.pointSize: Theme.headline
                    font.bold: true
                }
                SecondaryLabel {
                    text: "Choose another period above."
                    wrapMode: Text.Wrap
                }
            }

            ColumnLayout {
                objectName: "yearContent"
                visible: page.showsContent
                spacing: 18
                Layout.fillWidth: true

                GridLayout {
                    objectName: "yearTotals"
                    columns: Math.max(1, Math.min(4, Math.floor((width + columnSpacing) / (190 + columnSpacing))))
                    columnSpacing: Theme.spacing
                    rowSpacing: Theme.spacing
                    Layout.fillWidth: true
                    Repeater {
                        model: page.showsContent ? page.year.totals : []
                        delegate: StatCard {
                            required property var modelData
                            title: modelData.title
                            value: modelData.value
                            Layout.fillWidth: true
                            Layout.preferredWidth: 190
                        }
                    }
                }

                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    SecondaryLabel {
                        objectName: "yearBusiestDay"
                        visible: text.length > 0
                        text: page.year.busiestText ?? ""
                    }
                    SecondaryLabel {
                        objectName: "yearNightShare"
                        visible: text.length > 0
                        text: page.year.nightText ?? ""
                    }
                }

                SectionBox {
                    title: "Messages per month"
                    MonthlyMessagesChart {
                        months: page.showsContent ? page.year.months : []
                        series: page.showsContent ? page.year.series : []
                        busiest: page.year.busiestMonth ?? 1
                        description: page.year.monthsDescription ?? ""
                    }
                }

                SectionBox {
                    title: "When you write"
                    SecondaryLabel {
                        text: "Messages you sent, by weekday and hour."
                        font.pointSize: Theme.caption
                    }
                    WeekHourHeatmap {
                        rows: page.showsContent ? page.year.heatmap : []
                        description: page.year.heatmapDescription ?? ""
                    }
                }

                GridLayout {
                    columns: width >= 760 ? 2 : 1
                    columnSpacing: 18
                    rowSpacing: 18
                    Layout.fillWidth: true
                    SectionBox {
                        title: "Your people"
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredWidth: 1
                        SecondaryLabel {
                            text: "One-to-one chats; group messages count under group chats."
                            font.pointSize: Theme.caption
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                        }
                        YearRankedList {
                            objectName: "yearPeople"
                            rows: page.showsContent ? page.year.people : []
                            accessibleName: "Your people"
                        }
                    }
                    SectionBox {
                        title: "Your group chats"
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredWidth: 1
                        YearRankedList {
                            objectName: "yearGroupChats"
                            rows: page.showsContent ? page.year.groupChats : []
                            accessibleName: "Your group chats"
                            barColor: Theme.purple
                        }
                    }
                }

                GridLayout {
                    columns: width >= 760 ? 2 : 1
                    columnSpacing: 18
                    rowSpacing: 18
                    Layout.fillWidth: true
                    SectionBox {
                        title: "Your top emoji"
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredWidth: 1
                        SecondaryLabel {
                            visible: (page.year.emoji ?? []).length === 0
                            text: "No emoji yet."
                        }
                        Flow {
                            objectName: "yearEmoji"
                            spacing: 16
                            Layout.fillWidth: true
                            activeFocusOnTab: (page.year.emoji ?? []).length > 0
                            Accessible.role: Accessible.List
                            Accessible.name: "Your top emoji"
                            Accessible.description: page.year.emojiDescription ?? ""
                            FocusRing {
                                visible: parent.activeFocus
                            }
                            Repeater {
                                model: page.showsContent ? page.year.emoji : []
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
                    SectionBox {
                        title: "First written to"
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredWidth: 1
                        SecondaryLabel {
                            visible: (page.year.firstContacts ?? []).length === 0
                            text: "Nobody new in this period."
                        }
                        Repeater {
                            model: page.showsContent ? page.year.firstContacts : []
                            delegate: RowLayout {
                                id: contact
                                required property var modelData
                                Layout.fillWidth: true
                                Accessible.role: Accessible.ListItem
                                Accessible.name: contact.modelData.description
                                Label {
                                    text: contact.modelData.name
                                    elide: Text.ElideMiddle
                                    maximumLineCount: 1
                                    textFormat: Text.PlainText
                                    horizontalAlignment: Text.AlignLeft
                                    Layout.fillWidth: true
                                }
                                SecondaryLabel { text: contact.modelData.dateText }
                            }
                        }
                    }
                }
            }
        }
    }
}
