import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

// The chat list face of ContentView: toolbar, search, nudge, states and rows.
Page {
    id: page
    required property ContentViewModel viewModel
    required property ContactsAccess contacts
    signal chatChosen(chatThread chat)

    background: Rectangle { color: Theme.palette.window }

    header: ToolBar {
        background: Rectangle {
            color: Theme.palette.window
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.hairline
            }
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 20
            anchors.rightMargin: 12
            spacing: 6
            // In a narrow window the title and the search field give way, so
            // every button stays inside it.
            Label {
                text: "Vibeloom"
                font.pointSize: Theme.title3
                font.bold: true
                elide: Text.ElideRight
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                Layout.minimumWidth: 0
            }
            Item { Layout.fillWidth: true }
            TextField {
                id: search
                objectName: "searchField"
                placeholderText: "Search chats"
                text: page.viewModel.searchText
                leftPadding: 32
                Layout.fillWidth: true
                Layout.maximumWidth: 260
                Layout.minimumWidth: 96
                onTextChanged: page.viewModel.searchText = text
                SymbolIcon {
                    name: "search"
                    color: Theme.secondaryText
                    size: 15
                    anchors.left: parent.left
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            ToolbarButton {
                objectName: "yourProfile"
                text: "👤 Your Profile"
                tooltip: "See your personality profile across all chats"
                onClicked: page.viewModel.yourProfile.showYourProfile()
            }
            ToolbarButton {
                objectName: "demo"
                text: "🎬 Demo"
                tooltip: "Load demo data with world leaders"
                onClicked: page.viewModel.loadDemo()
            }
            ToolbarButton {
                objectName: "retry"
                text: "Retry"
                tooltip: "Re-check permissions and reload"
                onClicked: page.viewModel.recheckAndReload()
            }
            ToolbarButton {
                objectName: "chooseDatabase"
                iconName: "folder-open"
                tooltip: "Choose another Messages database (chat.db)"
                onClicked: page.viewModel.openFullDiskAccessSettings()
            }
            ToolbarButton {
                objectName: "openBackup"
                iconName: "smartphone"
                tooltip: "Open iPhone Backup…"
                onClicked: page.viewModel.openBackupChooser()
            }
            ToolSeparator {}
            // Linux has no system Contacts pane to open at any time: this is its stand-in.
            ToolbarButton {
                objectName: "contactsSettings"
                iconName: "book-user"
                tooltip: "Contacts settings: choose a vCard file or an AddressBook folder for names"
                onClicked: page.viewModel.openContactsPrivacySettings()
            }
            ToolbarButton {
                objectName: "contacts"
                iconName: "id-card"
                tooltip: page.viewModel.contactsButtonTooltip
                buttonEnabled: page.viewModel.contactsButtonEnabled
                onClicked: page.viewModel.handleContactsButton()
            }
        }
    }

    // The life-analysis sheet of the Your Profile entry, and what it would send.
    Loader {
        objectName: "yourProfileSheetLoader"
        active: page.viewModel.yourProfile.showingYourProfile
        sourceComponent: SheetPopup {
            id: lifePopup
            readonly property YourProfileModel entry: page.viewModel.yourProfile
            onClosed: entry.showingYourProfile = false
            YourPersonalitySheet {
                objectName: "yourPersonalitySheet"
                anchors.fill: parent
                analysis: lifePopup.entry.yourAnalysis
                hasAnalysis: lifePopup.entry.hasAnalysis
                isLoading: lifePopup.entry.loadingYourProfile
                hasError: lifePopup.entry.hasError
                error: lifePopup.entry.yourProfileError
                subtitle: lifePopup.entry.subtitle
                onRegenerate: lifePopup.entry.loadYourProfile()
                onPreviewRequested: lifePreview.active = true
                onCloseRequested: lifePopup.close()
            }
        }
    }
    Loader {
        id: lifePreview
        objectName: "lifePreviewLoader"
        active: false
        sourceComponent: SheetPopup {
            id: previewPopup
            idealWidth: 760
            onClosed: lifePreview.active = false
            RequestPreviewSheet {
                anchors.fill: parent
                appContext: page.viewModel.context
                feature: "lifeAnalysis"
                onCloseRequested: previewPopup.close()
            }
        }
    }

    ListView {
        id: list
        objectName: "chatList"
        anchors.fill: parent
        clip: true
        model: page.viewModel.chatList
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        header: ColumnLayout {
            width: list.width
            spacing: Theme.spacing

            Item { implicitHeight: 6 }
            ContactsNudgeBanner {
                objectName: "contactsNudgeBanner"
                visible: page.viewModel.showContactsNudge
                contacts: page.contacts
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.maximumWidth: Theme.contentMaxWidth
                onOpenContactsSettings: page.viewModel.openContactsPrivacySettings()
                onRequestContacts: page.viewModel.requestContactsAccess()
                onNotNow: page.viewModel.snoozeContactsNudge()
                // The header grows by the banner; keep the banner in view when it appears.
                onVisibleChanged: if (visible) page.revealHeader()
            }
            RowLayout {
                objectName: "loadingChats"
                visible: page.viewModel.isLoadingChats
                spacing: 10
                Layout.leftMargin: 20
                BusyIndicator {
                    running: page.viewModel.isLoadingChats
                    implicitWidth: 22
                    implicitHeight: 22
                    padding: 0
                }
                SecondaryLabel { text: "Loading chats…" }
            }
            Label {
                objectName: "chatLoadError"
                visible: page.viewModel.hasChatLoadError
                text: "Error: " + page.viewModel.chatLoadError
                color: Theme.red
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.fillWidth: true
            }
            // A chosen file that opens but holds no Messages history must not trap the user.
            PlainButton {
                objectName: "chooseOtherDatabase"
                visible: page.viewModel.hasChatLoadError
                text: "Choose Another chat.db…"
                Layout.leftMargin: 20
                onClicked: page.viewModel.openFullDiskAccessSettings()
            }
            ColumnLayout {
                objectName: "emptyState"
                visible: page.viewModel.showEmptyState
                spacing: 8
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.topMargin: 12
                Label {
                    text: "No chats found."
                    font.pointSize: Theme.headline
                    font.bold: true
                }
                SecondaryLabel {
                    text: "If this seems wrong, double-check Full Disk Access and click Retry."
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                ProminentButton {
                    objectName: "loadDemoForAdButton"
                    text: "🎬 Load Demo for Ad"
                    Layout.topMargin: 6
                    ToolTip.visible: hovered
                    ToolTip.delay: 500
                    ToolTip.text: "Load demo data with world leaders for recording ads"
                    onClicked: page.viewModel.loadDemo()
                }
            }
            Item { implicitHeight: 2 }
        }

        delegate: ChatRow {
            objectName: "chatRow"
            width: list.width
            showDivider: index < list.count - 1
            onClicked: page.chatChosen(chat)
        }
    }

    function revealHeader() {
        if (list.headerItem && list.contentY < list.originY + list.headerItem.height) list.positionViewAtBeginning()
    }
    StackView.onActivated: revealHeader()

    // "When the list is shown"; deferred so a face change never happens mid-creation.
    Component.onCompleted: Qt.callLater(viewModel.recheckAndReload)
}
