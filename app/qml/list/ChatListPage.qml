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
    signal yearChosen()
    // Below this width the text buttons show their emoji alone, so the title
    // and every button keep their room.
    readonly property bool narrow: width < 760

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
            anchors.rightMargin: page.narrow ? 6 : 12
            spacing: page.narrow ? 2 : 6
            // In a narrow window the search field gives way, the text
            // buttons shrink to their emoji and all of them close up, so the
            // title and every button stay inside it.
            Label {
                objectName: "windowTitle"
                text: "Vibeloom"
                font.pointSize: Theme.title3
                font.bold: true
                Layout.minimumWidth: implicitWidth
            }
            Item { Layout.fillWidth: true }
            TextField {
                id: search
                objectName: "searchField"
                placeholderText: "Search chats"
                text: page.viewModel.searchText
                leftPadding: 32
                Accessible.name: "Search chats"
                Accessible.description: "Ctrl+F. Up and Down choose a chat, Enter opens it."
                ToolTip.visible: hovered && !activeFocus
                ToolTip.text: "Search chats (Ctrl+F); Up and Down choose a chat, Enter opens it"
                ToolTip.delay: 500
                // The list is driven from here, so typing and choosing go together.
                Keys.onUpPressed: list.decrementCurrentIndex()
                Keys.onDownPressed: list.incrementCurrentIndex()
                onActiveFocusChanged: if (activeFocus) page.markFirstRow()
                Keys.onReturnPressed: page.openCurrentChat()
                Keys.onEnterPressed: page.openCurrentChat()
                // Escape empties the search first; an empty field lets it through.
                Keys.onEscapePressed: event => {
                    event.accepted = text.length > 0
                    if (event.accepted) clear()
                }
                rightPadding: clearSearch.visible ? clearSearch.width + 6 : 8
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
                CloseIconButton {
                    id: clearSearch
                    objectName: "clearSearch"
                    visible: search.text.length > 0
                    // The field keeps the keyboard; Escape does the same from there.
                    focusPolicy: Qt.NoFocus
                    iconSize: 15
                    Accessible.name: "Clear search"
                    ToolTip.text: "Clear search (Esc)"
                    anchors.right: parent.right
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: {
                        search.clear()
                        search.forceActiveFocus()
                    }
                }
            }
            ToolbarButton {
                objectName: "yourProfile"
                text: "👤 Your Profile"
                accessibleName: "Your Profile"
                compactText: "👤"
                compact: page.narrow
                tooltip: "See your personality profile across all chats"
                onClicked: page.viewModel.yourProfile.showYourProfile()
            }
            ToolbarButton {
                objectName: "yourYear"
                text: "📅 Your Year"
                accessibleName: "Your Year"
                compactText: "📅"
                compact: page.narrow
                tooltip: "Your year in messages across all chats (Ctrl+Y)"
                onClicked: page.yearChosen()
            }
            ToolbarButton {
                objectName: "demo"
                text: "🎬 Demo"
                accessibleName: "Demo"
                compactText: "🎬"
                compact: page.narrow
                tooltip: "Load demo data with world leaders"
                onClicked: page.viewModel.loadDemo()
            }
            ToolbarButton {
                objectName: "retry"
                text: "Retry"
                tooltip: "Read the Messages database again and reload"
                onClicked: page.viewModel.recheckAndReload()
            }
            ToolbarButton {
                objectName: "chooseDatabase"
                iconName: "folder-open"
                compact: page.narrow
                accessibleName: "Choose Messages Database"
                tooltip: "Choose another Messages database (chat.db)"
                onClicked: page.viewModel.openFullDiskAccessSettings()
            }
            ToolbarButton {
                objectName: "openBackup"
                iconName: "smartphone"
                compact: page.narrow
                tooltip: "Open iPhone Backup…"
                onClicked: page.viewModel.openBackupChooser()
            }
            ToolSeparator { visible: !page.narrow }
            // Linux has no system Contacts pane to open at any time: this is its stand-in.
            ToolbarButton {
                objectName: "contactsSettings"
                iconName: "book-user"
                compact: page.narrow
                accessibleName: "Settings"
                tooltip: "Settings: where names come from, and what may be sent to the language model"
                onClicked: page.viewModel.contactsBanner.openContactsPrivacySettings()
            }
            ToolbarButton {
                objectName: "contacts"
                iconName: "id-card"
                compact: page.narrow
                tooltip: page.viewModel.contactsBanner.contactsButtonTooltip
                buttonEnabled: page.viewModel.contactsBanner.contactsButtonEnabled
                onClicked: page.viewModel.contactsBanner.handleContactsButton()
            }
            ToolbarButton {
                objectName: "about"
                iconName: "info"
                compact: page.narrow
                accessibleName: "About Vibeloom"
                tooltip: "About Vibeloom"
                onClicked: aboutSheet.open()
            }
        }
    }

    AboutSheet {
        id: aboutSheet
        objectName: "aboutSheet"
        version: page.viewModel.context.version
    }

    // The life-analysis sheet of the Your Profile entry, and what it would send.
    Loader {
        objectName: "yourProfileSheetLoader"
        active: page.viewModel.yourProfile.showingYourProfile
        sourceComponent: SheetPopup {
            id: lifePopup
            readonly property YourProfileModel entry: page.viewModel.yourProfile
            // A modal sheet below another eats the wheel the top one should get;
            // its dimming stays (Qt 6.4 drops it when modal changes back).
            modal: !lifePreview.active
            dim: true
            covered: lifePreview.active
            title: "Your Life Analysis"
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
                awaitingConsent: lifePopup.entry.awaitingConsent
                gatewayHost: page.viewModel.context.modelConsent.gatewayHost
                onConsentGiven: {
                    page.viewModel.context.modelConsent.lifeAnalysisAllowed = true
                    lifePopup.entry.loadYourProfile()
                }
                onRegenerate: lifePopup.entry.loadYourProfile()
                onYearRequested: {
                    lifePopup.close()
                    page.yearChosen()
                }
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
            title: "What will be sent"
            idealWidth: 760
            onClosed: lifePreview.active = false
            RequestPreviewSheet {
                objectName: "lifePreviewSheet"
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
        activeFocusOnTab: true
        keyNavigationEnabled: true
        highlightMoveDuration: 0
        Accessible.role: Accessible.List
        Accessible.name: "Chats"
        Keys.onReturnPressed: page.openCurrentChat()
        Keys.onEnterPressed: page.openCurrentChat()
        Keys.onSpacePressed: page.openCurrentChat()
        onActiveFocusChanged: if (activeFocus && !page.headerHoldsFocus()) page.markFirstRow()
        onCurrentIndexChanged: if (currentIndex >= 0) positionViewAtIndex(currentIndex, ListView.Contain)
        ScrollBar.vertical: ScrollBar {}
        SteadyWheel { flickable: list }
        // The banner's and the states' buttons sit in the header: Tab brings them into view.
        ScrollKeeper { flickable: list }

        // Rows and states share one centred column in a wide window.
        readonly property real columnWidth: Math.min(width, Theme.contentMaxWidth + 40)
        readonly property real columnX: (width - columnWidth) / 2

        header: ColumnLayout {
            x: list.columnX
            width: list.columnWidth
            spacing: Theme.spacing

            Item { implicitHeight: 6 }
            ContactsNudgeBanner {
                objectName: "contactsNudgeBanner"
                visible: page.viewModel.contactsBanner.showContactsNudge
                contacts: page.contacts
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.maximumWidth: Theme.contentMaxWidth
                onOpenContactsSettings: page.viewModel.contactsBanner.openContactsPrivacySettings()
                onRequestContacts: page.viewModel.contactsBanner.requestContactsAccess()
                onNotNow: page.viewModel.contactsBanner.snoozeContactsNudge()
                // The header grows by the banner; keep the banner in view when it appears.
                onVisibleChanged: if (visible) page.revealHeader()
            }
            // Allowed, yet names cannot be shown: say why, where it can be fixed.
            RowLayout {
                objectName: "contactsProblemRow"
                visible: page.contacts.status === ContactsAccess.Authorized && page.contacts.problem !== ""
                spacing: 10
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.maximumWidth: Theme.contentMaxWidth
                Label {
                    objectName: "contactsProblem"
                    text: page.contacts.problem
                    color: Theme.red
                    font.pointSize: Theme.caption
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                }
                PlainButton {
                    text: "Contacts Settings…"
                    onClicked: page.viewModel.contactsBanner.openContactsPrivacySettings()
                }
            }
            ToggleSwitch {
                id: smallerChats
                objectName: "showSmallerChats"
                text: "Show smaller chats"
                checked: page.viewModel.showSmallerChats
                onToggled: {
                    page.focusAfterReset = smallerChats
                    page.viewModel.showSmallerChats = checked
                }
                Accessible.name: text
                Accessible.description: "Also list chats with one or two other people"
                Layout.leftMargin: 14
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
            // The demo replaces the user's chats until they ask for them back.
            RowLayout {
                objectName: "demoBanner"
                visible: page.viewModel.showingDemo
                spacing: 10
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.maximumWidth: Theme.contentMaxWidth
                SecondaryLabel {
                    text: "🎬 Showing the demo chat, not your own."
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                PlainButton {
                    objectName: "leaveDemoButton"
                    text: "Back to My Chats"
                    onClicked: page.viewModel.leaveDemo()
                }
            }
            Label {
                objectName: "chatLoadError"
                visible: page.viewModel.hasChatLoadError
                text: "Error: " + ErrorText.summary(page.viewModel.chatLoadError)
                color: Theme.red
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.fillWidth: true
            }
            SecondaryLabel {
                objectName: "chatLoadErrorDetail"
                visible: page.viewModel.hasChatLoadError && text !== ""
                text: ErrorText.detail(page.viewModel.chatLoadError)
                font.pointSize: Theme.caption
                wrapMode: Text.Wrap
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.fillWidth: true
            }
            RowLayout {
                visible: page.viewModel.hasChatLoadError
                spacing: 8
                Layout.leftMargin: 20
                // A database another program holds may read in a moment.
                PlainButton {
                    objectName: "retryChatLoad"
                    visible: page.viewModel.chatLoadBusy
                    text: "Retry"
                    onClicked: page.viewModel.recheckAndReload()
                }
                // A chosen file that opens but holds no Messages history must not trap the user.
                PlainButton {
                    objectName: "chooseOtherDatabase"
                    visible: page.viewModel.hasChatLoadError
                    text: "Choose Another chat.db…"
                    onClicked: page.viewModel.openFullDiskAccessSettings()
                }
            }
            ColumnLayout {
                objectName: "noSearchMatch"
                visible: page.viewModel.searchMatchesNothing
                spacing: 8
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.topMargin: 12
                Label {
                    text: "No chats match “" + page.viewModel.searchText + "”."
                    font.pointSize: Theme.headline
                    font.bold: true
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                SecondaryLabel {
                    text: "Try another name or word, or clear the search to see every group chat."
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                PlainButton {
                    objectName: "clearSearchButton"
                    text: "Clear Search"
                    Layout.topMargin: 6
                    onClicked: search.text = ""
                }
            }
            ColumnLayout {
                objectName: "emptyState"
                visible: page.viewModel.showEmptyState && !page.viewModel.searchMatchesNothing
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
                    text: "If this seems wrong, check that you chose the right chat.db or iPhone backup, and click Retry."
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
            x: list.columnX
            width: list.columnWidth
            showDivider: index < list.count - 1
            // Not while a control in the header has the focus: one focus mark at a time.
            keyboardCurrent: ListView.isCurrentItem && ((list.activeFocus && !page.headerHoldsFocus()) || search.activeFocus)
            onClicked: page.chatChosen(chat)
        }
    }

    // The list's header holds controls (the banner's buttons, the switch).
    // Making a row current moves the focus to it on Qt 6.8, so while one of
    // them has the focus no row is made current.
    function headerHoldsFocus() {
        for (let item = page.Window.activeFocusItem; item; item = item.parent) {
            if (item === list.headerItem) return true
            if (item === list) return false
        }
        return false
    }

    // A reload or a new search leaves no row current, or one past the rows
    // it left; the keyboard always has one to open.
    function markFirstRow() {
        if (list.count > 0 && (list.currentIndex < 0 || list.currentIndex >= list.count)) list.currentIndex = 0
    }
    // The list takes the focus for its new current row after a reset; the
    // switch that asked for the reset keeps it.
    property Item focusAfterReset: null
    Connections {
        target: page.viewModel.chatList
        function onModelReset() {
            if (page.focusAfterReset) {
                const item = page.focusAfterReset
                const reason = item.visualFocus ? Qt.TabFocusReason : Qt.OtherFocusReason
                page.focusAfterReset = null
                Qt.callLater(() => item.forceActiveFocus(reason))
                return
            }
            if (search.activeFocus || (list.activeFocus && !page.headerHoldsFocus())) Qt.callLater(page.markFirstRow)
        }
    }

    function openCurrentChat() {
        markFirstRow()
        if (list.currentItem) page.chatChosen(list.currentItem.chat)
    }

    Shortcut {
        sequences: [StandardKey.Find]
        enabled: page.StackView.status === StackView.Active && !page.viewModel.yourProfile.showingYourProfile
                 && !lifePreview.active
        onActivated: {
            search.forceActiveFocus(Qt.ShortcutFocusReason)
            search.selectAll()
        }
    }

    Shortcut {
        sequence: "Ctrl+Y"
        enabled: page.StackView.status === StackView.Active && !page.viewModel.yourProfile.showingYourProfile
                 && !lifePreview.active
        onActivated: page.yearChosen()
    }

    // Back from a chat, the keyboard carries on where it was.
    property Item focusBeforeLeaving: null
    StackView.onDeactivating: focusBeforeLeaving = Window.activeFocusItem
    StackView.onActivated: {
        revealHeader()
        if (focusBeforeLeaving) focusBeforeLeaving.forceActiveFocus()
    }

    function revealHeader() {
        if (list.headerItem && list.contentY < list.originY + list.headerItem.height) list.positionViewAtBeginning()
    }

    // "When the list is shown"; deferred so a face change never happens mid-creation.
    Component.onCompleted: Qt.callLater(viewModel.recheckAndReload)
}
