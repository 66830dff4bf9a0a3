import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

// One member's profile: name and count, the descriptor, and the trait bars
// behind their own toggle.
PersonalityCardFrame {
    id: card
    required property var profile
    property alias showBars: toggle.expanded

    padding: 12
    spacing: 10

    RowLayout {
        spacing: 8
        Layout.fillWidth: true
        // Name at the left edge and count at the right in every script: the
        // alignment is stated, and the name is its own bidirectional run.
        Label {
            objectName: "profileName"
            text: "\u2068" + card.profile.name + "\u2069"
            horizontalAlignment: Text.AlignLeft
            font.pointSize: Theme.headline
            font.bold: true
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignBaseline
        }
        Label {
            objectName: "profileCount"
            text: card.profile.messagesText
            font.pointSize: Theme.caption
            color: Theme.tertiaryText
            Layout.alignment: Qt.AlignBaseline
        }
    }
    TextEdit {
        text: card.profile.descriptor
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        textFormat: TextEdit.PlainText
        font.pointSize: Theme.subheadline
        color: Theme.text
        selectionColor: Theme.blue
        Layout.fillWidth: true
    }
    SignalsToggle {
        id: toggle
        objectName: "signalsToggle"
        collapsedText: "Show signals"
        owner: card.profile.name
    }
    TraitBars {
        objectName: "traitBars"
        traits: card.profile
        expanded: card.showBars
    }
}
