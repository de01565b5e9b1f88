import QtQml

// One tab of SorvaneSlidingTabs. Plain objects with the same fields ({label, count, icon}) serve too.
QtObject {
    property string label
    // Shown after the label in brackets; the caller formats the number. Empty: none.
    property string count
    // A small badge before the label (a Component), or none.
    property Component icon: null
}
