// The automatic walk's cells on a list page: six clicks in two columns, then
// the next page from the first cell, and a restart at new settings.
#include "TestRunner.h"
#include "trial/WalkGrid.h"

#include <QTest>

Q_DECLARE_METATYPE(WalkGrid::Cells)

namespace {

const WalkGrid::Cells kDelivered{430, 279, 380, 157};
const WalkGrid::Cells kMoved{450, 289, 300, 100};

} // namespace

class TestWalkGrid : public QObject
{
    Q_OBJECT

private slots:
    void startsAtTheFirstCell();
    void advance_data();
    void advance();
    void restartKeepsTheCount_data();
    void restartKeepsTheCount();
    void sizeIsReadOnEveryStep();
};

void TestWalkGrid::startsAtTheFirstCell()
{
    const WalkGrid grid(kDelivered);
    QCOMPARE(grid.position(), QPoint(430, 279));
    QCOMPARE(grid.count(), 0);
}

void TestWalkGrid::advance_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("onPage");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<int>("count");

    QTest::newRow("first cell") << 1 << true << QPoint(430, 279) << 1;
    QTest::newRow("its right neighbour") << 2 << true << QPoint(810, 279) << 2;
    QTest::newRow("second row, left") << 3 << true << QPoint(430, 436) << 3;
    QTest::newRow("second row, right") << 4 << true << QPoint(810, 436) << 4;
    QTest::newRow("third row, left") << 5 << true << QPoint(430, 593) << 5;
    QTest::newRow("sixth cell") << 6 << true << QPoint(810, 593) << 6;
    QTest::newRow("seventh step opens the next page") << 7 << false << QPoint(430, 279) << 0;
    QTest::newRow("next page's first cell") << 8 << true << QPoint(430, 279) << 1;
    QTest::newRow("next page's sixth cell") << 13 << true << QPoint(810, 593) << 6;
    QTest::newRow("third page") << 14 << false << QPoint(430, 279) << 0;
}

void TestWalkGrid::advance()
{
    QFETCH(int, steps);
    QFETCH(bool, onPage);
    QFETCH(QPoint, position);
    QFETCH(int, count);

    WalkGrid grid(kDelivered);
    bool last = false;
    for (int i = 0; i < steps; ++i)
        last = grid.advance(kDelivered);
    QCOMPARE(last, onPage);
    QCOMPARE(grid.position(), position);
    QCOMPARE(grid.count(), count);
}

void TestWalkGrid::restartKeepsTheCount_data()
{
    QTest::addColumn<int>("stepsBefore");
    QTest::addColumn<bool>("onPage");
    QTest::addColumn<QPoint>("next");

    // An even count goes on in the next row, an odd one in the next column.
    QTest::newRow("before the first click") << 0 << true << QPoint(450, 289);
    QTest::newRow("after two clicks") << 2 << true << QPoint(450, 389);
    QTest::newRow("after three clicks") << 3 << true << QPoint(750, 289);
    QTest::newRow("after the sixth click") << 6 << false << QPoint(450, 289);
}

void TestWalkGrid::restartKeepsTheCount()
{
    QFETCH(int, stepsBefore);
    QFETCH(bool, onPage);
    QFETCH(QPoint, next);

    WalkGrid grid(kDelivered);
    for (int i = 0; i < stepsBefore; ++i)
        QVERIFY(grid.advance(kDelivered));
    grid.restart(kMoved);
    QCOMPARE(grid.position(), QPoint(450, 289));
    QCOMPARE(grid.count(), stepsBefore);
    QCOMPARE(grid.advance(kMoved), onPage);
    QCOMPARE(grid.position(), next);
    QCOMPARE(grid.count(), onPage ? stepsBefore + 1 : 0);
}

// A cell size changed in the settings counts from the next step, before the
// walk restarts; the row start stays where the walk began until then.
void TestWalkGrid::sizeIsReadOnEveryStep()
{
    WalkGrid grid(kDelivered);
    QVERIFY(grid.advance(kDelivered));
    const WalkGrid::Cells wider{430, 279, 500, 200};
    QVERIFY(grid.advance(wider));
    QCOMPARE(grid.position(), QPoint(930, 279));
    QVERIFY(grid.advance(kMoved));
    QCOMPARE(grid.position(), QPoint(450, 379));
}

PINDOR_TEST_GUILESS_MAIN(TestWalkGrid)
#include "tst_walkgrid.moc"
