import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

// The detail screen's "Personality Profiles" box: loading card, failure,
// empty text or one card per profile, in the order given.
SectionBox {
    id: section
    property var profiles: []
    property bool isLoading: false
    property bool hasError: false
    property string error
    // Nothing is sent until the user says yes; the card offers to start.
    property bool awaitingConsent: false
    // A period is chosen for the statistics; the profiles ignore it.
    property bool periodChosen: false
    signal previewRequested()
    signal startRequested()

    readonly property int body: awaitingConsent ? -1 : PersonalityScreenRules.bodyFor(isLoading, hasError, profiles.length === 0)

    title: "Personality Profiles"

    ColumnLayout {
        spacing: 12
        Layout.fillWidth: true
        Layout.topMargin: 6
        Layout.bottomMargin: 6

        SecondaryLabel {
            objectName: "profilesCoverAllMessages"
            visible: section.periodChosen
            text: "These profiles cover all of the chat's messages, not only the chosen period."
            font.pointSize: Theme.caption
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        PersonalityCardFrame {
            objectName: "personalityOffer"
            visible: section.awaitingConsent
            RowLayout {
                spacing: 12
                Layout.fillWidth: true
                ColumnLayout {
                    spacing: 4
                    Layout.fillWidth: true
                    Label {
                        text: "Written by a language model"
                        font.pointSize: Theme.headline
                        font.bold: true
                    }
                    SecondaryLabel {
                        text: "A language model can describe each member in two or three sentences. It reads a sample of their messages, which leave this computer only after you agree."
                        font.pointSize: Theme.caption
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
                ProminentButton {
                    objectName: "startProfilesButton"
                    text: "Write Profiles…"
                    onClicked: section.startRequested()
                }
            }
        }
        PersonalityLoadingCard {
            objectName: "personalityLoadingCard"
            visible: section.body === PersonalityScreenRules.Loading
        }
        GenerationFailedBlock {
            objectName: "personalityErrorBlock"
            visible: section.body === PersonalityScreenRules.Error
            error: section.error
        }
        SecondaryLabel {
            objectName: "personalityEmpty"
            visible: section.body === PersonalityScreenRules.Empty
            text: "Not enough messages to build profiles yet. (Need at least 5 messages per person.)"
            font.pointSize: Theme.caption
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Repeater {
            model: section.body === PersonalityScreenRules.Content ? section.profiles : []
            delegate: PersonalityCardView {
                objectName: "personalityCard"
                required property var modelData
                profile: modelData
            }
        }
    }
    PreviewRequestButton {
        objectName: "previewProfilesButton"
        onClicked: section.previewRequested()
    }
}
