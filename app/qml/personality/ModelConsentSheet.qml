import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

// The one yes before a language-model feature's first request: what it
// sends, with which names, and where to. Until it is given nothing is sent.
ColumnLayout {
    id: consent
    // "profiles" or "lifeAnalysis"
    required property string feature
    // The model gateway's host; empty when none is set up.
    property string gatewayHost
    signal allowed()
    signal declined()
    signal previewRequested()

    readonly property bool forProfiles: feature === "profiles"
    readonly property string destination: gatewayHost !== ""
                                          ? "the model gateway at " + gatewayHost
                                          : "the model gateway named in vibeloom.conf (none is set up yet)"

    spacing: 12

    component Paragraph: SecondaryLabel {
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        Layout.fillWidth: true
    }

    Label {
        objectName: "consentTitle"
        text: consent.forProfiles ? "Send messages to write personality profiles?"
                                  : "Send messages to write your life analysis?"
        font.pointSize: Theme.title3
        font.bold: true
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    Label {
        text: consent.forProfiles
              ? "A language model, Anthropic’s Claude, writes each member’s two or three sentences; it does not run on this computer. For every member with at least 5 of this chat’s latest 3,000 messages, Vibeloom sends up to 80 of their messages, picked at random, to " + consent.destination + ", which passes them on to Anthropic."
              : "A language model, Anthropic’s Claude, writes your life analysis; it does not run on this computer. Vibeloom sends one request to " + consent.destination + ", which passes it on to Anthropic. It holds:"
        color: Theme.text
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        Layout.fillWidth: true
    }
    Paragraph {
        visible: !consent.forProfiles
        text: "•  messages you sent, from all your chats, grouped by time period;\n"
              + "•  short passages of your conversations around them, with the names of the people who wrote;\n"
              + "•  the names of the people you text most, with how many messages you exchanged and when;\n"
              + "•  the names of your group chats and of their members."
    }
    Paragraph {
        visible: consent.forProfiles
        text: "No names are added to these requests, but each message goes as it was written, with any names, numbers or places in it. The trait bars are worked out on this computer."
    }
    Paragraph {
        text: "“Preview what will be sent” shows " + (consent.forProfiles ? "the requests" : "the request")
              + " exactly as " + (consent.forProfiles ? "they" : "it") + " would go. Nothing is sent until you agree, and you can take it back in Settings (the chat list’s toolbar)."
    }

    PreviewRequestButton {
        objectName: "consentPreviewButton"
        onClicked: consent.previewRequested()
    }
    RowLayout {
        spacing: 8
        Layout.topMargin: 6
        Layout.fillWidth: true
        Item { Layout.fillWidth: true }
        PlainButton {
            objectName: "consentDeclineButton"
            text: "Not Now"
            onClicked: consent.declined()
        }
        ProminentButton {
            objectName: "consentAllowButton"
            text: consent.forProfiles ? "Send and Write Profiles" : "Send and Write My Analysis"
            onClicked: consent.allowed()
        }
    }
}
