import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

// The life analysis: header with the message count and date range, then the
// loading card, the failure, the not-enough text, or the four sections with
// the trait bars and "Regenerate". Shows its inputs and reports the actions.
Item {
    id: sheet
    // The analysis's fields (personality_for_qml.h); ignored when hasAnalysis is false.
    property var analysis: ({})
    property bool hasAnalysis: false
    property bool isLoading: false
    property bool hasError: false
    property string error
    property string subtitle: "Built from your messages across all chats and DMs."
    // Nothing is sent until the user says yes here.
    property bool awaitingConsent: false
    property string gatewayHost
    signal consentGiven()
    signal regenerate()
    signal previewRequested()
    signal closeRequested()
    // The numbers of the year, which need no language model.
    signal yearRequested()

    readonly property int body: awaitingConsent ? -1 : PersonalityScreenRules.bodyFor(isLoading, hasError, !hasAnalysis)

    implicitWidth: 700
    implicitHeight: 820

    Flickable {
        id: flick
        anchors.fill: parent
        // Keys no control takes scroll the sheet, from the moment it opens.
        focus: true
        Keys.onPressed: event => event.accepted = scroller.handleKey(event)
        contentWidth: width
        contentHeight: column.implicitHeight + 2 * Theme.spacing
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        SteadyWheel { flickable: flick }
        ScrollKeeper {
            id: scroller
            flickable: flick
        }

        ColumnLayout {
            id: column
            x: Theme.spacing + 6
            y: Theme.spacing
            width: flick.width - 2 * (Theme.spacing + 6)
            spacing: 20

            RowLayout {
                Layout.fillWidth: true
                ColumnLayout {
                    spacing: 4
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    HeadingLabel {
                        text: "Your Life Analysis"
                        font.pointSize: Theme.title
                        font.bold: true
                    }
                    SecondaryLabel {
                        objectName: "lifeSubtitle"
                        text: sheet.subtitle
                        font.pointSize: Theme.caption
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
                // The year's numbers need no language model: a way there from here.
                PlainButton {
                    objectName: "yourYearFromProfile"
                    text: "📅 Your Year"
                    Layout.alignment: Qt.AlignTop
                    Accessible.name: "Your Year"
                    Accessible.description: "Your year in messages across all chats, worked out on this computer"
                    ToolTip.visible: hovered || visualFocus
                    ToolTip.delay: 500
                    ToolTip.text: "Your year in messages, worked out on this computer"
                    onClicked: sheet.yearRequested()
                }
                CloseIconButton {
                    objectName: "closeLifeSheet"
                    Layout.alignment: Qt.AlignTop
                    iconSize: Theme.title2 * 1.6
                    onClicked: sheet.closeRequested()
                }
            }

            ModelConsentSheet {
                objectName: "lifeConsent"
                visible: sheet.awaitingConsent
                feature: "lifeAnalysis"
                gatewayHost: sheet.gatewayHost
                Layout.fillWidth: true
                onAllowed: sheet.consentGiven()
                onDeclined: sheet.closeRequested()
                onPreviewRequested: sheet.previewRequested()
            }
            // Created anew each time, so its counter starts again at 0.
            Loader {
                objectName: "lifeLoadingLoader"
                active: sheet.body === PersonalityScreenRules.Loading
                visible: active
                Layout.fillWidth: true
                sourceComponent: LifeAnalysisLoadingCard { objectName: "lifeLoadingCard" }
            }
            GenerationFailedBlock {
                objectName: "lifeErrorBlock"
                visible: sheet.body === PersonalityScreenRules.Error
                error: sheet.error
            }
            // A failed run (a timeout, a busy gateway) is worth another try from here.
            PlainButton {
                objectName: "regenerateAfterError"
                visible: sheet.body === PersonalityScreenRules.Error
                text: "Regenerate"
                font.pointSize: Theme.caption
                onClicked: sheet.regenerate()
            }
            SecondaryLabel {
                objectName: "lifeEmpty"
                visible: sheet.body === PersonalityScreenRules.Empty
                text: "Not enough messages found to build an analysis."
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Loader {
                objectName: "lifeSectionsLoader"
                active: sheet.body === PersonalityScreenRules.Content
                visible: active
                Layout.fillWidth: true
                sourceComponent: ColumnLayout {
                    spacing: 20
                    LifeSectionCard {
                        icon: "user"
                        title: "Who You Are"
                        color: Theme.blue
                        archetype: sheet.analysis.archetype || ""
                        content: sheet.analysis.personality || ""
                    }
                    LifeSectionCard {
                        icon: "calendar"
                        title: "Your Story So Far"
                        color: Theme.purple
                        content: sheet.analysis.timeline || ""
                    }
                    LifeSectionCard {
                        icon: "sparkles"
                        title: "Where You're Headed"
                        color: Theme.orange
                        content: sheet.analysis.foresight || ""
                    }
                    LifeSectionCard {
                        icon: "repeat-2"
                        title: "Your Patterns"
                        color: Theme.teal
                        content: sheet.analysis.patterns || ""
                    }
                    LifeTraitBars {
                        analysis: sheet.analysis
                    }
                    PlainButton {
                        objectName: "regenerate"
                        text: "Regenerate"
                        font.pointSize: Theme.caption
                        onClicked: sheet.regenerate()
                    }
                }
            }
            PreviewRequestButton {
                objectName: "previewLifeAnalysisButton"
                visible: !sheet.awaitingConsent
                onClicked: sheet.previewRequested()
            }
        }
    }
}
