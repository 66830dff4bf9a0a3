import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

// One trait: its label in a 96-wide column, then a 7-high bar filled to the
// value (clamped to 0…1; negative or not-a-number fills nothing). No number.
RowLayout {
    id: bar
    property string label
    property real value
    property color color

    spacing: 8
    Layout.fillWidth: true
    // No number is drawn; a screen reader still says how full the bar is.
    Accessible.role: Accessible.ProgressBar
    Accessible.name: bar.label + ", " + Math.round(PersonalityScreenRules.traitFill(bar.value) * 100) + "%"

    Label {
        text: bar.label
        font.pointSize: Theme.caption2
        color: Theme.secondaryText
        horizontalAlignment: Text.AlignRight
        elide: Text.ElideRight
        textFormat: Text.PlainText
        Layout.preferredWidth: 96
        Layout.minimumWidth: 96
        Layout.maximumWidth: 96
        Layout.alignment: Qt.AlignVCenter
    }
    Item {
        id: track
        objectName: "traitTrack"
        implicitHeight: 7
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter

        ContinuousRectangle {
            anchors.fill: parent
            color: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.07)
            radius: 3
        }
        ContinuousRectangle {
            objectName: "traitFill"
            width: track.width * PersonalityScreenRules.traitFill(bar.value)
            height: track.height
            color: Qt.rgba(bar.color.r, bar.color.g, bar.color.b, 0.8)
            radius: Math.min(3, width / 2)
        }
    }
}
