#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

namespace sorvane {

// The set of entries through which every view reaches the application's services, built once by the
// application entry after every service has loaded its stored state. Value entries hold objects
// owned elsewhere; derived entries are made by the tree at their first read and follow their source
// entries. An entry whose service is not part of this build holds nothing (service() answers null).
//
// "Notifies" is the held object's changed() signal; dependants of an entry hear entryChanged().
class ServiceTree : public QObject {
    Q_OBJECT
public:
    enum class Kind { ObservableValue, PlainValue, DerivedPlain, DerivedObservable };
    struct Declaration {
        const char* type;
        Kind kind;
        // Entries a derived entry is made from (indices into declarations()); -1 when unused.
        std::array<int, 2> sources{-1, -1};
    };
    static constexpr int kEntryCount = 41;
    // The entries, outermost first; a derived entry lies inside the entries it reads.
    static const std::array<Declaration, kEntryCount>& declarations();
    static int indexOf(const QString& type);

    // Make: runs at the first read; it gives the object an owner (the tree as parent for the objects
    // the tree makes: they live as long as the tree, also a plain entry's replaced objects). Update:
    // right after make and at every change of a source entry; it answers what the entry holds from
    // then on (the object it was given, to keep it).
    using MakeRule = std::function<QObject*(ServiceTree&)>;
    using UpdateRule = std::function<QObject*(ServiceTree&, QObject* current)>;

    explicit ServiceTree(QObject* parent = nullptr);
    ~ServiceTree() override;

    // The tree the entry built; null before that.
    static ServiceTree* current();
    static void setCurrent(ServiceTree* tree);

    // Value entries.
    void setValue(const QString& type, QObject* object);
    // A plain value that is no QObject (not owned).
    template <class T>
    void setPlainValue(const QString& type, T* object) {
        setPlain(type, object, std::type_index(typeid(T)));
    }
    // Derived observable entries.
    void setRules(const QString& type, MakeRule make, UpdateRule update = {});
    // A derived plain entry: made again at the next read after one of its sources changed; the tree
    // keeps every object it made (never disposed while the tree lives), so holders of an older one
    // stay valid.
    template <class T>
    void setPlainRule(const QString& type, std::function<std::shared_ptr<T>(ServiceTree&)> make) {
        setPlainMaker(type, std::type_index(typeid(T)), [make = std::move(make)](ServiceTree& tree) {
            return std::static_pointer_cast<void>(make(tree));
        });
    }
    // The object of a plain entry (made on the first read of a derived one); null when absent or of
    // another type.
    template <class T>
    T* plain(const QString& type) {
        return static_cast<T*>(plainObject(type, std::type_index(typeid(T))));
    }

    // The held object, making a derived entry on its first read. Null for an absent entry.
    Q_INVOKABLE QObject* service(const QString& type);
    template <class T>
    T* get(const QString& type) { return qobject_cast<T*>(service(type)); }
    // The held object without making anything.
    QObject* peek(const QString& type) const;
    bool isMade(const QString& type) const;

    // Entries with neither an object nor rules: their service is not wired in this build.
    QStringList absentEntries() const;

Q_SIGNALS:
    // The entry's object notified or was replaced.
    void entryChanged(const QString& type);

private Q_SLOTS:
    void onHeldObjectNotified();

private:
    using PlainMaker = std::function<std::shared_ptr<void>(ServiceTree&)>;
    void setPlain(const QString& type, void* object, std::type_index objectType);
    void setPlainMaker(const QString& type, std::type_index objectType, PlainMaker make);
    void* plainObject(const QString& type, std::type_index objectType);

    struct Entry {
        QPointer<QObject> object;
        void* plain = nullptr;
        std::type_index plainType = std::type_index(typeid(void));
        PlainMaker makePlain;
        std::vector<std::shared_ptr<void>> madePlain;
        MakeRule make;
        UpdateRule update;
        bool made = false;
        bool stale = false;
        QMetaObject::Connection notifier;
    };

    void hold(int index, QObject* object);
    void sourceChanged(int index);
    QObject* read(int index);
    bool hasMaker(int index) const;

    std::array<Entry, kEntryCount> m_entries;
};

}  // namespace sorvane
