/*
 * Keeps a fixed table of services, creates the derived ones lazily and refreshes them when a
 * source changes. The by-name calls resolve a name to an index and hand over to the "At" methods,
 * which fill m_entries; read() then runs a stored maker on demand. Observable objects are
 * subscribed to in hold(), and their changed() signal goes through onHeldObjectNotified() to
 * sourceChanged(), which walks the dependants. Values and rules have to be in place before the
 * reads that depend on them, because setting an entry neither emits entryChanged() nor refreshes
 * dependants.
 */
#include "service_tree.h"

#include <QDebug>
#include <QMetaMethod>

namespace sorvane {
namespace {

using K = ServiceTree::Kind;

#define SORVANE_SERVICE_TREE_SOURCE(Entry) int(ServiceEntry::Entry)
// Turns one line of the entry list into a row: SoundCloudApi becomes {"SoundCloudApi",
// K::DerivedPlain, {11, 12}}, the positions of ClientIdProvider and AuthService. A source of None
// becomes -1, which matches no entry.
#define SORVANE_SERVICE_TREE_DECLARATION(Type, EntryKind, First, Second) \
    {#Type, K::EntryKind, {SORVANE_SERVICE_TREE_SOURCE(First), SORVANE_SERVICE_TREE_SOURCE(Second)}},
// kEntryCount must equal the length of the entry list: a longer list does not compile, a shorter
// one leaves trailing rows with a null type.
const std::array<ServiceTree::Declaration, ServiceTree::kEntryCount> kDeclarations{
    {SORVANE_SERVICE_TREE_ENTRIES(SORVANE_SERVICE_TREE_DECLARATION)}};
#undef SORVANE_SERVICE_TREE_DECLARATION
#undef SORVANE_SERVICE_TREE_SOURCE

ServiceTree* g_current = nullptr;

}  // namespace

const std::array<ServiceTree::Declaration, ServiceTree::kEntryCount>& ServiceTree::declarations() {
    return kDeclarations;
}

int ServiceTree::indexOf(const QString& type) {
    for (int i = 0; i < kEntryCount; ++i)
        if (type == QLatin1String(kDeclarations[i].type)) return i;
    return -1;
}

ServiceTree::ServiceTree(QObject* parent) : QObject(parent) {}

ServiceTree::~ServiceTree() {
    // Another tree may have become current in the meantime, so only this tree's own registration
    // is cleared.
    if (g_current == this) g_current = nullptr;
    // The slot reads m_entries, which is destroyed right after this body while the QObject base
    // still exists, so the connections are cut first.
    for (Entry& entry : m_entries) disconnect(entry.notifier);
}

ServiceTree* ServiceTree::current() { return g_current; }
void ServiceTree::setCurrent(ServiceTree* tree) { g_current = tree; }

int ServiceTree::checkedIndex(const QString& type, const char* where) const {
    const int index = indexOf(type);
    if (index < 0)
        qWarning().noquote() << QStringLiteral("[ServiceTree] %1: no entry named %2").arg(QLatin1String(where), type);
    return index;
}

// Reached from the typed lookups when qobject_cast fails on a non-null object; qFatal does not
// return.
void ServiceTree::wrongType(int index, const QObject* held) {
    qFatal("[ServiceTree] entry %s holds a %s", kDeclarations[index].type, held->metaObject()->className());
}

void ServiceTree::setValue(const QString& type, QObject* object) {
    const int index = checkedIndex(type, "setValue");
    Q_ASSERT_X(index >= 0, "ServiceTree::setValue", "unknown entry");
    if (index >= 0) setValueAt(index, object);
}

// A null object still counts as made, so isMade() answers true while absentEntries() lists the
// entry.
void ServiceTree::setValueAt(int index, QObject* object) {
    Q_ASSERT(kDeclarations[index].kind == Kind::ObservableValue || kDeclarations[index].kind == Kind::PlainValue);
    m_entries[index].made = true;
    hold(index, object);
}

void ServiceTree::setPlain(const QString& type, void* object, std::type_index objectType) {
    const int index = checkedIndex(type, "setPlainValue");
    if (index >= 0) setPlainAt(index, object, objectType);
}

// Stores the bare pointer without taking ownership. The type is kept beside it because void* loses
// it.
void ServiceTree::setPlainAt(int index, void* object, std::type_index objectType) {
    Q_ASSERT_X(kDeclarations[index].kind == Kind::PlainValue, "ServiceTree::setPlainValue", "no plain entry");
    Entry& entry = m_entries[index];
    entry.made = true;
    entry.plain = object;
    entry.plainType = objectType;
}

void ServiceTree::setPlainMaker(const QString& type, std::type_index objectType, PlainMaker make) {
    const int index = checkedIndex(type, "setPlainRule");
    if (index >= 0) setPlainMakerAt(index, objectType, std::move(make));
}

// The type is recorded at wiring time, before any object exists, so plainAt() can compare it once
// the maker has run.
void ServiceTree::setPlainMakerAt(int index, std::type_index objectType, PlainMaker make) {
    Q_ASSERT_X(kDeclarations[index].kind == Kind::DerivedPlain, "ServiceTree::setPlainRule", "no derived plain entry");
    Entry& entry = m_entries[index];
    entry.plainType = objectType;
    entry.makePlain = std::move(make);
}

void* ServiceTree::plainObject(const QString& type, std::type_index objectType) {
    const int index = checkedIndex(type, "plain");
    return index < 0 ? nullptr : plainAt(index, objectType);
}

// read() is called for its effect: it makes or remakes a derived object, and its result is not
// used. The type must match exactly, so an object stored as a derived class reads as null when
// asked for as its base.
void* ServiceTree::plainAt(int index, std::type_index objectType) {
    read(index);
    const Entry& entry = m_entries[index];
    return entry.plainType == objectType ? entry.plain : nullptr;
}

bool ServiceTree::hasMaker(int index) const { return m_entries[index].make || m_entries[index].makePlain; }

void ServiceTree::setRules(const QString& type, MakeRule make, UpdateRule update) {
    const int index = checkedIndex(type, "setRules");
    Q_ASSERT_X(index >= 0, "ServiceTree::setRules", "unknown entry");
    if (index >= 0) setRulesAt(index, std::move(make), std::move(update));
}

void ServiceTree::setRulesAt(int index, MakeRule make, UpdateRule update) {
    Q_ASSERT_X(kDeclarations[index].kind == Kind::DerivedObservable || kDeclarations[index].kind == Kind::DerivedPlain,
               "ServiceTree::setRules", "no derived entry");
    Entry& entry = m_entries[index];
    entry.make = std::move(make);
    entry.update = std::move(update);
}

QObject* ServiceTree::service(const QString& type) {
    const int index = checkedIndex(type, "service");
    return index < 0 ? nullptr : read(index);
}

QObject* ServiceTree::peek(const QString& type) const {
    const int index = checkedIndex(type, "peek");
    return index < 0 ? nullptr : m_entries[index].object.data();
}

bool ServiceTree::isMade(const QString& type) const {
    const int index = checkedIndex(type, "isMade");
    return index >= 0 && m_entries[index].made;
}

QStringList ServiceTree::absentEntries() const {
    QStringList absent;
    for (int i = 0; i < kEntryCount; ++i)
        if (!m_entries[i].object && !m_entries[i].plain && !hasMaker(i))
            absent << QString::fromLatin1(kDeclarations[i].type);
    return absent;
}

// An entry without a maker is returned without being marked made, so rules given after such a read
// still run at the next one.
QObject* ServiceTree::read(int index) {
    Entry& entry = m_entries[index];
    const Kind kind = kDeclarations[index].kind;
    if (kind == Kind::ObservableValue || kind == Kind::PlainValue) return entry.object;
    if (kind == Kind::DerivedPlain && entry.makePlain) {
        if (!entry.made || entry.stale) {
            // Both flags are set before the maker runs, so a maker that reads its own entry gets
            // what is held at that moment instead of recursing.
            entry.made = true;
            entry.stale = false;
            std::shared_ptr<void> made = entry.makePlain(*this);
            entry.plain = made.get();
            // Appended, not replaced: plain points into the newest shared_ptr while the earlier
            // ones keep older objects alive.
            entry.madePlain.push_back(std::move(made));
        }
        return nullptr;
    }
    if (!entry.make) return entry.object;
    if (!entry.made || (kind == Kind::DerivedPlain && entry.stale)) {
        entry.made = true;
        entry.stale = false;
        QObject* made = entry.make(*this);
        if (entry.update) made = entry.update(*this, made);
        hold(index, made);
    }
    return entry.object;
}

// Every QObject enters an entry here, so there is one subscription at most per entry. Holding the
// same object again keeps its connection, and a replaced object is not deleted.
void ServiceTree::hold(int index, QObject* object) {
    Entry& entry = m_entries[index];
    if (entry.object == object) return;
    disconnect(entry.notifier);
    entry.object = object;
    const Kind kind = kDeclarations[index].kind;
    if (!object || kind == Kind::PlainValue || kind == Kind::DerivedPlain) return;
    // The signal is looked up by name because only QObject is known here. An object without
    // changed() is held but never notifies.
    const int signal = object->metaObject()->indexOfSignal("changed()");
    if (signal < 0) return;
    const int slot = metaObject()->indexOfSlot("onHeldObjectNotified()");
    entry.notifier = connect(object, object->metaObject()->method(signal), this, metaObject()->method(slot));
}

void ServiceTree::onHeldObjectNotified() {
    QObject* notifier = sender();
    for (int i = 0; i < kEntryCount; ++i) {
        // No break after a match: one object may sit in several entries, and each has to announce
        // itself.
        if (m_entries[i].object != notifier) continue;
        Q_EMIT entryChanged(QString::fromLatin1(kDeclarations[i].type));
        sourceChanged(i);
    }
}

// Recursion ends because a derived entry comes after its sources in the list. For example,
// AuthService changes, SoundCloudApi (if made) goes stale, then AudioPlayerService and
// HomeRecommendationsService run their update rules if they are made.
void ServiceTree::sourceChanged(int index) {
    for (int i = 0; i < kEntryCount; ++i) {
        const Declaration& d = kDeclarations[i];
        if (d.sources[0] != index && d.sources[1] != index) continue;
        Entry& entry = m_entries[i];
        if (!entry.made) continue;  // not read yet: made from the current sources at its first read
        if (d.kind == Kind::DerivedPlain) {
            // Marked stale before the signal, so a listener that reads the entry in its slot
            // already gets the new object.
            entry.stale = true;
            Q_EMIT entryChanged(QString::fromLatin1(d.type));
            // Dependants of a plain entry see its new object when they next read it.
            sourceChanged(i);
        } else if (entry.update) {
            // There is no recursion for observable entries: their own dependants follow when the
            // held object emits changed().
            QObject* kept = entry.update(*this, entry.object);
            hold(i, kept);
        }
    }
}

}  // namespace sorvane
