import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

// Shown while the Messages database cannot be read.
Item {
    id: gate
    signal retry()
    signal openSettings()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 40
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
            text: "To analyze your group chats, Vibeloom needs Full Disk Access to read your Messages database."
            font.pointSize: Theme.title3
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.maximumWidth: 520
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignHCenter
        }
        SecondaryLabel {
            text: "Your messages never leave your Mac. Everything runs locally."
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.maximumWidth: 520
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignHCenter
        }
        ProminentButton {
            objectName: "openSettingsButton"
            text: "Open System Settings"
            font.pointSize: Theme.headline
            padding: 12
            leftPadding: 28
            rightPadding: 28
            Layout.topMargin: 8
            Layout.alignment: Qt.AlignHCenter
            onClicked: gate.openSettings()
        }
        Button {
            objectName: "retryButton"
            text: "I've Enabled Access — Retry"
            font.pointSize: Theme.headline
            padding: 12
            leftPadding: 28
            rightPadding: 28
            Layout.alignment: Qt.AlignHCenter
            onClicked: gate.retry()
        }
        Item { Layout.fillHeight: true }
        SecondaryLabel {
            text: "System Settings → Privacy & Security → Full Disk Access → Enable Vibeloom"
            font.pointSize: Theme.caption
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
}
