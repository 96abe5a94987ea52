// The toolbar: its entries with and without the agents entry, and the
// dialogs that real clicks on them open.
#include "TestRunner.h"
#include "app/Globals.h"
#include "persistence/ConfigValues.h"
#include "ui/MoodMailDialog.h"
#include "ui/ToolBar.h"
#include "widgets/ToolButton.h"

#include "XTestPointer.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

namespace {

const QPoint kAway(1270, 790);

QList<QDialog*> dialogsOf(const ToolBar& toolBar)
{
    return toolBar.findChildren<QDialog*>(Qt::FindDirectChildrenOnly);
}

QImage iconOf(const ToolButton& button)
{
    for (const QLabel* label : button.findChildren<QLabel*>()) {
        if (!label->pixmap().isNull())
            return label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return {};
}

} // namespace

class TestToolBar : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void entries_data();
    void entries();
    void labelsStartWithTheCounts();
    void labelsShowTheirWholeText_data();
    void labelsShowTheirWholeText();
    void clickOpensDialog_data();
    void clickOpensDialog();
    void everyClickOpensANewDialog();
    void otherIndexTextsOpenNothing_data();
    void otherIndexTextsOpenNothing();

private:
    // Shows a toolbar built with the given show/showdaili value.
    std::unique_ptr<ToolBar> showToolBar(int showResellers);
    // Clicks the entry and returns the one dialog that the click added.
    QDialog* clickEntry(ToolBar& toolBar, int position);

    XTestPointer m_pointer;
};

void TestToolBar::init()
{
    QVERIFY(m_pointer.isOpen());
    m_pointer.moveTo(kAway);
}

void TestToolBar::cleanup()
{
    m_pointer.releaseAll();
    G_SHOW_SHOWDAILI = 0;
}

std::unique_ptr<ToolBar> TestToolBar::showToolBar(int showResellers)
{
    G_SHOW_SHOWDAILI = showResellers;
    auto toolBar = std::make_unique<ToolBar>(0);
    toolBar->move(20, 20);
    toolBar->show();
    if (!QTest::qWaitForWindowExposed(toolBar.get()))
        return nullptr;
    return toolBar;
}

QDialog* TestToolBar::clickEntry(ToolBar& toolBar, int position)
{
    const QList<QDialog*> before = dialogsOf(toolBar);
    ToolButton* button = toolBar.buttons().value(position);
    if (!button)
        return nullptr;
    m_pointer.click(button->mapToGlobal(button->rect().center()));
    if (!QTest::qWaitFor([&] { return dialogsOf(toolBar).size() > before.size(); }))
        return nullptr;
    QTest::qWait(100);
    QList<QDialog*> added = dialogsOf(toolBar);
    for (QDialog* old : before)
        added.removeOne(old);
    return added.size() == 1 ? added.first() : nullptr;
}

void TestToolBar::entries_data()
{
    QTest::addColumn<int>("showResellers");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("icons");
    QTest::newRow("without agents")
        << 0 << QStringList{"使用介绍", "功能设置", "有奖参与", "关于软件"}
        << QStringList{"explain", "set", "jiang", "about"};
    QTest::newRow("with agents") << 1
                                 << QStringList{"使用介绍", "代理合作", "功能设置", "有奖参与",
                                                "关于软件"}
                                 << QStringList{"explain", "daili", "set", "jiang", "about"};
    // Only 1 switches the entry on.
    QTest::newRow("other value") << 2 << QStringList{"使用介绍", "功能设置", "有奖参与", "关于软件"}
                                 << QStringList{"explain", "set", "jiang", "about"};
}

void TestToolBar::entries()
{
    QFETCH(int, showResellers);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, icons);
    const auto toolBar = showToolBar(showResellers);
    QVERIFY(toolBar);
    // Taller only where the labels' lines need it.
    QVERIFY(toolBar->height() >= 70);
    const QList<ToolButton*> buttons = toolBar->buttons();
    QCOMPARE(buttons.size(), labels.size());
    for (int i = 0; i < buttons.size(); ++i) {
        QCOMPARE(buttons[i]->text(), labels[i]);
        QCOMPARE(buttons[i]->height(), 70);
        const QImage icon = QImage(QStringLiteral(":/image/title/%1.png").arg(icons[i]))
                                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(icon.size(), QSize(32, 32));
        QCOMPARE(iconOf(*buttons[i]), icon);
        if (i > 0)
            QVERIFY(buttons[i - 1]->geometry().right() < buttons[i]->geometry().left());
    }
}

