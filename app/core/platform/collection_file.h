#pragma once

#include "deferred_file_writer.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <memory>

namespace sorvane {

// A large collection a store keeps in a JSON file of its own, "<roaming>/<key>.json", so that an
// unrelated setting never rewrites it. An older release kept the collection as JSON text under the
// settings key `key` (or its "tavrine_" form): that value is read once, written here and removed from
// the settings.
//
// The platform rule for store files: a file that cannot be read, does not parse or does not hold the
// expected kind of value is moved aside with a time stamp and logged, and the collection starts empty.
// Nothing is ever written over a file that was not read.
class CollectionFile {
public:
    enum class Shape { Array, Object };

    CollectionFile(QString key, QString component, Shape shape = Shape::Array);
    ~CollectionFile();

    QString path() const { return m_path; }
    // The stored collection (an empty one when there is none or it was set aside).
    QJsonValue load();
    // True once load() found nothing in the way of writing.
    bool isWritable() const { return m_loaded && !m_blocked; }

    // Writes the document `produce` makes, a moment later and on a worker thread (the latest call wins).
    void save(std::function<QJsonDocument()> produce);
    // Writes a pending save now.
    bool flush();
    DeferredFileWriter& writer() { return *m_writer; }

private:
    bool holdsShape(const QJsonDocument& document) const;
    QJsonValue empty() const;
    QJsonValue migrateFromSettings();

    QString m_key;
    QString m_component;
    Shape m_shape;
    QString m_path;
    std::unique_ptr<DeferredFileWriter> m_writer;
    bool m_loaded = false;
    bool m_blocked = false;
};

}  // namespace sorvane
