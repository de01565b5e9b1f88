/*
 * Holds the settings as one JSON object in memory, filled from the file in the constructor; the
 * getters read only that object. A change goes into the object first, then a snapshot is handed to
 * the deferred writer, then changed() is emitted, so a slot that reads the key back sees the new
 * value. While m_blocked is set, the object and the signal work as usual but nothing reaches the
 * writer.
 */
#include "settings_store.h"

#include "app_paths.h"
#include "deferred_file_writer.h"
#include "json_file.h"
#include "service_instance.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <memory>

namespace sorvane {
namespace {

const QString kComponent = QStringLiteral("[SettingsStore]");

}  // namespace

// The writer is built from m_path and not from filePath, which has been moved from by then; this
// relies on m_path being declared before m_writer.
SettingsStore::SettingsStore(QString filePath, QObject* parent)
    : QObject(parent), m_path(std::move(filePath)),
      m_writer(std::make_unique<DeferredFileWriter>(m_path, kComponent)) {
    JsonReadResult read = readJsonFile(m_path, kComponent);
    // Decides both the starting values and whether writing is allowed. Only a JSON object fills
    // m_values; a file of another shape, or an unreadable one, blocks writing unless it was moved
    // aside. Any other failed read leaves the store empty and unblocked, so the next change is
    // written.
    if (read.ok() && read.document.isObject()) {
        m_values = read.document.object();
    } else if (read.ok()) {
        const QString aside = moveAside(m_path);
        qWarning().noquote() << kComponent << "Settings file is not an object; moved aside to" << aside;
        m_blocked = aside.isEmpty();
    } else if (read.status == JsonReadResult::Status::Unreadable) {
        m_blocked = read.movedAsidePath.isEmpty();
    }
    if (m_blocked)
        qWarning().noquote() << kComponent << "The unread settings file stays in place; changes are kept in memory only";
}

// The writer writes what is still pending when it goes (a restart in tests, the end of the process).
SettingsStore::~SettingsStore() = default;

SettingsStore& SettingsStore::instance() {
    return ServiceInstance<SettingsStore>::get(
        [] { return new SettingsStore(AppPaths::roamingAppData() + QStringLiteral("/settings.json")); });
}

void SettingsStore::resetInstance() { ServiceInstance<SettingsStore>::reset(); }

bool SettingsStore::contains(const QString& key) const { return m_values.contains(key); }

QStringList SettingsStore::keys() const { return m_values.keys(); }

std::optional<bool> SettingsStore::getBool(const QString& key) const {
    const QJsonValue v = m_values.value(key);
    if (!v.isBool()) return std::nullopt;
    return v.toBool();
}

std::optional<qint64> SettingsStore::getInt(const QString& key) const {
    const QJsonValue v = m_values.value(key);
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    // A fraction counts as another type instead of being cut off: 3.0 reads as 3, 3.5 as missing.
    if (std::trunc(d) != d) return std::nullopt;
    return static_cast<qint64>(d);
}

std::optional<double> SettingsStore::getDouble(const QString& key) const {
    const QJsonValue v = m_values.value(key);
    if (!v.isDouble()) return std::nullopt;
    return v.toDouble();
}

std::optional<QString> SettingsStore::getString(const QString& key) const {
    const QJsonValue v = m_values.value(key);
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

std::optional<QStringList> SettingsStore::getStringList(const QString& key) const {
    const QJsonValue v = m_values.value(key);
    if (!v.isArray()) return std::nullopt;
    QStringList list;
    for (const QJsonValue& item : v.toArray()) {
        // One item of another type rejects the whole list: ["a", 1] gives nullopt, not ["a"]. An
        // empty array is still a present, empty list.
        if (!item.isString()) return std::nullopt;
        list.append(item.toString());
    }
    return list;
}

bool SettingsStore::setBool(const QString& key, bool value) { return store(key, value); }
// Stored as a double, the form getInt() reads back; whole numbers up to 2^53 in magnitude keep
// their exact value.
bool SettingsStore::setInt(const QString& key, qint64 value) { return store(key, static_cast<double>(value)); }
bool SettingsStore::setDouble(const QString& key, double value) { return store(key, value); }
bool SettingsStore::setString(const QString& key, const QString& value) { return store(key, value); }
bool SettingsStore::setStringList(const QString& key, const QStringList& value) {
    return store(key, QJsonArray::fromStringList(value));
}

bool SettingsStore::remove(const QString& key) {
    // Removing a missing key succeeds without a write or a signal.
    if (!m_values.contains(key)) return true;
    m_values.remove(key);
    scheduleWrite();
    Q_EMIT changed(key);
    return !m_blocked;
}

bool SettingsStore::clear() {
    m_values = {};
    scheduleWrite();
    // The empty key stands for all of them, so a listener that compares key names must treat it as
    // a change of its own key too.
    Q_EMIT changed(QString());
    return !m_blocked;
}

QString SettingsStore::legacyKey(const QString& key) {
    static const QString prefix = QStringLiteral("sorvane_");
    if (!key.startsWith(prefix)) return {};
    return QStringLiteral("tavrine_") + key.mid(prefix.size());
}

QString SettingsStore::keyWithLegacyFallback(const QString& key) const {
    if (m_values.contains(key)) return key;
    const QString legacy = legacyKey(key);
    if (!legacy.isEmpty() && m_values.contains(legacy)) return legacy;
    return key;
}

void SettingsStore::scheduleWrite() {
    if (m_blocked) return;
    // A copy of the object is one reference; the text is made on the writer's thread.
    m_writer->schedule([values = m_values] { return QJsonDocument(values).toJson(QJsonDocument::Indented); });
}

bool SettingsStore::flush() {
    if (m_blocked) return false;
    // Hands over the current values even when nothing is pending, so the file is written from
    // memory on each call.
    scheduleWrite();
    return m_writer->flush();
}

void SettingsStore::setWriteDelayMs(int ms) { m_writer->setDelayMs(ms); }

bool SettingsStore::store(const QString& key, const QJsonValue& value) {
    // An unchanged value costs no write and no signal, which also ends loops where a slot sets the
    // same value again. A missing key yields an undefined value, which differs from anything the
    // setters pass, so a first store goes through.
    if (m_values.value(key) == value) return true;
    m_values.insert(key, value);
    scheduleWrite();
    Q_EMIT changed(key);
    return !m_blocked;
}

}  // namespace sorvane
