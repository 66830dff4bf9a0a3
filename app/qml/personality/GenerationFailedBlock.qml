import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

// A failed language-model feature: the red heading and the error text,
// selectable and wrapped to as many lines as it needs.
ColumnLayout {
    id: block
    property string error

    spacing: 8
    Layout.fillWidth: true

    RowLayout {
        spacing: 6
        SymbolIcon {
            name: "triangle-alert"
            color: Theme.red
            size: 16
        }
        Label {
            text: "Generation failed"
            font.pointSize: Theme.headline
            font.bold: true
            color: Theme.red
        }
    }
    TextEdit {
        objectName: "generationError"
        text: block.error
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        textFormat: TextEdit.PlainText
        font.pointSize: Theme.caption
        color: Theme.secondaryText
        selectionColor: Theme.blue
        Layout.fillWidth: true
    }
}
