import QtQuick
import QtQuick.Controls

// A title that screen readers list as a heading. Qt 6.4 reads every text
// item as plain text whatever role it is given, so the heading is a node
// of its own over the label, and the label itself is left out.
Label {
    id: label
    textFormat: Text.PlainText
    Accessible.ignored: true

    Item {
        anchors.fill: parent
        Accessible.role: Accessible.Heading
        Accessible.name: label.text
    }
}
