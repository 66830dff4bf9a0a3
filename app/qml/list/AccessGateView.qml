import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

// Shown while the Messages database cannot be read.
Item {
    id: gate
    // The store's reason when the chosen path is a folder or not a Messages database.
    property string problem
    signal retry()
    signal openSettings()
    signal openBackup()

    // Scrolls rather than pressing the caption against the edge of a short window.
    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 2 * column.margin)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}
        SteadyWheel { flickable: scroller }

        ColumnLayout {
            id: column
            readonly property int margin: 32
            x: margin
            y: margin
            width: scroller.width - 2 * margin
            height: scroller.contentHeight - 2 * margin
            spacing: 16

            Item { Layout.fillHeight: true }
            SymbolIcon {
                name: "shield-lock-fill"
                color: Theme.blue
                size: 72
                Layout.alignment: Qt.AlignHCenter
            }
            Label {
                text: "Vibeloom Needs Access"
                font.pointSize: Theme.largeTitle
                font.bold: true
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignHCenter
            }
            SecondaryLabel {
                text: "To analyze your group chats, Vibeloom needs to read your Messages database: a chat.db copied from a Mac, or an iPhone backup."
                font.pointSize: Theme.title3
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Layout.maximumWidth: 520
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignHCenter
            }
            SecondaryLabel {
                text: "Your messages stay on this computer. Only the personality profiles and the life analysis send some of them to a language model, and only after you agree."
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Layout.maximumWidth: 520
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignHCenter
            }
            Label {
                objectName: "databaseProblem"
                visible: gate.problem.length > 0
                text: ErrorText.summary(gate.problem)
                color: Theme.red
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                Layout.maximumWidth: 520
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignHCenter
            }
            SecondaryLabel {
                objectName: "databaseProblemDetail"
                visible: gate.problem.length > 0 && text !== ""
                text: ErrorText.detail(gate.problem)
                font.pointSize: Theme.caption
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Layout.maximumWidth: 520
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignHCenter
            }
            ProminentButton {
                objectName: "openSettingsButton"
                text: "Choose chat.db…"
                font.pointSize: Theme.headline
                padding: 12
                leftPadding: 28
                rightPadding: 28
                Layout.topMargin: 8
                Layout.alignment: Qt.AlignHCenter
                onClicked: gate.openSettings()
            }
            PlainButton {
                objectName: "openBackupButton"
                text: "Open iPhone Backup…"
                font.pointSize: Theme.headline
                padding: 12
                leftPadding: 28
                rightPadding: 28
                Layout.alignment: Qt.AlignHCenter
                onClicked: gate.openBackup()
            }
            PlainButton {
                objectName: "retryButton"
                text: "I've Copied chat.db — Retry"
                font.pointSize: Theme.headline
                padding: 12
                leftPadding: 28
                rightPadding: 28
                Layout.alignment: Qt.AlignHCenter
                onClicked: gate.retry()
            }
            Item { Layout.fillHeight: true }
            SecondaryLabel {
                text: "Copy ~/Library/Messages from the Mac → ~/Library/Messages here → Retry"
                font.pointSize: Theme.caption
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }
}