void TestToolBar::labelsStartWithTheCounts()
{
    // Today's count as the records read it at start.
    ToolBar toolBar(17);
    QCOMPARE(toolBar.countLabel()->text(),
             QStringLiteral("<font size=5>成功次数:17 失败次数:0</font>"));
    QVERIFY(toolBar.tipLabel()->text().isEmpty());
    QVERIFY(toolBar.coordinateLabel()->text().isEmpty());
    for (QLabel* label : {toolBar.countLabel(), toolBar.tipLabel(), toolBar.coordinateLabel()})
        QCOMPARE(label->parentWidget(), &toolBar);

    // What a tab tells shows in the labels.
    toolBar.slotShowCounts(12, 3);
    QCOMPARE(toolBar.countLabel()->text(),
             QStringLiteral("<font size=5>成功次数:12 失败次数:3</font>"));
    toolBar.slotShowTip(QStringLiteral("<font size=5>网页加载完成</font>"));
    QCOMPARE(toolBar.tipLabel()->text(), QStringLiteral("<font size=5>网页加载完成</font>"));
}

void TestToolBar::labelsShowTheirWholeText_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    // Every text the program writes into the toolbar's labels.
    const QStringList tips = {
        "<font size=5>网页正在加载中...</font>",
        "<font size=5>网页加载完成</font>",
        "<font size=5>该商品试用结束...</font>",
        "<font size=5 color='white'>您电脑分辨率不在软件支持范围内,"
        "在功能设置里重新设置免费申请按钮位置即可</font>",
        "<font size=5>正在初始化答案按钮...</font>",
        "<font size=5>答案按钮初始化完成...</font>",
        "<font size=5>正在查找答案...</font>",
        "<font size=5>答案查找完成...</font>",
        "<font size=5>正在试用途中...</font>",
        "<font size=5 color=white>获取失败,需手动填写个人信息才可申请</font>",
        "<font color=white size=5>抱歉，软件未找到答案，自己查看下吧</font>",
        "<font size=5 color=white>网页长时间没有响应,已停止加载,继续下一步</font>",
        "<font size=5 color=white>网页显示进程意外结束,正在重新加载</font>",
        "<font size=5>正在登陆试用首页面...</font>",
        "<font size=5>此商品今天已经申请成功,返回列表...</font>",
        "<font color=white size=5>淘宝试用上限已到...</font>",
        "",
    };
    for (const QString& tip : tips)
        QTest::newRow(qPrintable("tip " + tip)) << "tip" << tip;
    QTest::newRow("counts") << "count"
                            << "<font size=5>成功次数:12 失败次数:3</font>";
    QTest::newRow("large counts") << "count"
                                  << "<font size=5>成功次数:1234 失败次数:567</font>";
    QTest::newRow("coordinate")
        << "coordinate"
        << "<font size=4 color='white'><B>鼠标当前坐标X:1279 Y:799</B></font>";
}

void TestToolBar::labelsShowTheirWholeText()
{
    QFETCH(QString, label);
    QFETCH(QString, text);
    // Under a window as wide as the screen, as the main window shows it.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* toolBar = new ToolBar(0, &window);
    layout->addWidget(toolBar);
    layout->addStretch();
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QLabel* const labels[] = {toolBar->countLabel(), toolBar->tipLabel(),
                              toolBar->coordinateLabel()};
    QLabel* written = label == "count" ? labels[0] : label == "tip" ? labels[1] : labels[2];
    written->setText(text);
    QTest::qWait(50);

    const int fullHeight = written->hasHeightForWidth() ? written->heightForWidth(written->width())
                                                        : written->sizeHint().height();
    QVERIFY2(written->height() >= fullHeight,
             qPrintable(QStringLiteral("%1 < %2").arg(written->height()).arg(fullHeight)));
    // Each label lies inside the toolbar, one under the other.
    for (int i = 0; i < 3; ++i) {
        QVERIFY(labels[i]->isVisible());
        QVERIFY(toolBar->rect().contains(labels[i]->geometry()));
        if (i > 0)
            QVERIFY(labels[i - 1]->geometry().bottom() < labels[i]->geometry().top());
    }
}

