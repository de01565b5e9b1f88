import QtQuick
import Sorvane

// Stands in for a popup of the main screen until it is first opened: the popup, and every type it
// uses, is built then (hidden popups built up front made the start-up wait for all of them).
// `show(...)` builds it when needed and passes the arguments on; `created` lets the owner connect to
// the popup's own signals once it exists.
QtObject {
    id: lazy

    // The popup's file name without ".qml" (found in the module like the main screen's pages).
    property string viewName
    // The item the popup belongs to (its parent, as if it were declared inside it).
    property Item host
    readonly property QtObject popup: _popup
    property QtObject _popup: null

    signal created(QtObject popup)

    property LazyComponent _type: LazyComponent { viewName: lazy.viewName }

    function ensure() {
        if (_popup) return _popup;
        _popup = _type.create(host);
        if (_popup) created(_popup);
        return _popup;
    }
    // Opens the popup through its own show(), with the arguments given.
    function show(first, second, third) {
        const target = ensure();
        if (!target) return;
        if (third !== undefined) target.show(first, second, third);
        else if (second !== undefined) target.show(first, second);
        else if (first !== undefined) target.show(first);
        else target.show();
    }
}
