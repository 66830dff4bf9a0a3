pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt.labs.folderlistmodel
import Vibeloom

// The app's own folder chooser: the folder being shown is the one chosen, so
// an empty folder can be chosen too, and a new folder can be made on the spot.
// Enter or a double click opens a folder of the list.
Dialog {
    id: chooser
    property string acceptText: "Choose"
    // The folder being shown, a local file URL.
    property url folder
    signal folderChosen(url folder)

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    padding: 16
    header: null

    SheetKeys { sheet: chooser }
    width: Math.min(560, (parent ? parent.width : 576) - 16)
    height: Math.min(520, (parent ? parent.height : 536) - 16)

    function openAt(start) {
        folder = start
        newFolderRow.visible = false
        problem.text = ""
        open()
        list.forceActiveFocus()
    }
    function show(target) {
        folder = target
        problem.text = ""
        list.currentIndex = -1
    }
    function makeFolder() {
        const made = FolderCreation.create(chooser.folder, newName.text)
        if (made.error) {
            problem.text = made.error
            return
        }
        newFolderRow.visible = false
        show(made.folder)
        list.forceActiveFocus()
    }
    readonly property string shownPath: {
        const text = String(chooser.folder)
        return decodeURIComponent(text.startsWith("file://") ? text.substring(7) : text)
    }

    background: Rectangle {
        color: Theme.palette.window
        radius: 12
        border.color: Theme.hairline
        border.width: 1
    }

    // A model of its own for each folder shown: Qt 6.8's model, given a new
    // folder while it still lists the one before, never shows the new list.
    property FolderListModel folders: null
    onFolderChanged: {
        const previous = folders
        folders = folderListing.createObject(chooser, {folder: chooser.folder})
        if (previous)
            previous.destroy()
    }
    Component {
        id: folderListing
        FolderListModel {
            showFiles: false
            showDirs: true
            showDotAndDotDot: false
            showHidden: false
            sortCaseSensitive: false
        }
    }

    contentItem: ColumnLayout {
        // Qt 6.4 leaves the popup itself out of the accessibility tree: the content is the dialog.
        Accessible.role: Accessible.Dialog
        Accessible.name: chooser.title
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            HeadingLabel {
                text: chooser.title
                font.pointSize: Theme.headline
                font.bold: true
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            CloseIconButton {
                objectName: "folderChooserClose"
                Layout.alignment: Qt.AlignTop
                onClicked: chooser.close()
            }
        }

        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            PlainButton {
                objectName: "folderUp"
                text: "Up"
                enabled: chooser.folders !== null && String(chooser.folders.parentFolder).length > 0
                Accessible.name: "Up to the enclosing folder"
                ToolTip.visible: hovered || visualFocus
                ToolTip.text: "The enclosing folder"
                ToolTip.delay: 500
                onClicked: chooser.show(chooser.folders.parentFolder)
            }
            Label {
                objectName: "folderPath"
                text: chooser.shownPath
                elide: Text.ElideMiddle
                textFormat: Text.PlainText
                Layout.fillWidth: true
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 80
            color: Theme.field
            border.color: Theme.hairline
            border.width: 1
            radius: 8

            ListView {
                id: list
                objectName: "folderList"
                anchors.fill: parent
                anchors.margins: 1
                clip: true
                model: chooser.folders
                activeFocusOnTab: true
                keyNavigationEnabled: true
                highlightMoveDuration: 0
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                Accessible.role: Accessible.List
                Accessible.name: "Folders in " + chooser.shownPath
                Keys.onReturnPressed: if (currentItem) chooser.show(currentItem.url)
                Keys.onEnterPressed: if (currentItem) chooser.show(currentItem.url)

                delegate: ItemDelegate {
                    id: row
                    required property int index
                    required property string fileName
                    required property url fileUrl
                    readonly property url url: fileUrl
                    width: list.width
                    focusPolicy: Qt.NoFocus
                    highlighted: ListView.isCurrentItem
                    Accessible.role: Accessible.ListItem
                    Accessible.name: row.fileName
                    contentItem: RowLayout {
                        spacing: 8
                        SymbolIcon {
                            name: "folder"
                            color: Theme.blue
                            size: 16
                        }
                        Label {
                            text: row.fileName
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                        }
                    }
                    background: Rectangle {
                        color: row.highlighted ? Qt.rgba(Theme.blue.r, Theme.blue.g, Theme.blue.b, 0.16)
                                               : (row.hovered ? Theme.hover : "transparent")
                        FocusRing {
                            visible: row.highlighted && list.activeFocus
                            inset: 2
                            radius: 4
                        }
                    }
                    onClicked: list.currentIndex = index
                    onDoubleClicked: chooser.show(row.fileUrl)
                }
            }
            SecondaryLabel {
                objectName: "noSubfolders"
                visible: chooser.folders !== null && chooser.folders.status === FolderListModel.Ready
                         && chooser.folders.count === 0
                anchors.centerIn: parent
                width: parent.width - 32
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "No folders inside. Choose this folder, or make a new one."
            }
        }

        RowLayout {
            id: newFolderRow
            visible: false
            spacing: 8
            Layout.fillWidth: true
            TextField {
                id: newName
                objectName: "newFolderName"
                placeholderText: "New folder name"
                Accessible.name: "New folder name"
                Layout.fillWidth: true
                onAccepted: chooser.makeFolder()
            }
            PlainButton {
                objectName: "createFolder"
                text: "Create"
                onClicked: chooser.makeFolder()
            }
        }

        Label {
            id: problem
            objectName: "folderProblem"
            visible: text.length > 0
            color: Theme.red
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            font.pointSize: Theme.caption
            Layout.fillWidth: true
        }

        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            PlainButton {
                objectName: "newFolderButton"
                text: "New Folder…"
                onClicked: {
                    newName.text = ""
                    newFolderRow.visible = true
                    newName.forceActiveFocus()
                }
            }
            Item { Layout.fillWidth: true }
            PlainButton {
                objectName: "cancelFolder"
                text: "Cancel"
                onClicked: chooser.close()
            }
            ProminentButton {
                objectName: "chooseFolder"
                text: chooser.acceptText
                onClicked: {
                    chooser.close()
                    chooser.folderChosen(chooser.folder)
                }
            }
        }
    }
}
