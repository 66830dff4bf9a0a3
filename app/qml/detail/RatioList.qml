pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

// One ranking: who gives or receives a kind of reaction most per message written.
ColumnLayout {
    id: list
    property string title
    property var rows: []
    // Why the ranking could not be computed; shown instead of the empty text.
    property string error
    // While the ranking is computed, "No data yet." would read as a result.
    property bool isLoading: false

    spacing: 10
    Layout.fillWidth: true

    HeadingLabel {
        text: list.title
        font.pointSize: Theme.headline
        font.bold: true
        textFormat: Text.PlainText
    }
    SecondaryLabel {
        objectName: "rankingLoading"
        visible: list.isLoading && list.rows.length === 0 && list.error === ""
        text: "Loading…"
    }
    SecondaryLabel {
        visible: !list.isLoading && list.rows.length === 0 && list.error === ""
        text: "No data yet."
    }
    Label {
        objectName: "rankingError"
        visible: list.error !== ""
        text: "Error: " + ErrorText.summary(list.error)
        color: Theme.red
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        Layout.fillWidth: true
    }
    SecondaryLabel {
        visible: list.error !== "" && text !== ""
        text: ErrorText.detail(list.error)
        font.pointSize: Theme.caption
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    Repeater {
        model: list.rows
        delegate: ColumnLayout {
            id: ratioRow
            required property var modelData
            spacing: 2
            Layout.fillWidth: true
            Accessible.role: Accessible.ListItem
            Accessible.name: ratioRow.modelData.name + ", " + ratioRow.modelData.ratioText + " per message, "
                             + ratioRow.modelData.numeratorText + ", " + ratioRow.modelData.denominatorText
            RowLayout {
                Layout.fillWidth: true
                Label {
                    text: ratioRow.modelData.name
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                }
                SecondaryLabel {
                    text: ratioRow.modelData.ratioText
                    horizontalAlignment: Text.AlignRight
                }
            }
            RowLayout {
                spacing: 6
                SecondaryLabel {
                    text: ratioRow.modelData.numeratorText
                    font.pointSize: Theme.caption
                }
                SecondaryLabel {
                    text: "•"
                    font.pointSize: Theme.caption
                }
                SecondaryLabel {
                    text: ratioRow.modelData.denominatorText
                    font.pointSize: Theme.caption
                }
            }
        }
    }
}
