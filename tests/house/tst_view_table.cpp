// The view table, entry by entry: every name the shell builds a view by resolves to a component of
// the module that compiles, and every name the module's views use is in the table.
#include "core/settings_window/settings_pages.h"
#include "temp_home.h"
#include "ui/screens/main_screen/main_screen_controller.h"
#include "ui/shell/view_table.h"

#include <QDirIterator>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using namespace sorvane;

class TestViewTable : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> m_home;
    std::unique_ptr<QQmlEngine> m_engine;

private Q_SLOTS:
    void initTestCase() {
        m_home = std::make_unique<test::TempHome>();
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }
    void cleanupTestCase() {
        m_engine.reset();
        m_home.reset();
    }

    void everyNameLoadsAsAComponent_data() {
        QTest::addColumn<QString>("name");
        for (const QString& name : viewTable()) QTest::newRow(qPrintable(name)) << name;
    }
    void everyNameLoadsAsAComponent() {
        QFETCH(QString, name);
        const QUrl url = MainScreenController::viewUrl(name);
        QVERIFY2(!url.isEmpty(), qPrintable(name + QStringLiteral(" has no component")));
        QQmlComponent component(m_engine.get(), url, QQmlComponent::PreferSynchronous);
        QTRY_VERIFY(!component.isLoading());
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    }

    // The settings window's pages are entries of the same table.
    void theSettingsPagesAreInTheTable() {
        for (const settings::PageEntry& page : settings::pageTable())
            if (page.view) QVERIFY2(isTableView(QString::fromLatin1(page.view)), page.view);
    }

    // Names written in the views (a page's or lazy type's viewName, a viewUrl call) come from the table.
    void everyNameTheViewsUseIsInTheTable() {
        static const QRegularExpression use(QStringLiteral(R"re(viewName:\s*"(\w+)"|viewUrl\(([^)]*)\))re"));
        static const QRegularExpression literal(QStringLiteral(R"re("(\w+)")re"));
        int names = 0;
        QDirIterator it(QStringLiteral(":/qt/qml/Sorvane"), {QStringLiteral("*.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            for (auto match = use.globalMatch(text); match.hasNext();) {
                const QRegularExpressionMatch m = match.next();
                QStringList found;
                if (m.capturedLength(1)) found << m.captured(1);
                for (auto l = literal.globalMatch(m.captured(2)); l.hasNext();) found << l.next().captured(1);
                for (const QString& name : found) {
                    ++names;
                    QVERIFY2(isTableView(name), qPrintable(file.fileName() + QStringLiteral(": ") + name));
                }
            }
        }
        QVERIFY2(names >= 40, qPrintable(QString::number(names)));
    }

    void aNameOutsideTheTableIsReported() {
        QTest::ignoreMessage(QtWarningMsg, "[Views] NoSuchView is not in the view table");
        QVERIFY(MainScreenController::viewUrl(QStringLiteral("NoSuchView")).isEmpty());
    }
};

QTEST_MAIN(TestViewTable)
#include "tst_view_table.moc"
