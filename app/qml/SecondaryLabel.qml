import QtQuick
import QtQuick.Controls

Label {
    color: Theme.secondaryText
    textFormat: Text.PlainText
}
