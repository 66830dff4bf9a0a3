import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

// Everything computed about one chat, filled in as the results arrive.
Page {
    id: page
    required property AppContext appContext
    required property chatThread chat
    readonly property alias viewModel: detail
    signal back()

    ChatDetailViewModel {
        id: detail
        context: page.appContext
        chat: page.chat
    }

    // Every appearance starts a fresh load, as the screen starts to show (not
    // after the push animation, which would show stale empty states first).
    StackView.onActivating: detail.loadDetail()
    // The keyboard starts on this screen once it is pushed.
    StackView.onActivated: forceActiveFocus()

    // Back to the chats, as in a browser; never while a sheet is open (Escape
    // closes the sheet first) and Backspace only outside a text being edited.
    readonly property bool canGoBack: (StackView.status === StackView.Active || StackView.status === StackView.Activating)
                                      && !detail.showingShare
                                      && !profilesPreview.active
                                      && !profilesConsent.active
    Shortcut {
        // Not StandardKey.Back: on Linux it holds Backspace too, which would
        // make the two shortcuts ambiguous.
        sequences: ["Escape", "Alt+Left"]
        enabled: page.canGoBack
        onActivated: page.back()
    }
    Shortcut {
        sequence: "Backspace"
        enabled: page.canGoBack && !page.editingText(page.Window.activeFocusItem)
        onActivated: page.back()
    }
    function editingText(item) {
        return item !== null && item.cursorPosition !== undefined && item.readOnly === false
    }

    background: Rectangle { color: Theme.palette.window }

    // Keys no control takes scroll the page, as in a browser.
    Keys.onPressed: event => event.accepted = scroller.handleKey(event)
    ScrollKeeper {
        id: scroller
        flickable: flick
    }

    // The story pack sheet, a fresh one each time it opens.
    Loader {
        objectName: "shareSheetLoader"
        active: detail.showingShare
        sourceComponent: ShareSheet {
            objectName: "shareSheet"
            payload: detail.sharePackPayload
            onClosed: detail.showingShare = false
        }
    }

    // What the profiles would send, opened from the personality section.
    Loader {
        id: profilesPreview
        objectName: "profilesPreviewLoader"
        active: false
        sourceComponent: SheetPopup {
            id: previewPopup
            title: "What will be sent"
            idealWidth: 760
            onClosed: profilesPreview.active = false
            RequestPreviewSheet {
                anchors.fill: parent
                appContext: page.appContext
                feature: "profiles"
                chatId: page.chat.id
                onCloseRequested: previewPopup.close()
            }
        }
    }

    // The yes the profiles wait for before their first request.
    Loader {
        id: profilesConsent
        objectName: "profilesConsentLoader"
        active: false
        sourceComponent: SheetPopup {
            id: consentPopup
            objectName: "profilesConsentSheet"
            minimumHeight: 420
            idealHeight: 480
            onClosed: profilesConsent.active = false
            Flickable {
                id: consentScroll
                anchors.fill: parent
                anchors.margins: 16
                contentHeight: consentContent.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                ModelConsentSheet {
                    id: consentContent
                    width: consentScroll.width
                    feature: "profiles"
                    gatewayHost: page.appContext.modelConsent.gatewayHost
                    onAllowed: {
                        page.appContext.modelConsent.profilesAllowed = true
                        consentPopup.close()
                    }
                    onDeclined: consentPopup.close()
                    onPreviewRequested: profilesPreview.active = true
                }
            }
        }
    }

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
            anchors.leftMargin: 8
            anchors.rightMargin: 12
            spacing: 6
            ToolbarButton {
                objectName: "back"
                iconName: "chevron-left"
                text: "Chats"
                accessibleName: "Back to Chats"
                tooltip: "Back to Chats (Esc, Alt+Left, Backspace)"
                onClicked: page.back()
            }
            Label {
                text: "Vibeloom"
                font.pointSize: Theme.title3
                font.bold: true
                Layout.leftMargin: 8
            }
            Item { Layout.fillWidth: true }
            ToolbarButton {
                objectName: "toolbarShare"
                iconName: "share"
                tooltip: "Share"
                buttonEnabled: !detail.loadingSummary
                onClicked: detail.showingShare = true
            }
            ToolbarButton {
                objectName: "contacts"
                iconName: "id-card"
                accessibleName: detail.contactsBanner.contactsButtonTooltip
                tooltip: detail.contactsBanner.contactsButtonTooltip
                buttonEnabled: detail.contactsBanner.contactsButtonEnabled
                onClicked: detail.contactsBanner.handleContactsButton()
            }
        }
    }

    Flickable {
        id: flick
        objectName: "detailFlick"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 2 * Theme.pagePadding
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        SteadyWheel { flickable: flick }

        ColumnLayout {
            id: column
            // Centred in a wide window rather than leaving the right half empty.
            x: Math.max(Theme.pagePadding, (flick.width - width) / 2)
            y: Theme.pagePadding
            width: Math.min(flick.width - 2 * Theme.pagePadding, Theme.contentMaxWidth)
            spacing: 18

            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                HeadingLabel {
                    objectName: "chatTitle"
                    text: detail.chat.displayTitle
                    horizontalAlignment: Text.AlignLeft
                    font.pointSize: Theme.title
                    font.bold: true
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                }
                SecondaryLabel {
                    objectName: "chatRowId"
                    text: "Chat ROWID: " + detail.chatIdText
                }
                PlainButton {
                    id: periodButton
                    objectName: "periodPicker"
                    visible: detail.periodChoices.length > 1
                    Layout.topMargin: 8
                    text: detail.periodChoices[detail.periodIndex] ?? ""
                    Accessible.name: "Period: " + text
                    contentItem: RowLayout {
                        spacing: 6
                        SymbolIcon {
                            name: "calendar"
                            color: Theme.secondaryText
                            size: 14
                        }
                        Label {
                            text: periodButton.text
                            color: Theme.text
                            textFormat: Text.PlainText
                        }
                        SymbolIcon {
                            name: "chevron-up"
                            rotation: 180
                            color: Theme.secondaryText
                            size: 12
                        }
                    }
                    onClicked: periodMenu.open()

                    // Below its button, scrolling when the years do not fit there,
                    // rather than pushed up over the button.
                    Menu {
                        id: periodMenu
                        objectName: "periodMenu"
                        property real roomBelow: 0
                        y: periodButton.height + 4
                        height: Math.min(implicitHeight, Math.max(160, roomBelow))
                        onAboutToShow: {
                            const bottom = periodButton.mapToItem(null, 0, periodButton.height + 4).y
                            roomBelow = (periodButton.Window.height || 0) - bottom - 8
                        }
                    }
                    // One of many: radio marks, not check boxes.
                    Instantiator {
                        model: detail.periodChoices
                        delegate: MenuItem {
                            id: choice
                            required property int index
                            required property string modelData
                            objectName: "periodChoice" + index
                            text: modelData
                            checkable: true
                            checked: index === detail.periodIndex
                            indicator: Rectangle {
                                x: 10
                                y: (choice.height - height) / 2
                                width: 14
                                height: 14
                                radius: 7
                                color: "transparent"
                                border.color: choice.checked ? Theme.blue : Theme.secondaryText
                                border.width: 1.5
                                Rectangle {
                                    visible: choice.checked
                                    anchors.centerIn: parent
                                    width: 6
                                    height: 6
                                    radius: 3
                                    color: Theme.blue
                                }
                            }
                            leftPadding: 30
                            onTriggered: {
                                detail.periodIndex = index
                                // A click toggles the mark itself; the chosen period decides it.
                                checked = Qt.binding(() => choice.index === detail.periodIndex)
                            }
                        }
                        onObjectAdded: (index, item) => periodMenu.insertItem(index, item)
                        onObjectRemoved: (index, item) => periodMenu.removeItem(item)
                    }
                }
                Label {
                    objectName: "yearsError"
                    visible: detail.yearsError !== ""
                    text: "Couldn’t read the chat’s years: " + detail.yearsError
                    color: Theme.red
                    font.pointSize: Theme.caption
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                }
            }

            ContactsNudgeBanner {
                objectName: "contactsNudgeBanner"
                visible: detail.contactsBanner.showContactsNudge
                contacts: page.appContext.contacts
                onOpenContactsSettings: detail.contactsBanner.openContactsPrivacySettings()
                onRequestContacts: detail.contactsBanner.requestContactsAccess()
                onNotNow: detail.contactsBanner.snoozeContactsNudge()
            }

            RowLayout {
                visible: detail.loadingSummary
                spacing: 10
                BusyIndicator {
                    objectName: "summarySpinner"
                    running: detail.loadingSummary
                    implicitWidth: 22
                    implicitHeight: 22
                    padding: 0
                }
                SecondaryLabel { text: "Loading summary…" }
            }

            Label {
                objectName: "detailError"
                visible: detail.hasError
                text: "Error: " + ErrorText.summary(detail.error)
                color: Theme.red
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                Layout.fillWidth: true
            }
            SecondaryLabel {
                objectName: "detailErrorDetail"
                visible: detail.hasError && text !== ""
                text: ErrorText.detail(detail.error)
                font.pointSize: Theme.caption
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            // A database another program holds may read in a moment.
            PlainButton {
                objectName: "retryDetail"
                visible: detail.hasError && detail.errorBusy
                text: "Retry"
                onClicked: detail.loadDetail()
            }

            RowLayout {
                spacing: Theme.spacing
                Layout.fillWidth: true
                StatCard {
                    objectName: "totalMessagesCard"
                    title: "Total messages"
                    value: detail.totalMessagesText
                    isLoading: detail.loadingSummary
                    Layout.fillWidth: true
                }
                ShareSquareButton {
                    objectName: "squareShare"
                    buttonEnabled: !detail.loadingSummary
                    Layout.fillHeight: true
                    Layout.preferredWidth: height
                    onClicked: detail.showingShare = true
                }
                StatCard {
                    objectName: "totalReactionsCard"
                    title: "Total reactions"
                    value: detail.totalReactionsText
                    isLoading: detail.loadingSummary
                    Layout.fillWidth: true
                }
            }

            SectionBox {
                title: "Message dynamics"
                SecondaryLabel {
                    objectName: "messageShareLoading"
                    visible: detail.loadingSummary && detail.messageShare.count === 0
                    text: "Loading…"
                }
                SecondaryLabel {
                    visible: !detail.loadingSummary && detail.messageShare.count === 0
                    text: "No data yet."
                }
                HeadingLabel {
                    visible: detail.messageShare.count > 0
                    text: "Main character (share of messages)"
                    font.pointSize: Theme.headline
                    font.bold: true
                }
                Repeater {
                    model: detail.messageShare
                    delegate: ColumnLayout {
                        id: shareRow
                        required property string name
                        required property string shareText
                        required property string messagesText
                        spacing: 1
                        Layout.fillWidth: true
                        Accessible.role: Accessible.ListItem
                        Accessible.name: shareRow.name + ", " + shareRow.shareText + ", " + shareRow.messagesText
                        RowLayout {
                            Layout.fillWidth: true
                            Label {
                                text: shareRow.name
                                horizontalAlignment: Text.AlignLeft
                                font.pointSize: Theme.subheadline
                                elide: Text.ElideMiddle
                                maximumLineCount: 1
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                            }
                            SecondaryLabel {
                                text: shareRow.shareText
                                horizontalAlignment: Text.AlignRight
                            }
                        }
                        SecondaryLabel {
                            text: shareRow.messagesText
                            font.pointSize: Theme.caption
                        }
                    }
                }
            }

            ActivitySection {
                objectName: "activitySection"
                activity: detail.activity.activity
                isLoading: detail.activity.loading
                hasError: detail.activity.hasError
                error: detail.activity.error
            }

            SectionBox {
                title: "Advanced (adjusted for message volume)"
                PremiumLoadingCard {
                    objectName: "premiumLoadingCard"
                    visible: detail.loadingPremium
                }
                Repeater {
                    model: detail.loadingPremium ? [] : detail.premiumStats
                    delegate: PremiumStatRowView {
                        id: verdict
                        required property string title
                        required property string subtitle
                        stat: ({ title: verdict.title, subtitle: verdict.subtitle })
                    }
                }
                SecondaryLabel {
                    visible: !detail.loadingPremium && detail.premiumStats.count === 0 && detail.advancedError === ""
                    text: "Not enough data yet."
                }
                Label {
                    objectName: "advancedError"
                    visible: !detail.loadingPremium && detail.advancedError !== ""
                    text: "Error: " + ErrorText.summary(detail.advancedError)
                    color: Theme.red
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                }
                SecondaryLabel {
                    visible: !detail.loadingPremium && text !== ""
                    text: ErrorText.detail(detail.advancedError)
                    font.pointSize: Theme.caption
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }

            PersonalityProfilesSection {
                objectName: "personalitySection"
                profiles: detail.personality.personalityProfiles
                isLoading: detail.personality.loadingPersonality
                hasError: detail.personality.hasPersonalityError
                error: detail.personality.personalityError
                awaitingConsent: detail.personality.awaitingConsent
                onStartRequested: profilesConsent.active = true
                periodChosen: detail.periodIndex > 0
                onPreviewRequested: profilesPreview.active = true
            }

            RowLayout {
                spacing: 10
                LoadingPill {
                    objectName: "givenPill"
                    title: "Given"
                    isLoading: detail.loadingGiven
                }
                LoadingPill {
                    objectName: "receivedPill"
                    title: "Received"
                    isLoading: detail.loadingReceived
                }
            }

            Repeater {
                model: detail.kindSections
                delegate: SectionBox {
                    id: kindSection
                    required property string emoji
                    required property string label
                    required property var given
                    required property var received
                    RowLayout {
                        spacing: 10
                        Label {
                            text: kindSection.emoji
                            font.pointSize: Theme.title2
                        }
                        HeadingLabel {
                            text: kindSection.label
                            font.pointSize: Theme.headline
                            font.bold: true
                        }
                    }
                    RatioList {
                        title: kindSection.emoji + " Given per message"
                        rows: kindSection.given
                        error: detail.givenError
                        isLoading: detail.loadingGiven
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: Theme.text
                        opacity: 0.35 * 0.3
                    }
                    RatioList {
                        title: kindSection.emoji + " Received per message"
                        rows: kindSection.received
                        error: detail.receivedError
                        isLoading: detail.loadingReceived
                    }
                }
            }
        }
    }
}
