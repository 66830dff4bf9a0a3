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
    minimumHeight: 620
    visible: true
    title: "Vibeloom"
    color: Theme.window
    // Sheets open over the content (SheetKeys counts them).
    property int openSheets: 0

    Shortcut {
        sequence: "Ctrl+Q"
        context: Qt.ApplicationShortcut
        onActivated: Qt.quit()
    }

    // Every control and popup inherits this, so all of them follow the scheme.
    palette.window: Theme.window
    palette.windowText: Theme.text
    palette.base: Theme.field
    palette.alternateBase: Theme.window
    palette.text: Theme.text
    palette.button: Theme.control
    palette.buttonText: Theme.text
    palette.highlight: Theme.blue
    palette.highlightedText: "white"
    palette.link: Theme.blue
    palette.placeholderText: Theme.placeholder
    palette.toolTipBase: Theme.toolTip
    palette.toolTipText: Theme.toolTipText
    palette.mid: Theme.controlBorder
    palette.light: Theme.palette.light
    palette.midlight: Theme.palette.midlight
    palette.dark: Theme.palette.dark
    palette.shadow: Theme.palette.shadow

    // Behind an open sheet the window's content is gone for screen readers.
    AccessibleCurtain {
        anchors.fill: parent
        covered: window.openSheets > 0
        Accessible.role: Accessible.Pane
        ContentView {
            anchors.fill: parent
            Accessible.role: Accessible.Client
            appContext: window.appContext
            onChooseDatabase: {
                // Set while the dialog is shut: Qt 6.4's dialog crashes when its
                // folder changes as it closes, which a binding would do.
                databaseDialog.currentFolder = window.appContext.database.folderUrl
                databaseDialog.open()
            }
            onChooseBackup: backupDialog.open()
        }
    }

    // The Linux way of granting access to a chat.db copied from a Mac.
    FileDialog {
        id: databaseDialog
        objectName: "databaseDialog"
        title: "Choose your Messages database (chat.db)"
        nameFilters: ["Messages database (chat.db *.db)", "All files (*)"]
        // The choice reloads every screen; that waits until the dialog is gone.
        onAccepted: {
            const chosen = selectedFile
            Qt.callLater(() => window.appContext.database.choose(chosen))
        }
    }

    // An iPhone backup instead of a chat.db: a backup folder, or the folder
    // that holds one per device (as idevicebackup2, Finder and iTunes keep them).
    FolderDialog {
        id: backupDialog
        objectName: "backupDialog"
        title: "Choose an iPhone backup folder"
        // The choice opens a sheet and may reload every screen: that waits
        // until the dialog is gone (Qt 6.4's dialog crashes when its folder
        // changes as it closes).
        onAccepted: {
            const chosen = selectedFolder
            Qt.callLater(() => window.appContext.backupOpener.chooseFolder(chosen))
        }
    }

    BackupSheet {
        objectName: "backupSheet"
        opener: window.appContext.backupOpener
        onChooseAnotherFolder: {
            opener.cancel()
            backupDialog.open()
        }
    }

    ContactsPermissionPrompt {
        id: contactsPrompt
        onAnswered: allow => window.appContext.contacts.answerPrompt(allow)
    }

    ContactsSettingsDialog {
        id: contactsSettings
        contacts: window.appContext.contacts
        backupOpener: window.appContext.backupOpener
        modelConsent: window.appContext.modelConsent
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
        title: "Choose the AddressBook folder copied from a Mac"
        onAccepted: window.appContext.contacts.chooseSource(selectedFolder)
    }

    Connections {
        target: window.appContext.contacts
        function onPromptRequested() { contactsPrompt.open() }
        function onSettingsRequested() { contactsSettings.open() }
    }
}
