import QtQuick
import Sorvane

// Holds every page alive and shows one: a change of index cross-fades the outgoing and incoming
// pages with a small slide and scale. Pages off stage are hidden (not laid out or painted, their
// animations stopped where they follow their visibility) and only the current page takes input.
Item {
    id: stack

    property int index: 0
    property int duration: 200
    // Reduced motion: switches become instant.
    property bool animationsDisabled: false
    default property alias pages: holder.data
    readonly property alias controller: ctl

    IndexedStackController {
        id: ctl
        duration: stack.duration
        animationsDisabled: stack.animationsDisabled
        onChanged: stack.apply()
    }
    onIndexChanged: ctl.index = index
    Component.onCompleted: {
        ctl.index = index;
        apply();
    }

    function pageItems() {
        const list = [];
        for (let i = 0; i < holder.children.length; ++i) list.push(holder.children[i]);
        return list;
    }

    function apply() {
        const items = pageItems();
        for (let i = 0; i < items.length; ++i) {
            const page = items[i];
            const t = ctl.transformFor(i, ctl.value, ctl.currentIndex, ctl.previousIndex, ctl.animating);
            page.visible = t.visible;
            page.opacity = t.opacity;
            page.scale = t.scale;
            page.y = t.offsetY;
            page.enabled = i === ctl.currentIndex;
            page.z = i === ctl.currentIndex ? 1 : 0;
        }
    }

    Item {
        id: holder
        anchors.fill: parent
        onChildrenChanged: {
            for (let i = 0; i < children.length; ++i) {
                const page = children[i];
                page.width = Qt.binding(function () { return holder.width; });
                page.height = Qt.binding(function () { return holder.height; });
                page.transformOrigin = Item.Center;
            }
            stack.apply();
        }
    }
}
