#pragma once

#include <QList>
#include <QQuickItem>
#include <QString>

namespace sorvane::test {

// Through the visual tree, since a repeater's or a popup's items are not QObject children of the view.
inline void collectVisibleItems(QQuickItem* item, const QString& name, QList<QQuickItem*>& out) {
    if (!item) return;
    if (item->objectName() == name && item->isVisible()) out.append(item);
    for (QQuickItem* child : item->childItems()) collectVisibleItems(child, name, out);
}

// Every visible item of that objectName under `item`, in tree order.
inline QList<QQuickItem*> visibleItems(QQuickItem* item, const QString& name) {
    QList<QQuickItem*> out;
    collectVisibleItems(item, name, out);
    return out;
}

// The first visible item of that objectName under `item`, or null.
inline QQuickItem* findVisibleItem(QQuickItem* item, const QString& name) {
    if (!item) return nullptr;
    if (item->objectName() == name && item->isVisible()) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* hit = findVisibleItem(child, name)) return hit;
    return nullptr;
}

}  // namespace sorvane::test
