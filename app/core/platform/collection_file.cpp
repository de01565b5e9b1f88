#include "collection_file.h"

#include "app_paths.h"
#include "json_file.h"
#include "settings_store.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace sorvane {

CollectionFile::CollectionFile(QString key, QString component, Shape shape)
    : m_key(std::move(key)), m_component(std::move(component)), m_shape(shape),
      m_path(AppPaths::roamingAppData() + QLatin1Char('/') + m_key + QStringLiteral(".json")),
      m_writer(std::make_unique<DeferredFileWriter>(m_path, m_component)) {}

CollectionFile::~CollectionFile() = default;

bool CollectionFile::holdsShape(const QJsonDocument& document) const {
    return m_shape == Shape::Array ? document.isArray() : document.isObject();
}

QJsonValue CollectionFile::empty() const { return m_shape == Shape::Array ? QJsonValue(QJsonArray()) : QJsonValue(QJsonObject()); }

QJsonValue CollectionFile::load() {
    m_loaded = true;
    m_blocked = false;
    const JsonReadResult read = readJsonFile(m_path, m_component);
    switch (read.status) {
    case JsonReadResult::Status::Missing:
        return migrateFromSettings();
    case JsonReadResult::Status::Ok:
        if (holdsShape(read.document))
            return m_shape == Shape::Array ? QJsonValue(read.document.array()) : QJsonValue(read.document.object());
        if (const QString aside = moveAside(m_path); !aside.isEmpty()) {
            qWarning().noquote() << m_component << "Unexpected content in" << m_path << "moved aside to" << aside;
        } else {
            m_blocked = true;
        }
        break;
    case JsonReadResult::Status::Corrupt:
    case JsonReadResult::Status::Unreadable:
        // readJsonFile has logged it and set it aside when it could.
        m_blocked = read.movedAsidePath.isEmpty();
        break;
    }
    if (m_blocked)
        qWarning().noquote() << m_component << "Cannot set aside" << m_path << "; changes are kept in memory only";
    return empty();
}

QJsonValue CollectionFile::migrateFromSettings() {
    SettingsStore& settings = SettingsStore::instance();
    const QString legacy = SettingsStore::legacyKey(m_key);
    const QString key = settings.keyWithLegacyFallback(m_key);
    if (!settings.contains(key)) return empty();

    const QString text = settings.getString(key).value_or(QString());
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    QJsonValue value = empty();
    bool written = false;
    if (!text.isEmpty() && holdsShape(document)) {
        value = m_shape == Shape::Array ? QJsonValue(document.array()) : QJsonValue(document.object());
        written = writeFileAtomically(m_path, text.toUtf8());
        if (!written) qWarning().noquote() << m_component << "Cannot write" << m_path;
    } else if (!text.isEmpty() || !settings.getString(key)) {
        // What cannot be read stays recoverable next to the new file.
        const QString aside = m_path + QStringLiteral(".corrupt-")
                              + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        const QByteArray kept = settings.getString(key) ? text.toUtf8() : QByteArray("(not a text value)");
        written = writeFileAtomically(aside, kept);
        qWarning().noquote() << m_component << "The stored value of" << key << "could not be read; kept as" << aside;
    } else {
        written = true;  // an empty text: nothing to move
    }
    if (written) {
        settings.remove(m_key);
        if (!legacy.isEmpty()) settings.remove(legacy);
        qDebug().noquote() << m_component + QStringLiteral(" Moved ") + key + QStringLiteral(" out of the settings into ")
                                  + QFileInfo(m_path).fileName();
    }
    return value;
}

void CollectionFile::save(std::function<QJsonDocument()> produce) {
    if (!m_loaded) load();
    if (m_blocked) {
        qWarning().noquote() << m_component << "Not saved: the unread file" << m_path << "is still in place";
        return;
    }
    m_writer->schedule([produce = std::move(produce)] { return produce().toJson(QJsonDocument::Compact); });
}

bool CollectionFile::flush() { return m_writer->flush(); }

}  // namespace sorvane
