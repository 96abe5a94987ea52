// The category picker under the real pointer: its grid of boxes and the
// choice it stores.
#include "DebugCapture.h"
#include "TestRunner.h"
#include "XTestPointer.h"
#include "app/Globals.h"
#include "persistence/ConfigStore.h"
#include "persistence/ConfigValues.h"
#include "trial/CategoryPicker.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "TestSupport.h"

namespace {

const QStringList kCategories = {
    QStringLiteral("数码家电&50002766^台灯&50001713,蓝牙耳机&50005050,"),
    QStringLiteral("服饰鞋包&50000436^围巾&50009578,T恤&50000671,"),
};

// A group with twenty item categories besides its own box.
QString twentyItemGroup()
{
    QString entry = QStringLiteral("大组&1000^");
    for (int i = 1; i <= 20; ++i)
        entry += QStringLiteral("项%1&%2,").arg(i).arg(1000 + i);
    return entry;
}

// A real centre's tree: dozens of groups of a few categories each.
QStringList dozensOfGroups()
{
    QStringList entries;
    for (int group = 1; group <= 40; ++group) {
        QString entry = QStringLiteral("组%1&%2^").arg(group).arg(group * 100);
        for (int item = 1; item <= 6; ++item)
            entry += QStringLiteral("类%1-%2&%3,").arg(group).arg(item).arg(group * 100 + item);
        entries << entry;
    }
    return entries;
}

QRect globalRect(const QWidget* widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

QPoint indicatorCentre(QCheckBox* box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator =
        box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    return box->mapToGlobal(indicator.center());
}

} // namespace

class TestCategoryPicker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void twentyItemsMakeRowsOfEightEightFive();
    void dozensOfGroupsScrollOnTheScreen();
    void boxesNameTheirCategories();
    void window();
    void confirmStoresTheCheckedNames_data();
    void confirmStoresTheCheckedNames();

private:
    QString configPath() const { return ConfigStore::fileIn(m_dir->path()); }
    void storeCategories(const QStringList& entries);

    XTestPointer m_pointer;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ConfigStore> m_config;
};

void TestCategoryPicker::initTestCase()
{
    QVERIFY(m_pointer.isOpen());
}

void TestCategoryPicker::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QCOMPARE(TestSupport::copyDeliveredConfig(m_dir->path()), configPath());
    m_config = std::make_unique<ConfigStore>(nullptr, m_dir->path());
}

void TestCategoryPicker::cleanup()
{
    m_pointer.releaseAll();
    m_config.reset();
}

void TestCategoryPicker::storeCategories(const QStringList& entries)
{
    for (int i = 0; i < entries.size(); ++i)
        ConfigStore::writeValue(configPath(), QStringLiteral("species/typename%1").arg(i),
                                entries[i]);
    m_config->loadConfig();
    QCOMPARE(G_SPECIESLIST, entries);
}

void TestCategoryPicker::twentyItemsMakeRowsOfEightEightFive()
{
    storeCategories({twentyItemGroup()});
    CategoryPicker picker;
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));

    const QList<QCheckBox*> boxes = picker.findChildren<QCheckBox*>();
    QCOMPARE(boxes.size(), 21);
    auto* grid = qobject_cast<QGridLayout*>(picker.findChild<QGroupBox*>()->layout());
    QVERIFY(grid);
    QList<int> perRow(3, 0);
    for (int i = 0; i < boxes.size(); ++i) {
        QCheckBox* box = boxes.at(i);
        QCOMPARE(box->objectName(), i == 0 ? QStringLiteral("大组&1000")
                                           : QStringLiteral("项%1&%2").arg(i).arg(1000 + i));
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(box), &row, &column, &rowSpan, &columnSpan);
        QCOMPARE(row, i / 8);
        QCOMPARE(column, i % 8);
        ++perRow[row];
        // On the screen as well: one line per row, columns left to right.
        QVERIFY(box->isVisible());
        const QCheckBox* rowStart = boxes.at(i - i % 8);
        QCOMPARE(box->geometry().top(), rowStart->geometry().top());
        if (i % 8 != 0)
            QVERIFY(box->geometry().left() > boxes.at(i - 1)->geometry().right());
        if (i >= 8)
            QVERIFY(box->geometry().top() > boxes.at(i - 8)->geometry().bottom());
    }
    QCOMPARE(perRow, (QList<int>{8, 8, 5}));
    // A tree that fits keeps its groups in the picker itself.
    QVERIFY(!picker.findChild<QScrollArea*>());
}

