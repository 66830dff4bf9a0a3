import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

// Progress while the life analysis runs: a stage text and a time estimate
// that follow a fixed schedule from the seconds elapsed since the card was
// shown, not the pipeline's real progress.
PersonalityCardFrame {
    id: card
    property int elapsed: 0

    minimumHeight: 80
    padding: 14

    Timer {
        interval: 1000
        repeat: true
        running: true
        onTriggered: card.elapsed += 1
    }

    RowLayout {
        spacing: 12
        Layout.fillWidth: true
        BusyIndicator {
            running: visible
            implicitWidth: 36
            implicitHeight: 36
        }
        ColumnLayout {
            spacing: 5
            Layout.fillWidth: true
            Label {
                id: stage
                objectName: "stageText"
                text: PersonalityScreenRules.stageText(card.elapsed)
                font.pointSize: Theme.headline
                font.bold: true
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Behavior on text {
                    SequentialAnimation {
                        NumberAnimation { target: stage; property: "opacity"; to: 0; duration: 150 }
                        PropertyAction {}
                        NumberAnimation { target: stage; property: "opacity"; to: 1; duration: 150 }
                    }
                }
            }
            RowLayout {
                spacing: 8
                readonly property string remaining: PersonalityScreenRules.remainingText(card.elapsed)
                Label {
                    objectName: "elapsedText"
                    text: card.elapsed + "s elapsed"
                    font.pointSize: Theme.caption
                    color: Theme.tertiaryText
                }
                Label {
                    visible: parent.remaining.length > 0
                    text: "·"
                    font.pointSize: Theme.caption
                    color: Theme.tertiaryText
                }
                Label {
                    objectName: "remainingText"
                    visible: parent.remaining.length > 0
                    text: parent.remaining
                    font.pointSize: Theme.caption
                    color: Theme.secondaryText
                }
            }
        }
    }
}
