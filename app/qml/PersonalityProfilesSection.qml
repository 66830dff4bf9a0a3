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
    // A period is chosen for the statistics; the profiles ignore it.
    property bool periodChosen: false
    signal previewRequested()

    readonly property int body: PersonalityScreenRules.bodyFor(isLoading, hasError, profiles.length === 0)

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
