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
#include <type_traits>
#include <typeindex>
#include <vector>

namespace sorvane {

// The entries, outermost first: the service type, its kind, and the entries a derived one is made
// from. A derived entry lies inside the entries it reads.
#define SORVANE_SERVICE_TREE_ENTRIES(X)                            \
    X(LocaleService, ObservableValue, None, None)                  \
    X(ListeningStatsService, ObservableValue, None, None)          \
    X(PlaylistVisibilityService, ObservableValue, None, None)      \
    X(UniversalPlaylistImportService, ObservableValue, None, None) \
    X(SorvaneApiConfig, ObservableValue, None, None)               \
    X(SorvaneAccountService, ObservableValue, None, None)          \
    X(SorvanePlaylistService, ObservableValue, None, None)         \
    X(SorvaneSpeakerService, ObservableValue, None, None)          \
    X(SorvaneSocialService, ObservableValue, None, None)           \
    X(WorkshopService, ObservableValue, None, None)                \
    X(JamService, ObservableValue, None, None)                     \
    X(ClientIdProvider, PlainValue, None, None)                    \
    X(AuthService, ObservableValue, None, None)                    \
    X(YandexAuthService, ObservableValue, None, None)              \
    X(YandexMusicApi, PlainValue, None, None)                      \
    X(HitmoApi, PlainValue, None, None)                            \
    X(YouTubeMusicApi, PlainValue, None, None)                     \
    X(YouTubeAuthService, ObservableValue, None, None)             \
    X(SpotifyAuthService, ObservableValue, None, None)             \
    X(SpotifyApi, PlainValue, None, None)                          \
    X(PluginManager, ObservableValue, None, None)                  \
    X(OfflineManager, ObservableValue, None, None)                 \
    X(LocalLibraryManager, ObservableValue, None, None)            \
    X(FavoritesManager, ObservableValue, None, None)               \
    X(FavoriteArtistsManager, ObservableValue, None, None)         \
    X(ThemeService, ObservableValue, None, None)                   \
    X(FontService, ObservableValue, None, None)                    \
    X(BackgroundService, ObservableValue, None, None)              \
    X(CustomThemeManager, ObservableValue, None, None)             \
    X(YoutubeCookieService, ObservableValue, None, None)           \
    X(KaraokeService, ObservableValue, None, None)                 \
    X(PlayerUiService, ObservableValue, None, None)                \
    X(UiScaleService, ObservableValue, None, None)                 \
    X(GlyphService, ObservableValue, None, None)                   \
    X(EqualizerService, ObservableValue, None, None)               \
    X(ObsWidgetService, ObservableValue, None, None)               \
    X(OnboardingService, ObservableValue, None, None)              \
    X(SoundCloudApi, DerivedPlain, ClientIdProvider, AuthService)  \
    X(AudioPlayerService, DerivedObservable, SoundCloudApi, None)  \
    X(LyricsService, DerivedObservable, AudioPlayerService, None)  \
    X(HomeRecommendationsService, DerivedObservable, SoundCloudApi, None)

#define SORVANE_SERVICE_TREE_DECLARE(Type, Kind, First, Second) class Type;
SORVANE_SERVICE_TREE_ENTRIES(SORVANE_SERVICE_TREE_DECLARE)
#undef SORVANE_SERVICE_TREE_DECLARE

// An entry by its position in the tree; None marks an unused source.
enum class ServiceEntry : int {
    None = -1,
#define SORVANE_SERVICE_TREE_ENUM(Type, Kind, First, Second) Type,
    SORVANE_SERVICE_TREE_ENTRIES(SORVANE_SERVICE_TREE_ENUM)
#undef SORVANE_SERVICE_TREE_ENUM
};

// The entry that holds a type. A type the tree has no entry for has no specialisation, so looking
// it up fails at build.
template <class T>
struct ServiceKey;
#define SORVANE_SERVICE_TREE_KEY(Type, Kind, First, Second)   \
    template <>                                               \
    struct ServiceKey<Type> {                                 \
        static constexpr int index = int(ServiceEntry::Type); \
    };
SORVANE_SERVICE_TREE_ENTRIES(SORVANE_SERVICE_TREE_KEY)
#undef SORVANE_SERVICE_TREE_KEY

// The set of entries through which every view reaches the application's services, built once by the
// application entry after every service has loaded its stored state. Value entries hold objects
// owned elsewhere; derived entries are made by the tree at their first read and follow their source
// entries. An entry that was never given an object or rules holds nothing (it reads as null).
//
// Code looks entries up by type (get<T>(), set<T>(), ...); the by-name forms serve the tree's own tests
// and tools that list entries, and report an unknown name.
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

