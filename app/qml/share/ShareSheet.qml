pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

// The story pack sheet: waits for the chat's statistics, builds the eight
// pages once, previews them, and saves or shares the files. Created open;
// each opening is a fresh instance with its own timer and pack folder.
Dialog {
    id: sheet
    property sharePackPayload payload
    // Pages planned already (the year pack), drawn instead of the payload's.
    property storyPlan plannedPages
    readonly property alias sheetModel: sheetState

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    padding: 16
    title: "Share"
    header: null
    // 780 × 620 or more when the window has room; inside a smaller window the
    // sheet takes what there is, so the window never has to grow for it.
    readonly property real roomWidth: parent ? parent.width : 780
    readonly property real roomHeight: parent ? parent.height : 620
    width: Math.max(Math.min(920, roomWidth - 48), Math.min(780, roomWidth - 16))
    height: Math.max(Math.min(1000, roomHeight - 48), Math.min(620, roomHeight - 16))

    ShareSheetModel {
        id: sheetState
        payload: sheet.payload
        plannedPages: sheet.plannedPages
    }

    Component.onCompleted: open()
    onOpened: sheetState.appear()

    SheetKeys {
        sheet: sheet
        covered: folderChooser.opened
    }

    // The preview pages like the Prev and Next buttons.
    Shortcut {
        sequence: "Left"
        enabled: sheet.opened && sheetState.showsPages && !shareMenu.visible
        onActivated: sheetState.showPreviousPage()
    }
    Shortcut {
        sequence: "Right"
        enabled: sheet.opened && sheetState.showsPages && !shareMenu.visible
        onActivated: sheetState.showNextPage()
    }

    background: Rectangle {
        color: Theme.palette.window
        radius: 12
        border.color: Theme.hairline
        border.width: 1
    }

    component SheetButton: PlainButton {
        id: control
        property string iconName
        property string tooltip
        ToolTip.visible: tooltip.length > 0 && (hovered || visualFocus)
        ToolTip.text: tooltip
        ToolTip.delay: 500
        leftPadding: 12
        rightPadding: 12
        contentItem: RowLayout {
            spacing: 6
            SymbolIcon {
                visible: control.iconName.length > 0
                name: control.iconName
                color: control.enabled ? Theme.text : Theme.faint
                size: 16
            }
            Label {
                text: control.text
                color: control.enabled ? Theme.text : Theme.faint
                textFormat: Text.PlainText
            }
        }
    }

    contentItem: ColumnLayout {
        // Qt 6.4 leaves the popup itself out of the accessibility tree: the content is the dialog.
        Accessible.role: Accessible.Dialog
        Accessible.name: sheet.title
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            HeadingLabel {
                text: "Share"
                font.pointSize: Theme.headline
                font.bold: true
            }
            Item { Layout.fillWidth: true }
            CloseIconButton {
                objectName: "shareSheetCloseIcon"
                onClicked: sheet.close()
            }
        }

        Rectangle {
            objectName: "previewBox"
            Layout.fillWidth: true
            Layout.fillHeight: true
            // 520 and more once the window has room; never pushing the buttons out.
            Layout.minimumHeight: 160
            Layout.preferredHeight: 520
            radius: Theme.cardRadius
            color: Theme.card
            border.color: Theme.hairline
            border.width: 1

            FocusRing {
                visible: pages.visualFocus
                inset: 0
                radius: Theme.cardRadius
            }

            ColumnLayout {
                visible: !sheetState.showsPages
                anchors.centerIn: parent
                width: parent.width - 32
                spacing: 10
                BusyIndicator {
                    objectName: "previewSpinner"
                    visible: sheetState.showsSpinner
                    running: sheetState.showsSpinner
                    implicitWidth: 32
                    implicitHeight: 32
                    Layout.alignment: Qt.AlignHCenter
                }
                SecondaryLabel {
                    objectName: "previewPlaceholder"
                    text: sheetState.previewPlaceholderText
                    font.pointSize: Theme.caption
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }

            ColumnLayout {
                visible: sheetState.showsPages
                anchors.fill: parent
                spacing: 0

                SwipeView {
                    id: pages
                    objectName: "pageViewer"
                    clip: true
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    currentIndex: sheetState.selectedPage
                    onCurrentIndexChanged: sheetState.selectedPage = currentIndex
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Graphic
                    Accessible.name: sheetState.pageDescription
                    Accessible.description: "Left and Right change the page"
                    Repeater {
                        model: sheetState.showsPages ? sheetState.previewCount : 0
                        delegate: Item {
                            id: pageSlot
                            required property int index
                            StoryPreviewImage {
                                anchors.fill: parent
                                anchors.margins: 12
                                sheet: sheetState
                                page: pageSlot.index
                            }
                        }
                    }
                }

                RowLayout {
                    spacing: 12
                    Layout.leftMargin: 8
                    Layout.rightMargin: 8
                    Layout.bottomMargin: 4
                    SheetButton {
                        objectName: "prevButton"
                        text: "Prev"
                        iconName: "chevron-left"
                        tooltip: "Previous page (Left)"
                        flat: true
                        enabled: sheetState.selectedPage >= 1
                        onClicked: sheetState.showPreviousPage()
                    }
                    SecondaryLabel {
                        objectName: "pageText"
                        text: sheetState.pageText
                        font.pointSize: Theme.caption
                    }
                    SheetButton {
                        objectName: "nextButton"
                        text: "Next"
                        iconName: "chevron-right"
                        tooltip: "Next page (Right)"
                        flat: true
                        enabled: sheetState.selectedPage < sheetState.previewCount - 1
                        onClicked: sheetState.showNextPage()
                    }
                    Item { Layout.fillWidth: true }
                }
            }
        }

        RowLayout {
            spacing: 10
            Layout.fillWidth: true
            SheetButton {
                id: shareButton
                objectName: "shareButton"
                text: sheetState.shareButtonText
                iconName: "share"
                enabled: sheetState.canShare
                onClicked: shareMenu.open()
            }
            SheetButton {
                objectName: "saveButton"
                text: "Save PNGs…"
                iconName: "folder"
                enabled: sheetState.canShare
                onClicked: folderChooser.openAt(folderChooser.lastFolder.toString().length > 0
                                                ? folderChooser.lastFolder : sheetState.defaultSaveFolder)
            }
            Item { Layout.fillWidth: true }
            BusyIndicator {
                objectName: "exportSpinner"
                visible: sheetState.isExporting
                running: sheetState.isExporting
                implicitWidth: 20
                implicitHeight: 20
                padding: 0
            }
            SheetButton {
                objectName: "closeButton"
                text: "Close"
                tooltip: "Close (Esc)"
                onClicked: sheet.close()
            }
        }

        ColumnLayout {
            spacing: 3
            Layout.fillWidth: true
            // Room for the status and progress lines at all times, so the
            // preview box keeps its size while a build comes and goes.
            Layout.minimumHeight: 2 * statusText.implicitHeight + spacing
            SecondaryLabel {
                id: statusText
                objectName: "statusText"
                text: sheetState.statusText
                font.pointSize: Theme.caption
                elide: Text.ElideMiddle
                Layout.fillWidth: true
            }
            SecondaryLabel {
                objectName: "progressText"
                // A finished build says "Ready." in both lines; once is enough.
                visible: sheetState.hasProgressText && sheetState.progressText !== sheetState.statusText
                text: sheetState.progressText
                font.pointSize: Theme.caption
            }
            Label {
                objectName: "lastError"
                visible: sheetState.hasLastError
                text: sheetState.lastError
                color: Theme.red
                font.pointSize: Theme.caption
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                Layout.fillWidth: true
            }
            SecondaryLabel {
                objectName: "lastErrorDetail"
                visible: sheetState.hasLastError && sheetState.lastErrorDetail !== ""
                text: sheetState.lastErrorDetail
                font.pointSize: Theme.caption
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }

    // The Linux stand-in for the system share picker.
    Menu {
        id: shareMenu
        // Above the button, where the Mac's share picker opens too.
        parent: shareButton
        y: -height - 4
        MenuItem {
            text: "Open Folder"
            icon.source: "image://icons/folder-open/000000"
            icon.color: Theme.text
            onTriggered: sheetState.openPackFolder()
        }
        MenuItem {
            text: "Copy File Paths"
            icon.source: "image://icons/copy/000000"
            icon.color: Theme.text
            onTriggered: sheetState.copyFilePaths()
        }
        MenuItem {
            id: emailItem
            text: "Attach to E-mail…"
            icon.source: "image://icons/mail/000000"
            icon.color: Theme.text
            onTriggered: sheetState.attachToEmail()
        }
        Component.onCompleted: if (!sheetState.canAttachToEmail) removeItem(emailItem)
    }

    // Qt's own chooser cannot take the folder it is in nor make one.
    FolderChooserSheet {
        id: folderChooser
        objectName: "saveFolderChooser"
        property url lastFolder
        title: "Choose a folder to save the story pack PNGs."
        acceptText: "Save Here"
        onFolderChosen: folder => {
            lastFolder = folder
            const clashes = sheetState.namesAlreadyIn(folder)
            if (clashes.length > 0)
                replaceQuestion.ask(folder, clashes)
            else
                sheetState.saveTo(folder)
        }
    }

    // Pages of an earlier save (or other files of the same names) are never
    // overwritten without a yes.
    Dialog {
        id: replaceQuestion
        objectName: "replaceQuestion"
        property url folder
        property var names: []
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: Math.min(460, parent ? parent.width - 40 : 460)
        padding: 24
        closePolicy: Popup.CloseOnEscape
        title: names.length === 1 ? "Replace 1 file?" : "Replace " + names.length + " files?"
        function ask(chosen, clashes) {
            folder = chosen
            names = clashes
            open()
        }
        header: Label {
            text: replaceQuestion.title
            font.pointSize: Theme.headline
            font.bold: true
            padding: 24
            bottomPadding: 0
        }
        contentItem: SecondaryLabel {
            objectName: "replaceQuestionText"
            text: (replaceQuestion.names.length === 1
                   ? "“" + replaceQuestion.names[0] + "” is already in this folder."
                   : "Files with the names of these pages, such as “" + replaceQuestion.names[0] + "”, are already in this folder.")
                  + " Saving replaces them."
            wrapMode: Text.Wrap
        }
        footer: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            PlainButton {
                objectName: "keepFilesButton"
                text: "Cancel"
                Layout.bottomMargin: 20
                onClicked: replaceQuestion.reject()
            }
            ProminentButton {
                objectName: "replaceFilesButton"
                text: "Replace"
                Layout.rightMargin: 20
                Layout.bottomMargin: 20
                onClicked: replaceQuestion.accept()
            }
        }
        onAccepted: sheetState.saveTo(folder)
    }
}
