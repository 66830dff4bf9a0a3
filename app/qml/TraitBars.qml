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
    Behavior on implicitHeight {
        NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
    }

    ColumnLayout {
        id: column
        x: 4
        width: bars.width - 8
        spacing: 5
        TraitBar { label: "Warmth"; value: bars.traits ? bars.traits.warmth : 0; color: Theme.orange }
        TraitBar { label: "Expressiveness"; value: bars.traits ? bars.traits.expressiveness : 0; color: Theme.pink }
        TraitBar { label: "Verbosity"; value: bars.traits ? bars.traits.verbosity : 0; color: Theme.blue }
        TraitBar { label: "Curiosity"; value: bars.traits ? bars.traits.curiosity : 0; color: Theme.purple }
        TraitBar { label: "Enthusiasm"; value: bars.traits ? bars.traits.enthusiasm : 0; color: Theme.yellow }
    }
}
