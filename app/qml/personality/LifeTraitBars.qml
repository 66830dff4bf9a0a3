import QtQuick
import QtQuick.Layouts
import Vibeloom

// The analysis's trait bars behind "Show underlying signals".
ColumnLayout {
    id: bars
    property var analysis
    property alias expanded: toggle.expanded

    spacing: 8
    Layout.fillWidth: true

    SignalsToggle {
        id: toggle
        objectName: "lifeSignalsToggle"
        collapsedText: "Show underlying signals"
    }
    TraitBars {
        traits: bars.analysis
        expanded: bars.expanded
    }
}