void TestToolBar::clickOpensDialog_data()
{
    QTest::addColumn<int>("showResellers");
    QTest::addColumn<int>("position");
    QTest::addColumn<QByteArray>("dialogClass");
    // Empty: the dialog keeps the title it gives itself.
    QTest::addColumn<QString>("title");
    QTest::newRow("0 of 4") << 0 << 0 << QByteArray("UsageHelpDialog") << "使用说明";
    QTest::newRow("1 of 4") << 0 << 1 << QByteArray("SettingsDialog") << "功能设置";
    QTest::newRow("2 of 4") << 0 << 2 << QByteArray("MoodMailDialog") << "";
    QTest::newRow("3 of 4") << 0 << 3 << QByteArray("AboutUsDialog") << "关于软件";
    QTest::newRow("0 of 5") << 1 << 0 << QByteArray("UsageHelpDialog") << "使用说明";
    QTest::newRow("1 of 5") << 1 << 1 << QByteArray("ResellerDialog") << "代理合作";
    QTest::newRow("2 of 5") << 1 << 2 << QByteArray("SettingsDialog") << "功能设置";
    QTest::newRow("3 of 5") << 1 << 3 << QByteArray("MoodMailDialog") << "";
    QTest::newRow("4 of 5") << 1 << 4 << QByteArray("AboutUsDialog") << "关于软件";
}

void TestToolBar::clickOpensDialog()
{
    QFETCH(int, showResellers);
    QFETCH(int, position);
    QFETCH(QByteArray, dialogClass);
    QFETCH(QString, title);
    G_SHOW_TITLE = QStringLiteral("TitleOfTheProgramV1.2");
    const auto toolBar = showToolBar(showResellers);
    QVERIFY(toolBar);

    QDialog* dialog = clickEntry(*toolBar, position);
    QVERIFY(dialog);
    QCOMPARE(QByteArray(dialog->metaObject()->className()), dialogClass);
    if (title.isEmpty())
        title = MoodMailDialog().windowTitle();
    QCOMPARE(dialog->windowTitle(), title);
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isModal());
    QVERIFY(!QApplication::activeModalWidget());
}

void TestToolBar::everyClickOpensANewDialog()
{
    const auto toolBar = showToolBar(1);
    QVERIFY(toolBar);
    for (int position = 0; position < toolBar->buttons().size(); ++position) {
        QDialog* first = clickEntry(*toolBar, position);
        QVERIFY(first);
        // Out of the way, so that the second click reaches the button; the
        // wait lets the X server unmap it before the click arrives.
        first->hide();
        QTest::qWait(300);
        QDialog* second = clickEntry(*toolBar, position);
        QVERIFY2(second, qPrintable(QString::number(position)));
        QVERIFY(second != first);
        QCOMPARE(QByteArray(second->metaObject()->className()),
                 QByteArray(first->metaObject()->className()));
        QVERIFY(second->isVisible());
        second->hide();
        QTest::qWait(300);
    }
    QCOMPARE(dialogsOf(*toolBar).size(), 2 * toolBar->buttons().size());
}

void TestToolBar::otherIndexTextsOpenNothing_data()
{
    QTest::addColumn<int>("showResellers");
    QTest::addColumn<QString>("index");
    QTest::newRow("past the end of 4") << 0 << "4";
    QTest::newRow("past the end of 5") << 1 << "5";
    QTest::newRow("negative") << 1 << "-1";
    QTest::newRow("leading zero") << 1 << "01";
    QTest::newRow("blank around") << 1 << " 1";
    QTest::newRow("empty") << 1 << "";
    QTest::newRow("word") << 1 << "one";
}

void TestToolBar::otherIndexTextsOpenNothing()
{
    QFETCH(int, showResellers);
    QFETCH(QString, index);
    G_SHOW_SHOWDAILI = showResellers;
    ToolBar toolBar(0);
    toolBar.slotTurnPage(index);
    QTest::qWait(100);
    QVERIFY(dialogsOf(toolBar).isEmpty());
    // The same toolbar does open a dialog for a valid position.
    toolBar.slotTurnPage(QStringLiteral("0"));
    QCOMPARE(dialogsOf(toolBar).size(), 1);
}

PINDOR_TEST_MAIN(TestToolBar)
#include "tst_toolbar.moc"
