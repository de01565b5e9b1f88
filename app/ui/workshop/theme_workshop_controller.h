#pragma once

#include "core/custom_themes/custom_theme_model.h"
#include "core/models/track.h"
#include "core/workshop/workshop_theme.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QTimer>
#include <QVariant>

#include <optional>

namespace sorvane {

// The theme catalogue's logic: the "Community" listings of the workshop and the themes of this
// computer as cards, the debounced search, and the card actions (apply or install one at a time,
// like, delete, edit or copy, import, publish). Texts of results are Russian in both languages.
class ThemeWorkshopController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool showLibrary READ showLibrary NOTIFY changed)
    Q_PROPERTY(QString queryText READ queryText NOTIFY changed)
    Q_PROPERTY(QString applyingId READ applyingId NOTIFY changed)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString sort READ sort NOTIFY changed)
    Q_PROPERTY(QString tag READ tag NOTIFY changed)
    Q_PROPERTY(int libraryCount READ libraryCount NOTIFY changed)
    Q_PROPERTY(QStringList fixedTags READ fixedTags CONSTANT)

public:
    static constexpr int kDebounceMs = 300;

    explicit ThemeWorkshopController(QObject* parent = nullptr);

    bool showLibrary() const { return m_showLibrary; }
    QString queryText() const { return m_query; }
    QString applyingId() const { return m_applyingId.value_or(QString()); }
    QVariantList cards() const;
    bool isLoading() const;
    QString error() const;
    QString sort() const;
    QString tag() const;
    int libraryCount() const;
    static QStringList fixedTags();

    // After the dialog's first frame: the stored search in the field, and the catalogue reloaded.
    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    Q_INVOKABLE void setQuery(const QString& text);
    Q_INVOKABLE void submitQuery(const QString& text);
    Q_INVOKABLE void switchLibrary(bool showLibrary);
    Q_INVOKABLE void chooseSort(const QString& key);
    Q_INVOKABLE void chooseTag(const QString& tag);
    Q_INVOKABLE void retry();

    // Card actions by cell index. `gated` false for the details dialog's apply.
    Q_INVOKABLE void apply(int index, bool gated = true);
    Q_INVOKABLE void like(int index);
    Q_INVOKABLE void requestDelete(int index);
    Q_INVOKABLE void confirmDelete(int index);
    Q_INVOKABLE void edit(int index);
    Q_INVOKABLE void importTheme();
    Q_INVOKABLE void publish();
    Q_INVOKABLE void create();
    // The card's inputs as the details dialog reads them, and the theme's JSON text for a render.
    Q_INVOKABLE QVariantMap card(int index) const;
    Q_INVOKABLE QString themeJson(int index) const;
    // The player's track, else the fixed sample.
    Q_INVOKABLE QVariant sampleTrack() const;

    QCoro::Task<> applyCard(int index);
    QCoro::Task<> importFromFile(QString path);

Q_SIGNALS:
    void changed();
    void message(const QString& text, bool failure);
    void confirmRequested(int index, const QString& name);
    void publishRequested();
    void detailsRequested(int index);

private:
    struct Card {
        CustomThemeModel theme;
        std::optional<WorkshopTheme> listing;
        std::optional<CustomThemeModel> installed;
        bool usable = true;
    };
    void rebuild();
    bool signedIn() const;
    QVariantMap cardValue(int index) const;
    QCoro::Task<> deleteCard(Card card);

    bool m_showLibrary = false;
    QString m_query;
    std::optional<QString> m_applyingId;
    QList<Card> m_cards;
    QTimer m_debounce;
    bool m_open = true;
};

}  // namespace sorvane
