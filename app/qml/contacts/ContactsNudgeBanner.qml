import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vibeloom

// Asks for contacts access so that handles become names.
Item {
    id: banner
    required property ContactsAccess contacts
    signal openContactsSettings()
    signal requestContacts()
    signal notNow()

    implicitHeight: row.implicitHeight + 32
    Layout.fillWidth: true

    ContinuousRectangle {
        anchors.fill: parent
        color: Qt.rgba(Theme.blue.r, Theme.blue.g, Theme.blue.b, 0.07)
        borderColor: Qt.rgba(Theme.blue.r, Theme.blue.g, Theme.blue.b, 0.45)
        borderWidth: 1
        radius: Theme.cardRadius
    }
    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 14
        SymbolIcon {
            name: "id-card"
            color: Theme.blue
            size: 30
            Layout.alignment: Qt.AlignTop
        }
        ColumnLayout {
            spacing: 4
            Layout.fillWidth: true
            Label {
                text: "Show real names in this chat"
                font.pointSize: Theme.headline
                font.bold: true
                textFormat: Text.PlainText
            }
            SecondaryLabel {
                text: "Enable Contacts to replace phone numbers with names."
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            RowLayout {
                spacing: 8
                Layout.topMargin: 6
                ProminentButton {
                    objectName: "nudgePrimaryButton"
                    text: banner.contacts.bannerButtonLabel
                    onClicked: {
                        const status = banner.contacts.status
                        if (status === ContactsAccess.NotDetermined)
                            banner.requestContacts()
                        else if (status !== ContactsAccess.Authorized)
                            banner.openContactsSettings()
                    }
                }
                PlainButton {
                    objectName: "nudgeNotNowButton"
                    text: "Not now"
                    onClicked: banner.notNow()
                }
            }
        }
    }
}
