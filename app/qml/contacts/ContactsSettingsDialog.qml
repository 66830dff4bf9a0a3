import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

// Stands in for the system's Contacts privacy pane: where names come from,
// and whether Vibeloom may read them.
Dialog {
    id: dialog
    required property ContactsAccess contacts
    // Absent where the dialog is shown without the window.
    property BackupOpener backupOpener: null
    property ModelConsent modelConsent: null
    signal chooseVCardFile()
    signal chooseAddressBookFolder()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(560, parent ? parent.width - 40 : 560)
    padding: 24
    title: "Settings"
    SheetKeys { sheet: dialog }
    header: HeadingLabel {
        text: dialog.title
        font.pointSize: Theme.title3
        font.bold: true
        padding: 24
        bottomPadding: 0
    }

    component ConsentRow: RowLayout {
        id: row
        property string feature
        property bool allowed
        signal takenBack()
        spacing: 8
        Layout.fillWidth: true
        Label {
            text: row.feature + ": " + (row.allowed ? "may send" : "sends nothing until you agree")
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        PlainButton {
            objectName: "takeBackButton"
            visible: row.allowed
            text: "Take Back"
            onClicked: row.takenBack()
        }
    }

    readonly property var statusTexts: ["Not asked yet", "Restricted", "Not allowed", "Allowed"]

    contentItem: ColumnLayout {
        // Qt 6.4 leaves the popup itself out of the accessibility tree: the content is the dialog.
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.title
        spacing: 14
        SecondaryLabel {
            text: "Vibeloom shows names from a vCard file, or from the AddressBook folder copied from a Mac (Library/Application Support/AddressBook). Names stay on this computer; only the life analysis sends some of them to the model gateway, and only once you agree (below)."
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            text: "Address source"
            font.bold: true
        }
        Label {
            objectName: "contactsSource"
            text: dialog.contacts.source
            elide: Text.ElideMiddle
            textFormat: Text.PlainText
            Layout.fillWidth: true
        }
        Label {
            objectName: "contactsProblem"
            visible: dialog.contacts.problem !== ""
            text: dialog.contacts.problem
            color: Theme.red
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            Layout.fillWidth: true
        }
        RowLayout {
            spacing: 8
            PlainButton {
                objectName: "useBackupAddressBook"
                visible: dialog.contacts.backupAddressBookAvailable && !dialog.contacts.usingBackupAddressBook
                text: "Use iPhone Backup’s Contacts"
                onClicked: dialog.contacts.useBackupAddressBook()
            }
            PlainButton {
                text: "Choose vCard File…"
                onClicked: dialog.chooseVCardFile()
            }
            PlainButton {
                text: "Choose AddressBook Folder…"
                onClicked: dialog.chooseAddressBookFolder()
            }
        }
        RowLayout {
            spacing: 8
            Layout.topMargin: 6
            Layout.fillWidth: true
            Label {
                text: "Access: " + (dialog.statusTexts[dialog.contacts.status] || "Not allowed")
                font.bold: true
                Layout.fillWidth: true
            }
            PlainButton {
                objectName: "contactsAccessToggle"
                text: dialog.contacts.status === ContactsAccess.Authorized ? "Revoke Access" : "Allow Access"
                onClicked: dialog.contacts.setAllowed(dialog.contacts.status !== ContactsAccess.Authorized)
            }
        }
        // The open encrypted backup's key, kept in the desktop keyring.
        RowLayout {
            objectName: "rememberedBackupKey"
            visible: dialog.backupOpener !== null && dialog.backupOpener.keyRemembered
            spacing: 8
            Layout.topMargin: 6
            Layout.fillWidth: true
            Label {
                text: "The iPhone backup’s key is remembered on this computer."
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            PlainButton {
                objectName: "forgetBackupKey"
                text: "Forget"
                onClicked: dialog.backupOpener.forgetRememberedKey()
            }
        }
        // The yes each language-model feature asked for, taken back here.
        ColumnLayout {
            objectName: "modelConsentSettings"
            visible: dialog.modelConsent !== null
            spacing: 8
            Layout.topMargin: 6
            Layout.fillWidth: true
            Label {
                text: "Sent to the language model"
                font.bold: true
            }
            SecondaryLabel {
                text: "Personality profiles and the life analysis send messages to the model gateway only after you agree. Taking it back stops their next requests; they ask again when used."
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            ConsentRow {
                objectName: "profilesConsentRow"
                feature: "Personality profiles"
                allowed: dialog.modelConsent !== null && dialog.modelConsent.profilesAllowed
                onTakenBack: dialog.modelConsent.profilesAllowed = false
            }
            ConsentRow {
                objectName: "lifeAnalysisConsentRow"
                feature: "Life analysis"
                allowed: dialog.modelConsent !== null && dialog.modelConsent.lifeAnalysisAllowed
                onTakenBack: dialog.modelConsent.lifeAnalysisAllowed = false
            }
        }
        Label {
            objectName: "backupKeyringProblem"
            visible: dialog.backupOpener !== null && dialog.backupOpener.keyringProblem !== ""
            text: dialog.backupOpener ? dialog.backupOpener.keyringProblem : ""
            color: Theme.red
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            Layout.fillWidth: true
        }
    }

    footer: RowLayout {
        Item { Layout.fillWidth: true }
        ProminentButton {
            text: "Done"
            Layout.rightMargin: 20
            Layout.bottomMargin: 20
            onClicked: dialog.close()
        }
    }

    // Closing counts as coming back from the settings: the screens re-check.
    onClosed: dialog.contacts.closeSettings()
}
