import QtQuick
import Sorvane

// The artist pages opened over the main screen's tabs, newest on top. Only the top page is shown;
// closing it shows the one under it, and a tab change closes them all.
Item {
    id: host
    objectName: "artistPages"

    property var pages: []
    readonly property int depth: pages.length
    readonly property Item current: depth > 0 ? pages[depth - 1] : null
    visible: depth > 0

    function push(name, artist, source, artistId) {
        const page = createPage({
            name: name, artist: artist === undefined ? null : artist, source: source, artistId: artistId
        });
        if (!page) return null;
        const list = pages.slice();
        if (list.length > 0) list[list.length - 1].visible = false;
        list.push(page);
        pages = list;
        page.closeRequested.connect(function () { host.close(page); });
        page.start();
        enter.target = page;
        enter.restart();
        return page;
    }
    function close(page) {
        const list = pages.slice();
        const at = list.indexOf(page);
        if (at < 0) return;
        list.splice(at, 1);
        pages = list;
        if (list.length > 0) list[list.length - 1].visible = true;
        page.destroy();
    }
    function pop() {
        if (depth > 0) close(current);
    }
    function clear() {
        const list = pages;
        pages = [];
        for (let i = 0; i < list.length; ++i) list[i].destroy();
    }

    // The page's type is loaded at the first push: no page is open with the main screen's first frame.
    property LazyComponent _pages: LazyComponent { viewName: "ArtistScreen" }
    function createPage(properties) {
        const page = _pages.create(host, Object.assign({ width: host.width, height: host.height }, properties));
        if (!page) return null;
        page.width = Qt.binding(() => host.width);
        page.height = Qt.binding(() => host.height);
        return page;
    }
    ParallelAnimation {
        id: enter
        property Item target: null
        NumberAnimation { target: enter.target; property: "opacity"; from: 0; to: 1; duration: 180; easing.type: Easing.OutCubic }
        NumberAnimation { target: enter.target; property: "x"; from: 24; to: 0; duration: 180; easing.type: Easing.OutCubic }
    }
}
