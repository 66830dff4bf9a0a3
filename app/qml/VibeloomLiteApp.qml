import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Vibeloom

// The one window.
ApplicationWindow {
    id: window
    required property AppContext appContext

    width: 1040
    height: 760
    minimumWidth: 560
    minimumHeight: 440
    visible: true
    title: "Vibeloom"
    color: Theme.palette.window

    ContentView {
        anchors.fill: parent
        appContext: window.appContext
        onChooseDatabase: databaseDialog.open()
    }

    // The Linux way of granting access to a chat.db copied from a Mac.
    FileDialog {
        id: databaseDialog
        title: "Choose your Messages database (chat.db)"
        currentFolder: window.appContext.database.folderUrl
        nameFilters: ["Messages database (chat.db *.db)", "All files (*)"]
        onAccepted: window.appContext.database.choose(selectedFile)
    }

    ContactsPermissionPrompt {
        id: contactsPrompt
        onAnswered: allow => window.appContext.contacts.answerPrompt(allow)
    }

    ContactsSettingsDialog {
        id: contactsSettings
        contacts: window.appContext.contacts
        onChooseVCardFile: vCardDialog.open()
        onChooseAddressBookFolder: addressBookDialog.open()
    }

    FileDialog {
        id: vCardDialog
        title: "Choose a vCard file or an AddressBook database"
        nameFilters: ["Contacts (*.vcf *.vcard *.abcddb)", "All files (*)"]
        onAccepted: window.appContext.contacts.chooseSource(selectedFile)
    }

    FolderDialog {
        id: addressBookDialog
        title: "Choose the AddressBook folder copied from your Mac"
        onAccepted: window.appContext.contacts.chooseSource(selectedFolder)
    }

    Connections {
        target: window.appContext.contacts
        function onPromptRequested() { contactsPrompt.open() }
        function onSettingsRequested() { contactsSettings.open() }
    }
}
