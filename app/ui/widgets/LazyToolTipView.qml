import QtQuick
import Sorvane

// What a LazyToolTip loads at its first showing: the shell's tooltip over the LazyToolTip's owner.
Item {
    id: holder
    readonly property Item lazy: parent

    ShellToolTip {
        parent: holder.lazy ? holder.lazy.owner : null
        visible: holder.lazy ? holder.lazy.shown : false
        delay: holder.lazy ? holder.lazy.delay : 0
        text: holder.lazy ? holder.lazy.text : ""
    }
}
