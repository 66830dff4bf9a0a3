import QtQuick
import QtQuick.Layouts
import Vibeloom

// The five shown traits of a profile or an analysis (lexical richness is not
// shown), sliding open and shut in 0.2 s.
Item {
    id: bars
    // Anything with warmth, expressiveness, verbosity, curiosity and enthusiasm.
    property var traits
    property bool expanded: false

    Layout.fillWidth: true
    implicitWidth: column.implicitWidth
    implicitHeight: expanded ? column.implicitHeight : 0
    visible: implicitHeight > 0
    clip: true
    // A trait the input lacks (an analysis being replaced) fills nothing.
    function trait(name) {
        return bars.traits && bars.traits[name] !== undefined ? bars.traits[name] : 0
    }

    Behavior on implicitHeight {
        NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
    }

    ColumnLayout {
        id: column
        x: 4
        width: bars.width - 8
        spacing: 5
        TraitBar { label: "Warmth"; value: bars.trait("warmth"); color: Theme.orange }
        TraitBar { label: "Expressiveness"; value: bars.trait("expressiveness"); color: Theme.pink }
        TraitBar { label: "Verbosity"; value: bars.trait("verbosity"); color: Theme.blue }
        TraitBar { label: "Curiosity"; value: bars.trait("curiosity"); color: Theme.purple }
        TraitBar { label: "Enthusiasm"; value: bars.trait("enthusiasm"); color: Theme.yellow }
    }
}
