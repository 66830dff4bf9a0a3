import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

// The app's own contacts permission prompt (Linux has no system one).
Dialog {
    id: prompt
    signal answered(bool allow)
    property bool replied: false

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: 420
    closePolicy: Popup.CloseOnEscape
    padding: 24
    title: "“Vibeloom” Would Like to Access Your Contacts"
    SheetKeys { sheet: prompt }

    contentItem: ColumnLayout {
        // Qt 6.4 leaves the popup itself out of the accessibility tree: the content is the dialog.
        Accessible.role: Accessible.Dialog
        Accessible.name: prompt.title
        spacing: 12
        SymbolIcon {
            name: "id-card"
            color: Theme.blue
            size: 44
            Layout.alignment: Qt.AlignHCenter
        }
        HeadingLabel {
            text: prompt.title
            font.pointSize: Theme.headline
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        SecondaryLabel {
            text: "Names from your address book replace phone numbers and e-mail addresses in chat titles and statistics. They stay on this computer, unless you agree to the life analysis, whose request names the people you text most."
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        PlainButton {
            text: "Don't Allow"
            Layout.bottomMargin: 20
            onClicked: prompt.reject()
        }
        ProminentButton {
            text: "Allow"
            Layout.rightMargin: 20
            Layout.bottomMargin: 20
            onClicked: prompt.accept()
        }
    }

    onAboutToShow: replied = false
    onAccepted: { replied = true; answered(true) }
    onRejected: { replied = true; answered(false) }
    // Escape counts as Don't Allow.
    onClosed: if (!replied) answered(false)
}
