import QtQuick
import QtQuick.Controls
import Vibeloom

Label {
    color: Theme.secondaryText
    textFormat: Text.PlainText
}
