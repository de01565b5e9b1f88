import QtQuick
import Sorvane

// A view's type loaded at its first use rather than with the file that names it (named in a
// Component or declared, it and every type it uses load with that file, before the first frame).
QtObject {
    // The view's file name without ".qml" (found in the module like the main screen's pages).
    property string viewName
    // The loaded type is kept in a plain object, not a property: a binding that calls load() (a
    // layer's effect) would otherwise read and then set a property it depends on while it is being
    // evaluated, a binding loop.
    readonly property var _loaded: ({ component: null })

    // The view's type, loaded at the first call; null when it does not load.
    function load() {
        if (!_loaded.component) {
            const component = Qt.createComponent(ShellMetrics.viewUrl(viewName), Component.PreferSynchronous);
            if (component.status !== Component.Ready) {
                console.warn("[LazyComponent]", viewName, component.errorString());
                return null;
            }
            _loaded.component = component;
        }
        return _loaded.component;
    }

    // The view made under `parent` with `properties`, or null when its type does not load.
    function create(parent, properties) {
        const component = load();
        return component ? component.createObject(parent, properties || {}) : null;
    }
}
