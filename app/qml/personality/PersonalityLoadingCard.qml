import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

// Shown while the chat's profiles are being written.
PersonalityCardFrame {
    minimumHeight: 76
    RowLayout {
        spacing: 12
        Layout.fillWidth: true
        BusyIndicator {
            running: visible
            implicitWidth: 36
            implicitHeight: 36
        }
        ColumnLayout {
            spacing: 4
            Layout.fillWidth: true
            Label {
                text: "Writing personality profiles…"
                font.pointSize: Theme.headline
                font.bold: true
            }
            SecondaryLabel {
                text: "Claude is reading the chat history"
                font.pointSize: Theme.caption
            }
        }
    }
}
