import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

// One written section of the life analysis: its titled icon in the card's
// colour, the archetype when given, and the text, selectable and never cut.
PersonalityCardFrame {
    id: card
    property string icon
    property string title
    property color color
    property string archetype
    property string content

    padding: 14
    spacing: 10

    RowLayout {
        spacing: 6
        SymbolIcon {
            name: card.icon
            color: card.color
            size: 16
        }
        HeadingLabel {
            text: card.title
            font.pointSize: Theme.headline
            font.bold: true
            color: card.color
        }
    }
    Label {
        objectName: "archetype"
        visible: card.archetype.length > 0
        text: card.archetype
        font.pointSize: Theme.title2
        font.bold: true
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        Layout.fillWidth: true
    }
    TextEdit {
        objectName: "sectionText"
        text: card.content
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        textFormat: TextEdit.PlainText
        font.pointSize: Theme.subheadline
        color: Theme.text
        selectionColor: Theme.blue
        Layout.fillWidth: true
    }
}
