import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

// Read-only view of exactly what a language-model feature sends: each
// request's text, where it goes and its size. Building it sends nothing.
Item {
    id: sheet
    required property AppContext appContext
    // "profiles" (one request per member of chatId) or "lifeAnalysis".
    property string feature: "profiles"
    property var chatId: 0
    readonly property alias previewModel: preview
    signal closeRequested()

    implicitWidth: 760
    implicitHeight: 820

    RequestPreviewModel {
        id: preview
        context: sheet.appContext
    }


    Component.onCompleted: {
        if (feature === "lifeAnalysis")
            preview.previewLifeAnalysis()
        else
            preview.previewProfiles(chatId)
    }

    ListView {
        id: list
        objectName: "previewList"
        anchors.fill: parent
        // Arrows and pages scroll the text from the moment the sheet opens.
        focus: true
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        SteadyWheel {
            flickable: list
            onScrolled: keeper.userScrolled()
        }
        // The header grows when the preview arrives; its top stays in view.
        ScrollKeeper {
            id: keeper
            flickable: list
            followTop: true
        }
        Keys.onPressed: event => event.accepted = keeper.handleKey(event)
        model: preview.rows
        readonly property real inset: Theme.spacing + 6
        readonly property real rowWidth: width - 2 * inset

        header: ColumnLayout {
            x: list.inset
            width: list.rowWidth
            spacing: 14

            Item { implicitHeight: Theme.spacing - 14 }
            RowLayout {
                Layout.fillWidth: true
                ColumnLayout {
                    spacing: 4
                    Layout.fillWidth: true
                    HeadingLabel {
                        text: "What will be sent"
                        font.pointSize: Theme.title2
                        font.bold: true
                    }
                    SecondaryLabel {
                        text: sheet.feature === "lifeAnalysis"
                              ? "The life analysis sends one request with this text. Nothing is sent from this preview."
                              : "The profiles send one request per member, one after another, each with this text. Nothing is sent from this preview."
                        font.pointSize: Theme.caption
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
                CloseIconButton {
                    objectName: "closePreview"
                    Layout.alignment: Qt.AlignTop
                    iconSize: Theme.title2 * 1.6
                    onClicked: sheet.closeRequested()
                }
            }

            RowLayout {
                spacing: 10
                visible: preview.loading
                BusyIndicator {
                    running: preview.loading
                    implicitWidth: 22
                    implicitHeight: 22
                    padding: 0
                }
                SecondaryLabel { text: "Building the request…" }
            }

            Label {
                objectName: "previewError"
                visible: preview.hasError
                text: "Error: " + preview.error
                color: Theme.red
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                Layout.fillWidth: true
            }

            RowLayout {
                visible: !preview.loading && !preview.hasError
                spacing: 6
                Layout.fillWidth: true
                SymbolIcon {
                    visible: !preview.gatewayReady
                    name: "triangle-alert"
                    color: Theme.orange
                    size: 14
                    Layout.alignment: Qt.AlignTop
                }
                TextEdit {
                    objectName: "previewDestination"
                    text: preview.destination
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    font.pointSize: Theme.caption
                    color: preview.gatewayReady ? Theme.secondaryText : Theme.text
                    selectionColor: Theme.blue
                    Layout.fillWidth: true
                }
            }

            SecondaryLabel {
                objectName: "previewSummary"
                visible: preview.summary.length > 0
                text: preview.summary
                font.pointSize: Theme.caption
            }
            SecondaryLabel {
                visible: sheet.feature !== "lifeAnalysis" && preview.requests.length > 0
                text: "Each request draws its own random sample of up to 80 of the member's messages, so a real request picks a fresh sample in the same form."
                font.pointSize: Theme.caption
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            SecondaryLabel {
                objectName: "previewNothingSent"
                visible: preview.nothingSent.length > 0
                text: preview.nothingSent
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Item { implicitHeight: 0 }
        }

        footer: Item { implicitHeight: Theme.spacing + 6 }

        // A title row before each request, then its text in pieces on one card-coloured strip.
        delegate: Loader {
            id: pieceRow
            required property var modelData
            x: list.inset
            width: list.rowWidth
            sourceComponent: pieceRow.modelData.kind === "title" ? titleRow : textRow

            Component {
                id: titleRow
                RowLayout {
                    spacing: 8
                    Label {
                        text: pieceRow.modelData.displayTitle
                        font.pointSize: Theme.headline
                        font.bold: true
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        topPadding: 14
                        bottomPadding: 6
                        Layout.fillWidth: true
                    }
                    SecondaryLabel {
                        text: pieceRow.modelData.charactersText
                        font.pointSize: Theme.caption
                        topPadding: 8
                    }
                    PlainButton {
                        objectName: "copyRequest"
                        text: "Copy"
                        font.pointSize: Theme.caption
                        onClicked: preview.copyRequest(pieceRow.modelData.request)
                    }
                }
            }
            Component {
                id: textRow
                Rectangle {
                    color: Theme.card
                    implicitHeight: piece.implicitHeight
                    TextEdit {
                        id: piece
                        objectName: "requestText"
                        x: 12
                        width: parent.width - 24
                        // Each piece ends in the line break the next one continues after.
                        // Copy sends `request`'s text; this is the display copy with names isolated.
                        text: pieceRow.modelData.displayText.endsWith("\n") ? pieceRow.modelData.displayText.slice(0, -1) : pieceRow.modelData.displayText
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        font.pointSize: Theme.caption
                        color: Theme.text
                        selectionColor: Theme.blue
                    }
                }
            }
        }
    }
}
