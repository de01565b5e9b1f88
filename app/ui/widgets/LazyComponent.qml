import QtQuick
import Sorvane

// A view's type loaded at its first use rather than with the file that names it (named in a
// Component or declared, it and every type it uses load with that file, before the first frame).
QtObject {
    // The view's file name without ".qml" (found in the module like the main screen's pages).
    property string viewName
    property Component _component: null

    // The view's type, loaded at the first call; null when it does not load.
    function load() {
        if (!_component) {
            const component = Qt.createComponent(ShellMetrics.viewUrl(viewName), Component.PreferSynchronous);
            if (component.status !== Component.Ready) {
                console.warn("[LazyComponent]", viewName, component.errorString());
                return null;
            }
            _component = component;
        }
        return _component;
    }

    // The view made under `parent` with `properties`, or null when its type does not load.
    function create(parent, properties) {
        const component = load();
        return component ? component.createObject(parent, properties || {}) : null;
    }
}