    // ---- by type
    template <class T>
    static constexpr int entryOf() {
        return ServiceKey<T>::index;
    }
    template <class T>
    static QString nameOf() {
        return QString::fromLatin1(declarations()[entryOf<T>()].type);
    }

    // A value entry (a QObject entry, or a plain entry holding an object that is no QObject).
    template <class T>
    void set(T* object) {
        if constexpr (std::is_base_of_v<QObject, T>)
            setValueAt(entryOf<T>(), object);
        else
            setPlainAt(entryOf<T>(), object, std::type_index(typeid(T)));
    }
    // A derived observable entry.
    template <class T>
    void setRulesFor(MakeRule make, UpdateRule update = {}) {
        setRulesAt(entryOf<T>(), std::move(make), std::move(update));
    }
    // A derived plain entry: made again at the next read after one of its sources changed; the tree
    // keeps every object it made (never disposed while the tree lives), so holders of an older one
    // stay valid.
    template <class T>
    void setPlainRule(std::function<std::shared_ptr<T>(ServiceTree&)> make) {
        setPlainMakerAt(entryOf<T>(), std::type_index(typeid(T)), [make = std::move(make)](ServiceTree& tree) {
            return std::static_pointer_cast<void>(make(tree));
        });
    }
    // The held object, making a derived entry on its first read; null for an entry that holds nothing.
    // An entry holding an object of another type is a wiring fault and stops the program.
    template <class T>
    T* get() {
        constexpr int index = entryOf<T>();
        if constexpr (std::is_base_of_v<QObject, T>) {
            QObject* held = read(index);
            T* typed = qobject_cast<T*>(held);
            if (held && !typed) wrongType(index, held);
            return typed;
        } else {
            return static_cast<T*>(plainAt(index, std::type_index(typeid(T))));
        }
    }
    // The held QObject without a cast (for callers that only see the type declared).
    template <class T>
    QObject* object() {
        return read(entryOf<T>());
    }
    // The held object without making anything.
    template <class T>
    T* peek() const {
        static_assert(std::is_base_of_v<QObject, T>, "peek reads QObject entries");
        QObject* held = m_entries[entryOf<T>()].object.data();
        T* typed = qobject_cast<T*>(held);
        if (held && !typed) wrongType(entryOf<T>(), held);
        return typed;
    }
    template <class T>
    bool isMade() const {
        return m_entries[entryOf<T>()].made;
    }

    // ---- by name
    void setValue(const QString& type, QObject* object);
    template <class T>
    void setPlainValue(const QString& type, T* object) {
        setPlain(type, object, std::type_index(typeid(T)));
    }
    void setRules(const QString& type, MakeRule make, UpdateRule update = {});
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
    Q_INVOKABLE QObject* service(const QString& type);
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
    // An index for a name, reporting an unknown one.
    int checkedIndex(const QString& type, const char* where) const;
    void setValueAt(int index, QObject* object);
    void setPlainAt(int index, void* object, std::type_index objectType);
    void setPlainMakerAt(int index, std::type_index objectType, PlainMaker make);
    void setRulesAt(int index, MakeRule make, UpdateRule update);
    void* plainAt(int index, std::type_index objectType);
    [[noreturn]] static void wrongType(int index, const QObject* held);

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
