pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

// Opening an iPhone backup: a pick among several, the password of an
// encrypted one, the wait while its keys are derived, and what went wrong.
// Shown while the opener has something to say.
Dialog {
    id: sheet
    required property BackupOpener opener
    signal chooseAnotherFolder()

    readonly property int phase: opener.phase
    readonly property bool showing: phase !== BackupOpener.Closed

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: phase === BackupOpener.Unlocking ? Popup.NoAutoClose : Popup.CloseOnEscape
    width: Math.min(480, parent ? parent.width - 40 : 480)
    padding: 24
    topPadding: 20

    header: Label {
        text: sheet.phase === BackupOpener.Choosing ? "Choose a Backup"
            : sheet.phase === BackupOpener.Failed ? "Can’t Open Backup"
            : sheet.phase === BackupOpener.Notice ? "Backup Opened"
            : sheet.phase === BackupOpener.Password || sheet.phase === BackupOpener.Unlocking ? "Encrypted Backup"
            : "iPhone Backup"
        font.pointSize: Theme.title3
        font.bold: true
        textFormat: Text.PlainText
        padding: 24
        bottomPadding: 0
    }

    contentItem: ColumnLayout {
        spacing: 12

        // Several backups in the chosen folder.
        SecondaryLabel {
            visible: sheet.phase === BackupOpener.Choosing
            text: "This folder holds several iPhone backups. Choose the one to read."
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        // Only the rows on screen exist: a folder may hold thousands of backups.
        ListView {
            objectName: "backupList"
            visible: sheet.phase === BackupOpener.Choosing
            model: sheet.opener.backups
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            implicitHeight: Math.min(contentHeight, 360)
            Layout.fillWidth: true
            ScrollBar.vertical: ScrollBar {}
            delegate: ItemDelegate {
                id: backupRow
                objectName: "backupRow"
                required property string deviceName
                required property string lastBackup
                required property bool encrypted
                required property int index
                width: ListView.view.width
                padding: 10
                onClicked: sheet.opener.select(backupRow.index)
                contentItem: RowLayout {
                    spacing: 12
                    SymbolIcon {
                        name: "smartphone"
                        color: Theme.blue
                        size: 22
                    }
                    ColumnLayout {
                        spacing: 2
                        Layout.fillWidth: true
                        Label {
                            text: backupRow.deviceName
                            font.bold: true
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                        }
                        SecondaryLabel {
                            text: backupRow.lastBackup.length > 0 ? "Last backup " + backupRow.lastBackup
                                                                  : "Last backup date unknown"
                            font.pointSize: Theme.caption
                            Layout.fillWidth: true
                        }
                    }
                    SymbolIcon {
                        visible: backupRow.encrypted
                        name: "shield-lock-fill"
                        color: Theme.secondaryText
                        size: 16
                    }
                }
            }
        }

        // An encrypted backup's password.
        SecondaryLabel {
            visible: sheet.phase === BackupOpener.Password
            text: "The backup of “" + sheet.opener.deviceName + "” is encrypted. Enter the password that protects its backups."
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        TextField {
            id: password
            objectName: "backupPassword"
            visible: sheet.phase === BackupOpener.Password
            echoMode: TextInput.Password
            placeholderText: "Backup password"
            Layout.fillWidth: true
            onAccepted: sheet.unlock()
        }
        Label {
            objectName: "wrongPassword"
            visible: sheet.phase === BackupOpener.Password && sheet.opener.passwordRejected
            text: "Wrong password"
            color: Theme.red
            textFormat: Text.PlainText
        }
        CheckBox {
            id: remember
            objectName: "rememberBackupKey"
            visible: sheet.phase === BackupOpener.Password
            text: "Remember on this computer"
            checked: false
            padding: 0
        }
        SecondaryLabel {
            visible: sheet.phase === BackupOpener.Password
            text: "Keeps the backup’s key, never the password, in the desktop keyring."
            font.pointSize: Theme.caption
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        // The wait.
        RowLayout {
            objectName: "backupBusy"
            visible: sheet.phase === BackupOpener.Unlocking || sheet.phase === BackupOpener.Opening
            spacing: 10
            BusyIndicator {
                running: parent.visible
                implicitWidth: 24
                implicitHeight: 24
                padding: 0
            }
            SecondaryLabel {
                text: sheet.phase === BackupOpener.Unlocking ? "Unlocking backup…" : "Opening backup…"
            }
        }

        // What went wrong, or what the user should know.
        Label {
            objectName: "backupMessage"
            visible: sheet.phase === BackupOpener.Failed || sheet.phase === BackupOpener.Notice
            text: sheet.opener.message
            color: sheet.phase === BackupOpener.Failed ? Theme.red : Theme.text
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            Layout.fillWidth: true
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        PlainButton {
            objectName: "chooseAnotherBackup"
            visible: sheet.phase === BackupOpener.Failed
            text: "Choose Another Folder…"
            Layout.bottomMargin: 20
            onClicked: sheet.chooseAnotherFolder()
        }
        PlainButton {
            objectName: "cancelBackup"
            visible: sheet.phase !== BackupOpener.Notice
            text: sheet.phase === BackupOpener.Failed ? "Close" : "Cancel"
            Layout.rightMargin: sheet.phase === BackupOpener.Password ? 0 : 20
            Layout.bottomMargin: 20
            onClicked: sheet.opener.cancel()
        }
        ProminentButton {
            objectName: "unlockBackupButton"
            visible: sheet.phase === BackupOpener.Password
            enabled: password.text.length > 0
            text: "Unlock"
            Layout.rightMargin: 20
            Layout.bottomMargin: 20
            onClicked: sheet.unlock()
        }
        ProminentButton {
            objectName: "backupNoticeOk"
            visible: sheet.phase === BackupOpener.Notice
            text: "OK"
            Layout.rightMargin: 20
            Layout.bottomMargin: 20
            onClicked: sheet.opener.cancel()
        }
    }

    function unlock() {
        if (password.text.length === 0) return
        const typed = password.text
        // The field lets go of the password at once; only the derived key lives on.
        password.clear()
        opener.unlock(typed, remember.checked)
    }

    onPhaseChanged: {
        if (phase === BackupOpener.Password) {
            password.forceActiveFocus()
        } else if (phase === BackupOpener.Closed) {
            password.clear()
            remember.checked = false
        }
    }
    onShowingChanged: showing ? open() : close()
    Component.onCompleted: if (showing) open()
    // Escape (or a click outside) means Cancel.
    onClosed: if (showing) opener.cancel()
}
