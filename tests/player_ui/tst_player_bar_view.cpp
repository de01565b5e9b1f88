#include <QTest>
class TestPlayerBarView : public QObject { Q_OBJECT };
QTEST_MAIN(TestPlayerBarView)
#include "tst_player_bar_view.moc"