void TestCategoryPicker::dozensOfGroupsScrollOnTheScreen()
{
    storeCategories(dozensOfGroups());
    CategoryPicker picker;
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    picker.activateWindow();
    const QRect available = picker.screen()->availableGeometry();
    QVERIFY2(available.contains(picker.frameGeometry()),
             qPrintable(QStringLiteral("%1 x %2 at %3, %4")
                            .arg(picker.frameGeometry().width())
                            .arg(picker.frameGeometry().height())
                            .arg(picker.frameGeometry().x())
                            .arg(picker.frameGeometry().y())));
    auto* confirm = picker.findChild<QPushButton*>();
    QVERIFY(available.contains(globalRect(confirm)));

    // The wheel over the groups brings every box into view, whole.
    auto* area = picker.findChild<QScrollArea*>();
    QVERIFY(area);
    const QList<QCheckBox*> boxes = picker.findChildren<QCheckBox*>();
    QCOMPARE(boxes.size(), 40 * 7);
    QSet<QCheckBox*> seen;
    QScrollBar* bar = area->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    m_pointer.moveTo(globalRect(area->viewport()).center());
    for (int turn = 0; turn < 200; ++turn) {
        const QRect shown = globalRect(area->viewport());
        for (QCheckBox* box : boxes) {
            if (shown.contains(globalRect(box)))
                seen.insert(box);
        }
        if (bar->value() == bar->maximum())
            break;
        const int before = bar->value();
        m_pointer.press(5);
        m_pointer.release(5);
        QTRY_VERIFY(bar->value() > before);
    }
    QCOMPARE(seen.size(), boxes.size());

    // The last box, scrolled into view, takes a real click and is stored.
    QCheckBox* last = boxes.last();
    m_pointer.click(indicatorCentre(last));
    QTRY_VERIFY(last->isChecked());
    QSignalSpy confirmed(&picker, &CategoryPicker::sigCategoriesChosen);
    m_pointer.click(confirm->mapToGlobal(confirm->rect().center()));
    QTRY_COMPARE(confirmed.count(), 1);
    QCOMPARE(G_DEIDLIST, QStringList{QStringLiteral("类40-6&4006")});
}

void TestCategoryPicker::boxesNameTheirCategories()
{
    storeCategories(kCategories + QStringList{QStringLiteral("无分隔符&5")});
    CategoryPicker picker;

    const QList<QGroupBox*> groups = picker.findChildren<QGroupBox*>();
    QCOMPARE(groups.size(), 3);
    QCOMPARE(groups.at(0)->objectName(), QStringLiteral("数码家电&50002766"));
    QCOMPARE(groups.at(0)->title(), QStringLiteral("数码家电"));
    QCOMPARE(groups.at(1)->title(), QStringLiteral("服饰鞋包"));
    // An entry without "^" leaves its box empty and untitled.
    QVERIFY(groups.at(2)->title().isEmpty());
    QVERIFY(groups.at(2)->findChildren<QCheckBox*>().isEmpty());

    QStringList names;
    QStringList texts;
    for (const QCheckBox* box : groups.at(0)->findChildren<QCheckBox*>()) {
        names << box->objectName();
        texts << box->text();
    }
    QCOMPARE(names, (QStringList{"数码家电&50002766", "台灯&50001713", "蓝牙耳机&50005050"}));
    QCOMPARE(texts, (QStringList{"数码家电", "台灯", "蓝牙耳机"}));
}

void TestCategoryPicker::window()
{
    storeCategories(kCategories);
    CategoryPicker picker;
    QCOMPARE(TestSupport::shownColour(&picker), QColor(172, 192, 235));
    QVERIFY(!(picker.windowFlags() & Qt::WindowContextHelpButtonHint));
    QCOMPARE(picker.findChild<QPushButton*>()->text(), QStringLiteral("确认"));
}

void TestCategoryPicker::confirmStoresTheCheckedNames_data()
{
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<QStringList>("stored");

    QTest::newRow("group and item")
        << QList<int>{0, 4} << QStringList{"数码家电&50002766", "围巾&50009578"};
    QTest::newRow("three items") << QList<int>{1, 2, 5}
                                 << QStringList{"台灯&50001713", "蓝牙耳机&50005050",
                                                "T恤&50000671"};
    QTest::newRow("nothing") << QList<int>{} << QStringList{};
}

void TestCategoryPicker::confirmStoresTheCheckedNames()
{
    QFETCH(QList<int>, checked);
    QFETCH(QStringList, stored);

    // An earlier, longer choice that must be gone afterwards.
    for (int i = 0; i < 5; ++i)
        ConfigStore::writeValue(configPath(), QStringLiteral("deid/id%1").arg(i),
                                QStringLiteral("旧&%1").arg(i));
    storeCategories(kCategories);
    QCOMPARE(G_DEIDLIST.size(), 5);

    CategoryPicker picker;
    QSignalSpy confirmed(&picker, &CategoryPicker::sigCategoriesChosen);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    picker.activateWindow();

    const QList<QCheckBox*> boxes = picker.findChildren<QCheckBox*>();
    QCOMPARE(boxes.size(), 6);
    for (int index : checked) {
        m_pointer.click(indicatorCentre(boxes.at(index)));
        QTRY_VERIFY(boxes.at(index)->isChecked());
    }
    DebugCapture debug;
    QPushButton* confirm = picker.findChild<QPushButton*>();
    m_pointer.click(confirm->mapToGlobal(confirm->rect().center()));
    QTRY_COMPARE(confirmed.count(), 1);
    QVERIFY(!picker.isVisible());

    QSettings settings(configPath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("deid"));
    QStringList expectedKeys;
    for (int i = 0; i < stored.size(); ++i)
        expectedKeys << QStringLiteral("id%1").arg(i);
    QStringList keys = settings.childKeys();
    keys.sort();
    QCOMPARE(keys, expectedKeys);
    for (int i = 0; i < stored.size(); ++i)
        QCOMPARE(settings.value(expectedKeys.at(i)).toString(), stored.at(i));
    // The reload has taken the choice into memory.
    QCOMPARE(G_DEIDLIST, stored);

    QStringList expectedLines{QStringLiteral("确认按钮已经点击")};
    for (const QString& name : stored)
        expectedLines << QStringLiteral("选择品种列表: ") + name;
    QCOMPARE(debug.lines().mid(0, expectedLines.size()), expectedLines);

    QTest::qWait(200);
    QCOMPARE(confirmed.count(), 1);
}

PINDOR_TEST_MAIN(TestCategoryPicker)
#include "tst_categorypicker.moc"
