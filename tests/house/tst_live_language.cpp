// Texts picked in the views follow a language change while the view stays shown: the row once
// built on a local helper, the play row once built on a ternary, and a count read from AppStrings.
#include "core/localization/locale_service.h"
#include "temp_home.h"

#include <QCoroTask>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtTest>

#include <memory>

// The registration function of the QML module. Declaring it here lets initTestCase() call it
// directly, so the types are registered before the engine imports Sorvane.
void qml_register_types_Sorvane();

using namespace sorvane;

namespace {

// Every text and tooltip in the tree, so a check does not depend on how a view nests its labels.
void collectTexts(QObject* object, QStringList& out) {
    // Asking an object for a property it lacks gives an invalid QVariant, which the type check
    // drops, so any object can be asked for all four names.
    for (const char* name : {"text", "tooltip", "label", "title"}) {
        const QVariant value = object->property(name);
        if (value.typeId() == QMetaType::QString && !value.toString().isEmpty()) out << value.toString();
    }
    // An item can be a QObject child, a visual child or both, so both trees are walked. Items
    // reached twice give repeated texts, which textsOf() removes.
    for (QObject* child : object->children()) collectTexts(child, out);
    if (auto* item = qobject_cast<QQuickItem*>(object))
        for (QQuickItem* child : item->childItems()) collectTexts(child, out);
}

QStringList textsOf(QObject* root) {
    QStringList out;
    collectTexts(root, out);
    out.removeDuplicates();
    return out;
}

// Waits for the change to complete, so a caller can read the texts on the next line.
void setLanguage(AppLanguage language) { QCoro::waitFor(LocaleService::instance().setLanguage(language)); }

}  // namespace

class TestLiveLanguage : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> m_home;
    std::unique_ptr<QQmlEngine> m_engine;

private Q_SLOTS:
    void initTestCase() {
        qml_register_types_Sorvane();
        m_home = std::make_unique<test::TempHome>();
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }
    void cleanupTestCase() {
        // The language service outlives the test class, so Russian is restored while the temporary
        // home still exists. The engine then goes before the home.
        setLanguage(AppLanguage::ru);
        m_engine.reset();
        m_home.reset();
    }

    void textsFollowTheLanguageWhileShown() {
        setLanguage(AppLanguage::ru);
        QQmlComponent component(m_engine.get());
        component.setData(R"(
            import QtQuick
            import Sorvane
            Column {
                width: 600
                UserRow { mode: "result"; record: ({ username: "ann" }) }
                LibraryPlayRow {}
                SearchPlaylistCard {}
            })",
                          QUrl(QStringLiteral("qrc:/live_language_test.qml")));
        std::unique_ptr<QObject> view(component.create());
        QVERIFY2(view, qPrintable(component.errorString()));

        struct Pair {
            QString ru, en;
        };
        const QList<Pair> pairs{{QStringLiteral("Добавить в друзья"), QStringLiteral("Add friend")},  // local t()
                                {QStringLiteral("Слушать всё"), QStringLiteral("Play all")},          // ternary
                                {QStringLiteral("0 треков"), QStringLiteral("0 tracks")}};            // AppStrings call

        QStringList texts = textsOf(view.get());
        for (const Pair& pair : pairs) QVERIFY2(texts.contains(pair.ru), qPrintable(pair.ru + " in " + texts.join('|')));

        // The same view object is read again without being rebuilt, so a new text can come only
        // from a binding that was evaluated anew.
        setLanguage(AppLanguage::en);
        texts = textsOf(view.get());
        for (const Pair& pair : pairs) {
            QVERIFY2(texts.contains(pair.en), qPrintable(pair.en + " in " + texts.join('|')));
            // Looking for the old text as well catches a view in which only some of the labels
            // changed.
            QVERIFY2(!texts.contains(pair.ru), qPrintable(pair.ru));
        }

        // Going back shows that the bindings survived the first change and do not just update
        // once.
        setLanguage(AppLanguage::ru);
        texts = textsOf(view.get());
        for (const Pair& pair : pairs) QVERIFY2(texts.contains(pair.ru), qPrintable(pair.ru));
    }
};

QTEST_MAIN(TestLiveLanguage)
#include "tst_live_language.moc"
