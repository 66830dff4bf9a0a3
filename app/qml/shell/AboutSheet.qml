import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

// Which Vibeloom this is and under what terms (packaging/copyright).
Dialog {
    id: about
    property string version

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(440, parent ? parent.width - 40 : 440)
    closePolicy: Popup.CloseOnEscape
    padding: 24
    title: "About Vibeloom"
    header: null

    SheetKeys { sheet: about }

    contentItem: ColumnLayout {
        // Qt 6.4 leaves the popup itself out of the accessibility tree: the content is the dialog.
        Accessible.role: Accessible.Dialog
        Accessible.name: about.title
        spacing: 10
        // Return closes it, the one button being its default.
        Keys.onReturnPressed: about.close()
        Keys.onEnterPressed: about.close()
        HeadingLabel {
            text: "Vibeloom"
            font.pointSize: Theme.title2
            font.bold: true
            Layout.alignment: Qt.AlignHCenter
        }
        SecondaryLabel {
            objectName: "aboutVersion"
            text: "Version " + about.version
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            text: "Group-chat statistics, personality profiles and story pages from your own Messages history, read without changing it."
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        SecondaryLabel {
            objectName: "aboutLicence"
            text: "© 2026 Vibeloom maintainers. Proprietary licence: all rights reserved.\nIncludes the VADER sentiment lexicon (Apache License 2.0) and Lucide icons (ISC License)."
            font.pointSize: Theme.caption
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    footer: RowLayout {
        Item { Layout.fillWidth: true }
        ProminentButton {
            objectName: "closeAbout"
            text: "Close"
            Layout.rightMargin: 20
            Layout.bottomMargin: 20
            onClicked: about.close()
            // The one control: Tab has nowhere else to go, yet shows where
            // the keyboard is.
            Keys.onTabPressed: focusReason = Qt.TabFocusReason
            Keys.onBacktabPressed: focusReason = Qt.BacktabFocusReason
        }
    }
    onOpened: footer.children[1].forceActiveFocus(Qt.PopupFocusReason)
}
