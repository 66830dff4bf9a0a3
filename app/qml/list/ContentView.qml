import QtQuick
import QtQuick.Controls
import Vibeloom

// The window's whole content: the access gate until the Messages database
// can be read, then the chat list with its navigation stack.
Item {
    id: root
    required property AppContext appContext
    readonly property alias viewModel: content
    signal chooseDatabase()
    signal chooseBackup()

    ContentViewModel {
        id: content
        context: root.appContext
        onDatabaseChooserRequested: root.chooseDatabase()
        onBackupChooserRequested: root.chooseBackup()
    }

    Loader {
        id: face
        objectName: "face"
        anchors.fill: parent
        sourceComponent: content.hasMessagesAccess ? listFace : gateFace
    }

    Component {
        id: gateFace
        AccessGateView {
            objectName: "accessGate"
            problem: content.databaseProblem
            onRetry: content.recheckAndReload()
            onOpenSettings: content.openFullDiskAccessSettings()
            onOpenBackup: content.openBackupChooser()
        }
    }

    Component {
        id: listFace
        StackView {
            id: stack
            objectName: "navigation"
            initialItem: ChatListPage {
                objectName: "chatListPage"
                viewModel: content
                contacts: root.appContext.contacts
                onChatChosen: chat => stack.push(detailPage, {"chat": chat})
                onYearChosen: stack.push(yearPage)
            }
        }
    }

    Component {
        id: yearPage
        YourYearView {
            objectName: "yourYearView"
            appContext: root.appContext
            demo: content.showingDemo
            onBack: StackView.view.pop()
        }
    }

    Component {
        id: detailPage
        ChatDetailView {
            objectName: "chatDetail"
            appContext: root.appContext
            onBack: StackView.view.pop()
        }
    }
}
