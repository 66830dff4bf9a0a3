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

    title: sheet.phase === BackupOpener.Choosing ? "Choose a Backup"
         : sheet.phase === BackupOpener.Failed ? "Can’t Open Backup"
         : sheet.phase === BackupOpener.Notice ? "Backup Opened"
         : sheet.phase === BackupOpener.Password || sheet.phase === BackupOpener.Unlocking ? "Encrypted Backup"
         : "iPhone Backup"
    header: HeadingLabel {
        text: sheet.title
        font.pointSize: Theme.title3
        font.bold: true
        textFormat: Text.PlainText
        padding: 24
        bottomPadding: 0
    }

    contentItem: ColumnLayout {
        // Qt 6.4 leaves the popup itself out of the accessibility tree: the content is the dialog.
        Accessible.role: Accessible.Dialog
        Accessible.name: sheet.title
        spacing: 12
        // Return anywhere in the password sheet means its default button, Unlock.
        Keys.onReturnPressed: if (sheet.phase === BackupOpener.Password) sheet.unlock()
        Keys.onEnterPressed: if (sheet.phase === BackupOpener.Password) sheet.unlock()

        // Several backups in the chosen folder.
        SecondaryLabel {
            visible: sheet.phase === BackupOpener.Choosing
            text: "This folder holds several iPhone backups. Choose the one to read."
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        // Only the rows on screen exist: a folder may hold thousands of backups.
        ListView {
            id: backupRows
            objectName: "backupList"
            visible: sheet.phase === BackupOpener.Choosing
            model: sheet.opener.backups
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            implicitHeight: Math.min(contentHeight, 360)
            Layout.fillWidth: true
            ScrollBar.vertical: ScrollBar {}
            // The focused row is the current one, so the list keeps it in view.
            function focusRow(row) {
                if (row < 0 || row >= count) return
                currentIndex = row
                positionViewAtIndex(row, ListView.Contain)
                if (currentItem) currentItem.forceActiveFocus(Qt.TabFocusReason)
            }
            delegate: ItemDelegate {
                id: backupRow
                objectName: "backupRow"
                required property string deviceName
                required property string lastBackup
                required property bool encrypted
                required property int index
                readonly property string lastBackupText: backupRow.lastBackup.length > 0
                                                         ? "Last backup " + backupRow.lastBackup
                                                         : "Last backup date unknown"
                width: ListView.view.width
                padding: 10
                // Tab reaches the rows, the arrows move between them, Return opens one.
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.ListItem
                Accessible.name: backupRow.deviceName + ", " + backupRow.lastBackupText
                                 + (backupRow.encrypted ? ", encrypted" : "")
                Keys.onUpPressed: backupRows.focusRow(backupRow.index - 1)
                Keys.onDownPressed: backupRows.focusRow(backupRow.index + 1)
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                onClicked: sheet.opener.select(backupRow.index)
                background: Rectangle {
                    radius: 8
                    color: backupRow.down ? Qt.darker(Theme.hover, 1.5)
                                          : (backupRow.hovered || backupRow.activeFocus ? Theme.hover : "transparent")
                    FocusRing {
                        visible: backupRow.visualFocus
                        inset: 1
                        radius: 8
                    }
                }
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
                            text: backupRow.lastBackupText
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
            // Typing the next try makes the last refusal stale.
            visible: sheet.phase === BackupOpener.Password && sheet.opener.passwordRejected && password.length === 0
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

    SheetKeys {
        sheet: sheet
        enabled: sheet.opened && sheet.closePolicy !== Popup.NoAutoClose
    }

    function focusFirstBackup() {
        backupRows.focusRow(0)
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
        } else if (phase === BackupOpener.Choosing) {
            Qt.callLater(focusFirstBackup)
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
