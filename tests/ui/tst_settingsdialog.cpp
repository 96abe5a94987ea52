// The settings dialog on a real X server with a window manager, against a
// copy of the delivered configuration file.
#include "SiteCatalogue.h"
#include "TestRunner.h"
#include "TrialSite.h"
#include "app/Globals.h"
#include "persistence/AccountList.h"
#include "persistence/ConfigStore.h"
#include "persistence/ConfigValues.h"
#include "ui/SettingsDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <memory>

// Xlib's macros (None, Bool, ...) must come after every Qt header.
#include "platform/Platform.h"
#include "platform/x11/XDisplay.h"

#include "TestSupport.h"

namespace {

using Values = QMap<QString, QString>;

const QStringList kPositionNames = {"main_x", "tibtn_x", "zhi_x", "zhi_w",
                                    "main_y", "tibtn_y", "zhi_y", "zhi_h"};

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Values fileValues(const QString& path)
{
    const QSettings settings(path, QSettings::IniFormat);
    Values values;
    const QStringList keys = settings.allKeys();
    for (const QString& key : keys)
        values.insert(key, settings.value(key).toString());
    return values;
}

// Every in-memory value the dialog may touch, so a run can be compared whole.
QStringList memoryValues()
{
    return {QString::number(G_MAIN_SHOWCURSOR),
            QString::number(G_MAIN_WAITWIN),
            QString::number(G_MAIN_LOCATE),
            QString::number(G_MAIN_FAST),
            QString::number(G_POSITION_MAIN_X),
            QString::number(G_POSITION_MAIN_Y),
            QString::number(G_POSITION_TIBTN_X),
            QString::number(G_POSITION_TIBTN_Y),
            QString::number(G_POSITION_LIST_X),
            QString::number(G_POSITION_LIST_Y),
            QString::number(G_POSITION_LIST_W),
            QString::number(G_POSITION_LIST_H),
            QString::number(G_MAIN_AUTOLOGIN),
            G_MAIN_LGUSER,
            G_MAIN_LGPASSWD,
            G_MAIN_INCLUDEWORDS,
            G_MAIN_EXCLUDEWORDS,
            QString::number(G_MAIL_SUMMARY)};
}

template <typename T> T* child(QWidget* parent, const char* name)
{
    return parent->findChild<T*>(QLatin1String(name));
}

QList<QLineEdit*> positionFields(QWidget* dialog)
{
    // Same order as kPositionNames.
    QList<QLineEdit*> fields;
    for (const char* name : {"applyXEdit", "submitXEdit", "walkXEdit", "walkWidthEdit",
                             "applyYEdit", "submitYEdit", "walkYEdit", "walkHeightEdit"})
        fields.append(child<QLineEdit>(dialog, name));
    return fields;
}

QList<int> memoryPositions()
{
    return {G_POSITION_MAIN_X, G_POSITION_TIBTN_X, G_POSITION_LIST_X, G_POSITION_LIST_W,
            G_POSITION_MAIN_Y, G_POSITION_TIBTN_Y, G_POSITION_LIST_Y, G_POSITION_LIST_H};
}

QPushButton* buttonWithText(QWidget* parent, const QString& text)
{
    const QList<QPushButton*> buttons = parent->findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// A real pointer click through XTest, in the middle of the widget; on a
// check box in the middle of its box, as the row may be wider than its text.
bool realClick(QWidget* widget)
{
    QPoint at = widget->rect().center();
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(box);
        at = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center();
    }
    at = widget->mapToGlobal(at);
    return platform::instance().click(platform::Point{at.x(), at.y()});
}

// Asks the window manager to close the window, as its title-bar button does.
bool closeByWindowManager(QWidget* window)
{
    platform::XDisplay display;
    if (!display)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(window->winId());
    event.xclient.message_type = display.atom("_NET_CLOSE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2; // sent on the user's behalf
    XSendEvent(display.get(), display.root(), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display.get());
    return true;
}

// The window manager's stacking order, not only Qt's idea of the active window.
bool isOnTop(QWidget* window)
{
    platform::XDisplay display;
    const auto stack = display.windowList(display.root(), "_NET_CLIENT_LIST_STACKING");
    return !stack.empty() && stack.back() == static_cast<Window>(window->winId());
}

QWidget* topLevelTitled(const QString& title, QWidget* notThis = nullptr)
{
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window != notThis && window->isVisible() && window->windowTitle() == title)
            return window;
    }
    return nullptr;
}

// Texts of the dialog's labels, boxes and buttons in the order they are laid out.
void collectTexts(QLayout* layout, QStringList& texts);

void collectWidgetTexts(QWidget* widget, QStringList& texts)
{
    if (auto* label = qobject_cast<QLabel*>(widget))
        texts.append(label->text());
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        texts.append(button->text());
    else if (qobject_cast<QComboBox*>(widget))
        texts.append(QStringLiteral("[combo]"));
    else if (qobject_cast<QLineEdit*>(widget))
        texts.append(QStringLiteral("[edit]"));
    else if (qobject_cast<QSpinBox*>(widget))
        texts.append(QStringLiteral("[spin]"));
    else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        texts.append(QStringLiteral("{") + group->title());
        collectTexts(group->layout(), texts);
        texts.append(QStringLiteral("}"));
    }
}

void collectTexts(QLayout* layout, QStringList& texts)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget())
            collectWidgetTexts(item->widget(), texts);
        else if (item->layout()) {
            texts.append(QStringLiteral("("));
            collectTexts(item->layout(), texts);
            texts.append(QStringLiteral(")"));
        }
    }
}

} // namespace

class TestSettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowAsBuilt();
    void opensFromMemory_data();
    void opensFromMemory();
    void sureWritesOnlyItsKeys();
    void fieldTexts_data();
    void fieldTexts();
    void delayOutsideTheList_data();
    void delayOutsideTheList();
    void autoLoginOffKeepsTheLogin();
    void closingStoresNothing();
    void locateAndFastBoxes_data();
    void locateAndFastBoxes();
    void summaryMailBox_data();
    void summaryMailBox();
    void filterWords_data();
    void filterWords();
    void dayLimit_data();
    void dayLimit();
    void passwordIsNeverShownOrStoredInClear();
    void unsealablePasswordKeepsTheStoredOne();
    void savedAccountsAddedRemovedAndChosen();
    void helpWindows_data();
    void helpWindows();
    void siteCheckButton_data();
    void siteCheckButton();

private:
    SettingsDialog* openDialog();
    void pressSure();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ConfigStore> m_config;
    // The announcements of confirmed settings.
    std::unique_ptr<QSignalSpy> m_changed;
    QPointer<SettingsDialog> m_dialog;
    // The trial centre the site check looks at.
    TrialSite m_site;
};

void TestSettingsDialog::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    QVERIFY2(screen->virtualGeometry().size() == QSize(1280, 800), "needs a 1280x800 X screen");
}

void TestSettingsDialog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    const QString delivered = QFINDTESTDATA("../../dist/cxauto.xdv");
    QVERIFY(!delivered.isEmpty());
    const QString copy = m_dir->filePath(G_CONFIGFILE);
    QVERIFY(QFile::copy(delivered, copy));
    QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner));
    m_config = std::make_unique<ConfigStore>(nullptr, m_dir->path());
    m_config->loadConfig();
    m_changed = std::make_unique<QSignalSpy>(m_config.get(), &ConfigStore::sigSettingsChanged);
}

void TestSettingsDialog::cleanup()
{
    delete m_dialog;
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_config.reset();
    m_dir.reset();
}

SettingsDialog* TestSettingsDialog::openDialog()
{
    m_dialog = new SettingsDialog;
    m_dialog->show();
    m_dialog->activateWindow();
    // Real clicks land on whatever is on top. A machine busy with other
    // tests may take a while to show it.
    constexpr int kShowWaitMs = 20000;
    if (!QTest::qWaitForWindowActive(m_dialog, kShowWaitMs) ||
        !QTest::qWaitFor([this] { return isOnTop(m_dialog); }, kShowWaitMs)) {
        qWarning("the settings dialog is not the active window on top");
        return nullptr;
    }
    return m_dialog;
}

void TestSettingsDialog::pressSure()
{
    QPushButton* sure = child<QPushButton>(m_dialog, "sureButton");
    QVERIFY(sure);
    QVERIFY(realClick(sure));
    QTRY_VERIFY(m_dialog.isNull());
}

void TestSettingsDialog::windowAsBuilt()
{
    SettingsDialog* dialog = openDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("功能设置"));
    QVERIFY(!(dialog->windowFlags() & Qt::WindowContextHelpButtonHint));
    QCOMPARE(TestSupport::shownColour(dialog), QColor(Qt::white));
    QVERIFY(!dialog->isModal());

    const QStringList expected = {
        "<font color='red'>注意:如果配置更改生效请按确定，直接关闭窗口无法生效。</font>",
        // Two columns: the click groups, then the filter and the login.
        "(", "(", "{免费申请,提交按钮位置设置", "移动点击过程中显示光标", "(",
        "申请后计算机延时最长秒数:", "[combo]", ")", "(", "免费申请按钮", "X:", "[edit]",
        "Y:", "[edit]", ")", "(", "提交按钮", "X:", "[edit]", "Y:", "[edit]", ")",
        "自动定位按钮位置", "快速模式", "检查网站", "免费按钮位置设置使用文档", "}",
        "{随机自动试用设置", "(", "鼠标初始化位置", "X:", "[edit]", "Y:", "[edit]", ")", "(",
        "鼠标每次移动值:", "宽度:", "[edit]", "高度:", "[edit]", ")", "(", "每日上限", "[spin]",
        "个成功申请/账号", ")", "随机试用设置使用文档", "}", "{运行结束", "运行结束后发送汇总邮件",
        "发到“有奖参与”里设置的邮箱", "(", "自动运行最长", "[spin]", "分钟", ")", "}", ")", "(",
        "{过滤", "(", "只申请标题含有:", "[edit]", ")", "(", "不申请标题含有:", "[edit]", ")",
        "留空则不过滤；自动试用和多账户同步都按此过滤", "}", "{自动登录淘宝", "(",
        "用户名:", "[edit]", ")", "(", "密码:", "[edit]", ")", "保存信息，下次自动登录。",
        "注意:如淘宝提示验证码，请手动输入", "}", ")", ")", "确定"};
    QStringList texts;
    collectTexts(dialog->layout(), texts);
    QCOMPARE(texts, expected);

    auto* waitWin = child<QComboBox>(dialog, "waitWinBox");
    QStringList entries;
    for (int i = 0; i < waitWin->count(); ++i)
        entries.append(waitWin->itemText(i));
    QCOMPARE(entries, (QStringList{"4", "5", "6", "7", "8", "9", "10"}));

    // Nothing cut off: every text fits its control.
    const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
    for (const QLabel* label : labels)
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
}

void TestSettingsDialog::opensFromMemory_data()
{
    QTest::addColumn<int>("showCursor");
    QTest::addColumn<int>("autoLogin");
    QTest::addColumn<bool>("cursorChecked");
    QTest::addColumn<bool>("loginChecked");
    QTest::addColumn<bool>("loginShown");

    QTest::newRow("both on") << 1 << 1 << true << true << true;
    QTest::newRow("both off") << 0 << 0 << false << false << true;
    QTest::newRow("other values") << 2 << 5 << false << false << false;
    QTest::newRow("negative values") << -1 << -1 << false << false << false;
}

void TestSettingsDialog::opensFromMemory()
{
    QFETCH(int, showCursor);
    QFETCH(int, autoLogin);
    QFETCH(bool, cursorChecked);
    QFETCH(bool, loginChecked);
    QFETCH(bool, loginShown);
    // Memory only: the dialog must not read the file.
    const QList<int> positions = {101, 202, 303, 404, 105, 206, 307, 408};
    G_POSITION_MAIN_X = positions[0];
    G_POSITION_TIBTN_X = positions[1];
    G_POSITION_LIST_X = positions[2];
    G_POSITION_LIST_W = positions[3];
    G_POSITION_MAIN_Y = positions[4];
    G_POSITION_TIBTN_Y = positions[5];
    G_POSITION_LIST_Y = positions[6];
    G_POSITION_LIST_H = positions[7];
    G_MAIN_WAITWIN = 9;
    G_MAIN_SHOWCURSOR = showCursor;
    G_MAIN_AUTOLOGIN = autoLogin;
    G_MAIN_LGUSER = QStringLiteral("试用者");
    G_MAIN_LGPASSWD = QStringLiteral("pw-in-memory");

    SettingsDialog* dialog = openDialog();
    QVERIFY(dialog);
    QStringList shown;
    for (const QLineEdit* field : positionFields(dialog))
        shown.append(field->text());
    QStringList expected;
    for (int value : positions)
        expected.append(QString::number(value));
    QCOMPARE(shown, expected);
    QCOMPARE(child<QComboBox>(dialog, "waitWinBox")->currentText(), QStringLiteral("9"));
    QCOMPARE(child<QCheckBox>(dialog, "showCursorBox")->isChecked(), cursorChecked);
    QCOMPARE(child<QCheckBox>(dialog, "autoLoginBox")->isChecked(), loginChecked);
    QCOMPARE(child<QLineEdit>(dialog, "userEdit")->text(), loginShown ? G_MAIN_LGUSER : QString());
    QCOMPARE(child<QLineEdit>(dialog, "passwordEdit")->text(),
             loginShown ? G_MAIN_LGPASSWD : QString());
}

void TestSettingsDialog::sureWritesOnlyItsKeys()
{
    const QString file = m_config->configFile();
    const Values before = fileValues(file);
    SettingsDialog* dialog = openDialog();
    QVERIFY(dialog);
    const QList<QLineEdit*> fields = positionFields(dialog);
    for (int i = 0; i < fields.size(); ++i)
        fields[i]->setText(QString::number(1000 + i));
    QVERIFY(realClick(child<QCheckBox>(dialog, "showCursorBox")));
    QTRY_VERIFY(child<QCheckBox>(dialog, "showCursorBox")->isChecked());
    child<QComboBox>(dialog, "waitWinBox")->setCurrentText(QStringLiteral("7"));
    child<QLineEdit>(dialog, "userEdit")->setText(QStringLiteral(" 买家\t"));

    pressSure();

    const Values after = fileValues(file);
    Values expected = before;
    QList<int> expectedMemory;
    for (int i = 0; i < kPositionNames.size(); ++i) {
        expected[QStringLiteral("postion1280800/") + kPositionNames[i]] = QString::number(1000 + i);
        expectedMemory.append(1000 + i);
    }
    expected[QStringLiteral("main/showcursor")] = QStringLiteral("1");
    expected[QStringLiteral("main/waitwin")] = QStringLiteral("7");
    expected[QStringLiteral("main/lguser")] = ConfigStore::encodeBase64Text(QStringLiteral("买家"));
    QCOMPARE(after, expected);
    QCOMPARE(memoryPositions(), expectedMemory);
    QCOMPARE(G_MAIN_SHOWCURSOR.load(), 1);
    QCOMPARE(G_MAIN_WAITWIN.load(), 7);
    QCOMPARE(G_MAIN_LGUSER, QStringLiteral("买家"));
    QCOMPARE(m_changed->count(), 1);

    // What was stored is what the next load reads.
    const QStringList stored = memoryValues();
    m_config->loadConfig();
    QCOMPARE(memoryValues(), stored);
}

void TestSettingsDialog::fieldTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");

    QTest::newRow("blanks around") << QStringLiteral("  815 ") << 815;
    QTest::newRow("tabs around") << QStringLiteral("\t42\t") << 42;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("only blanks") << QStringLiteral("   ") << 0;
    QTest::newRow("letters") << QStringLiteral("abc") << 0;
    QTest::newRow("number then letters") << QStringLiteral("12px") << 0;
    QTest::newRow("blank inside") << QStringLiteral("1 2") << 0;
    QTest::newRow("too large for int") << QStringLiteral("99999999999") << 0;
    QTest::newRow("negative") << QStringLiteral(" -7") << -7;
}

void TestSettingsDialog::fieldTexts()
{
    QFETCH(QString, text);
    QFETCH(int, number);
    SettingsDialog* dialog = openDialog();
    QVERIFY(dialog);
    for (QLineEdit* field : positionFields(dialog))
        field->setText(text);

    pressSure();

    const Values after = fileValues(m_config->configFile());
    for (const QString& name : kPositionNames)
        QCOMPARE(after.value(QStringLiteral("postion1280800/") + name), QString::number(number));
    QCOMPARE(memoryPositions(), QList<int>(kPositionNames.size(), number));
}

void TestSettingsDialog::delayOutsideTheList_data()
{
    QTest::addColumn<int>("waitWin");
    QTest::addColumn<QString>("shown");

    QTest::newRow("below") << 3 << QStringLiteral("4");
    QTest::newRow("above") << 11 << QStringLiteral("4");
    QTest::newRow("zero") << 0 << QStringLiteral("4");
    QTest::newRow("negative") << -6 << QStringLiteral("4");
    QTest::newRow("last entry") << 10 << QStringLiteral("10");
    QTest::newRow("inside") << 5 << QStringLiteral("5");
}

void TestSettingsDialog::delayOutsideTheList()
{
    QFETCH(int, waitWin);
    QFETCH(QString, shown);
    ConfigStore::writeValue(m_config->configFile(), QStringLiteral("main/waitwin"),
                            QString::number(waitWin));
    m_config->loadConfig();
    QCOMPARE(G_MAIN_WAITWIN.load(), waitWin);

    SettingsDialog* dialog = openDialog();
    QVERIFY(dialog);
    QCOMPARE(child<QComboBox>(dialog, "waitWinBox")->currentText(), shown);
    pressSure();

    QCOMPARE(fileValues(m_config->configFile()).value(QStringLiteral("main/waitwin")), shown);
    QCOMPARE(G_MAIN_WAITWIN.load(), shown.toInt());
}

void TestSettingsDialog::locateAndFastBoxes_data()
{
    QTest::addColumn<int>("locate");
    QTest::addColumn<int>("fast");
    QTest::addColumn<bool>("clickLocate");
    QTest::addColumn<bool>("clickFast");

    QTest::newRow("both off, both switched on") << 0 << 0 << true << true;
    QTest::newRow("both on, both switched off") << 1 << 1 << true << true;
    QTest::newRow("locate on, only fast switched on") << 1 << 0 << false << true;
    QTest::newRow("other values show unchecked, stored as 0") << 2 << -1 << false << false;
}

// Shown from memory, stored by "确定" into the file and into memory.
void TestSettingsDialog::locateAndFastBoxes()
{
    QFETCH(int, locate);
    QFETCH(int, fast);
    QFETCH(bool, clickLocate);
    QFETCH(bool, clickFast);
    G_MAIN_LOCATE = locate;
    G_MAIN_FAST = fast;
    SettingsDialog* dialog = openDialog();
    QVERIFY(dialog);
    auto* locateBox = child<QCheckBox>(dialog, "locateBox");
    auto* fastBox = child<QCheckBox>(dialog, "fastBox");
    QCOMPARE(locateBox->isChecked(), locate == 1);
    QCOMPARE(fastBox->isChecked(), fast == 1);
    const bool locateAfter = (locate == 1) != clickLocate;
    const bool fastAfter = (fast == 1) != clickFast;
    // One click taken before the next: the pointer must not leave a box
    // before its release has arrived.
    if (clickLocate)
        QVERIFY(realClick(locateBox));
    QTRY_COMPARE(locateBox->isChecked(), locateAfter);
    if (clickFast)
        QVERIFY(realClick(fastBox));
    QTRY_COMPARE(fastBox->isChecked(), fastAfter);
    // Nothing is stored before "确定".
    QCOMPARE(G_MAIN_LOCATE.load(), locate);
    QCOMPARE(G_MAIN_FAST.load(), fast);

    pressSure();

    const Values after = fileValues(m_config->configFile());
    QCOMPARE(after.value(QStringLiteral("main/locate")), QString::number(locateAfter ? 1 : 0));
    QCOMPARE(after.value(QStringLiteral("main/fast")), QString::number(fastAfter ? 1 : 0));
    QCOMPARE(G_MAIN_LOCATE.load(), locateAfter ? 1 : 0);
    QCOMPARE(G_MAIN_FAST.load(), fastAfter ? 1 : 0);
}

void TestSettingsDialog::summaryMailBox_data()
{
    QTest::addColumn<int>("summary");
    QTest::addColumn<bool>("click");
    QTest::addColumn<int>("stored");

    QTest::newRow("off, switched on") << 0 << true << 1;
    QTest::newRow("on, switched off") << 1 << true << 0;
    QTest::newRow("on, left as it is") << 1 << false << 1;
    QTest::newRow("other value shows unchecked, stored as 0") << 2 << false << 0;
}

// Shown from memory; "确定" stores it into the file and memory, and the next
// load reads it back.
void TestSettingsDialog::summaryMailBox()
{
    QFETCH(int, summary);
    QFETCH(bool, click);
    QFETCH(int, stored);
    G_MAIL_SUMMARY = summary;
    SettingsDialog* dialog = openDialog();
    QVERIFY(dialog);
    auto* box = child<QCheckBox>(dialog, "summaryMailBox");
    QVERIFY(box);
    QCOMPARE(box->isChecked(), summary == 1);
    if (click)
        QVERIFY(realClick(box));
    QTRY_COMPARE(box->isChecked(), stored == 1);
    QCOMPARE(G_MAIL_SUMMARY, summary);

    pressSure();

    QCOMPARE(fileValues(m_config->configFile()).value(QStringLiteral("mail/summary")),
             QString::number(stored));
    QCOMPARE(G_MAIL_SUMMARY, stored);
    G_MAIL_SUMMARY = -1;
    m_config->loadConfig();
    QCOMPARE(G_MAIL_SUMMARY, stored);
}

void TestSettingsDialog::filterWords_data()
{
    QTest::addColumn<QString>("include");
    QTest::addColumn<QString>("exclude");
    QTest::addColumn<QString>("storedInclude");
    QTest::addColumn<QString>("storedExclude");
    QTest::newRow("blanks around and between")
        << QStringLiteral(" 陶瓷  玻璃 ") << QString() << QStringLiteral("陶瓷  玻璃") << QString();
    QTest::newRow("commas of both widths")
        << QStringLiteral("陶瓷,玻璃") << QStringLiteral("杯，碗") << QStringLiteral("陶瓷,玻璃")
        << QStringLiteral("杯，碗");
    QTest::newRow("cleared") << QString() << QStringLiteral("   ") << QString() << QString();
}

// The two fields show the words in memory and "确定" stores them trimmed, in
// the file and in memory; the next load reads them back unchanged.
void TestSettingsDialog::filterWords()
{
    QFETCH(QString, include);
    QFETCH(QString, exclude);
    QFETCH(QString, storedInclude);
    QFETCH(QString, storedExclude);
    G_MAIN_INCLUDEWORDS = QStringLiteral("旧的");
    G_MAIN_EXCLUDEWORDS = QStringLiteral("old words");
    SettingsDialog* dialog = openDialog();
    QVERIFY(dialog);
    auto* includeField = child<QLineEdit>(dialog, "includeWordsEdit");
    auto* excludeField = child<QLineEdit>(dialog, "excludeWordsEdit");
    QCOMPARE(includeField->text(), QStringLiteral("旧的"));
    QCOMPARE(excludeField->text(), QStringLiteral("old words"));
    includeField->setText(include);
    excludeField->setText(exclude);

    pressSure();

    QCOMPARE(G_MAIN_INCLUDEWORDS, storedInclude);
    QCOMPARE(G_MAIN_EXCLUDEWORDS, storedExclude);
    const Values file = fileValues(m_config->configFile());
    QCOMPARE(file.value(QStringLiteral("main/includewords")), storedInclude);
    QCOMPARE(file.value(QStringLiteral("main/excludewords")), storedExclude);
    G_MAIN_INCLUDEWORDS.clear();
    G_MAIN_EXCLUDEWORDS.clear();
    m_config->loadConfig();
    QCOMPARE(G_MAIN_INCLUDEWORDS, storedInclude);
    QCOMPARE(G_MAIN_EXCLUDEWORDS, storedExclude);
}

void TestSettingsDialog::dayLimit_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("inMemory");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    const QString day = QStringLiteral("main/daylimit");
    const QString run = QStringLiteral("main/runminutes");
    QTest::newRow("default lowered") << "dayLimitBox" << day << 20 << QStringLiteral("2") << 2;
    QTest::newRow("raised") << "dayLimitBox" << day << 5 << QStringLiteral("120") << 120;
    QTest::newRow("zero is not a limit") << "dayLimitBox" << day << 20 << QStringLiteral("0") << 20;
    QTest::newRow("run bound lowered")
        << "runMinutesBox" << run << 120 << QStringLiteral("30") << 30;
    QTest::newRow("run bound raised")
        << "runMinutesBox" << run << 120 << QStringLiteral("600") << 600;
    QTest::newRow("zero is no run bound")
        << "runMinutesBox" << run << 45 << QStringLiteral("0") << 45;
}

// The box shows the limit in memory; typed digits and "确定" store it in the
// file and in memory, and the next load reads it back.
void TestSettingsDialog::dayLimit()
{
    QFETCH(QString, box);
    QFETCH(QString, key);
    QFETCH(int, inMemory);
    QFETCH(QString, typed);
    QFETCH(int, stored);
    int& memory = key == QLatin1String("main/daylimit") ? G_MAIN_DAYLIMIT : G_MAIN_RUNMINUTES;
    memory = inMemory;
    SettingsDialog* dialog = openDialog();
    QVERIFY(dialog);
    auto* field = child<QSpinBox>(dialog, box.toLatin1().constData());
    QVERIFY(field);
    QCOMPARE(field->value(), inMemory);
    field->selectAll();
    QTest::keyClicks(field, typed);
    // An entry the box cannot take leaves the value it had.
    field->interpretText();

    pressSure();

    QCOMPARE(memory, stored);
    QCOMPARE(fileValues(m_config->configFile()).value(key), QString::number(stored));
    memory = 1;
    m_config->loadConfig();
    QCOMPARE(memory, stored);
}

void TestSettingsDialog::autoLoginOffKeepsTheLogin()
{
    const QString file = m_config->configFile();
    ConfigStore::writeValue(file, QStringLiteral("main/autologin"), QStringLiteral("1"));
    ConfigStore::writeValue(file, QStringLiteral("main/lguser"),
                            ConfigStore::encodeBase64Text(QStringLiteral("淘宝用户")));
    ConfigStore::writeValue(file, QStringLiteral("main/lgpasswd"),
                            ConfigStore::protectedText(QStringLiteral("s3cret-登录")));
    m_config->loadConfig();
    QCOMPARE(G_MAIN_LGPASSWD, QStringLiteral("s3cret-登录"));

    SettingsDialog* dialog = openDialog();
    QVERIFY(dialog);
    auto* autoLogin = child<QCheckBox>(dialog, "autoLoginBox");
    QVERIFY(autoLogin->isChecked());
    QVERIFY(realClick(autoLogin));
    QTRY_VERIFY(!autoLogin->isChecked());
    pressSure();

    const Values after = fileValues(file);
    QCOMPARE(after.value(QStringLiteral("main/autologin")), QStringLiteral("0"));
    QCOMPARE(ConfigStore::decodeBase64Text(after.value(QStringLiteral("main/lguser"))),
             QStringLiteral("淘宝用户"));
    QCOMPARE(ConfigStore::passwordFrom(after.value(QStringLiteral("main/lgpasswd"))),
             QStringLiteral("s3cret-登录"));
    QCOMPARE(G_MAIN_AUTOLOGIN, 0);
    QCOMPARE(G_MAIN_LGUSER, QStringLiteral("淘宝用户"));
    QCOMPARE(G_MAIN_LGPASSWD, QStringLiteral("s3cret-登录"));
}

void TestSettingsDialog::closingStoresNothing()
{
    const QString file = m_config->configFile();
    const QByteArray before = readAll(file);
    const QStringList memoryBefore = memoryValues();
    SettingsDialog* dialog = openDialog();
    QVERIFY(dialog);
    for (QLineEdit* field : positionFields(dialog))
        field->setText(QStringLiteral("1"));
    child<QLineEdit>(dialog, "userEdit")->setText(QStringLiteral("someone"));
    child<QLineEdit>(dialog, "passwordEdit")->setText(QStringLiteral("typed"));
    child<QLineEdit>(dialog, "includeWordsEdit")->setText(QStringLiteral("陶瓷"));
    child<QLineEdit>(dialog, "excludeWordsEdit")->setText(QStringLiteral("玻璃"));
    QVERIFY(realClick(child<QCheckBox>(dialog, "autoLoginBox")));
    QTRY_VERIFY(child<QCheckBox>(dialog, "autoLoginBox")->isChecked());
    child<QComboBox>(dialog, "waitWinBox")->setCurrentIndex(6);

    QVERIFY(closeByWindowManager(dialog));
    QTRY_VERIFY(m_dialog.isNull() || !m_dialog->isVisible());

    QCOMPARE(readAll(file), before);
    QCOMPARE(memoryValues(), memoryBefore);
    QCOMPARE(m_changed->count(), 0);
}

void TestSettingsDialog::passwordIsNeverShownOrStoredInClear()
{
    const QString password = QStringLiteral("Hunter2-口令");
    SettingsDialog* dialog = openDialog();
    QVERIFY(dialog);
    auto* field = child<QLineEdit>(dialog, "passwordEdit");
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    field->setFocus();
    // keyClicks types Latin-1 only; the rest comes as an input method would give it.
    QTest::keyClicks(field, QStringLiteral("  Hunter2-"));
    field->insert(QStringLiteral("口令 "));
    QCOMPARE(field->text().trimmed(), password);
    QVERIFY(!field->displayText().contains(QStringLiteral("Hunter")));

    // Copying out of the field gives nothing of the password.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    field->selectAll();
    field->copy();
    QVERIFY(!QApplication::clipboard()->text().contains(QStringLiteral("Hunter")));

    pressSure();

    const QByteArray content = readAll(m_config->configFile());
    QVERIFY(!content.isEmpty());
    QVERIFY(!content.contains(password.toUtf8()));
    QVERIFY(!content.contains("Hunter"));
    QVERIFY(!content.contains(password.toUtf8().toBase64()));
    const QString stored = fileValues(m_config->configFile()).value("main/lgpasswd");
    QVERIFY(platform::instance().isProtected([&] {
        const QByteArray blob = QByteArray::fromBase64(stored.toLatin1());
        return std::vector<uint8_t>(blob.begin(), blob.end());
    }()));
    QCOMPARE(ConfigStore::passwordFrom(stored), password);
    QCOMPARE(G_MAIN_LGPASSWD, password);
}

// The key file's place holds a folder: the platform cannot seal. The user is
// told, and the file keeps the password it held.
void TestSettingsDialog::unsealablePasswordKeepsTheStoredOne()
{
    const QString file = m_config->configFile();
    const QString old = ConfigStore::protectedText(QStringLiteral("old-口令"));
    QVERIFY(!old.isEmpty());
    ConfigStore::writeValue(file, QStringLiteral("main/lgpasswd"), old);
    m_config->loadConfig();

    QTemporaryDir brokenData;
    QVERIFY(QDir().mkpath(brokenData.filePath(QStringLiteral("PindorS/secret.key"))));
    const QByteArray ownData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", brokenData.path().toUtf8());
    const auto restore = qScopeGuard([&ownData] { qputenv("XDG_DATA_HOME", ownData); });
    QVERIFY(ConfigStore::protectedText(QStringLiteral("x")).isEmpty());

    SettingsDialog* dialog = openDialog();
    QVERIFY(dialog);
    const QString typed = QStringLiteral("new-Secret-7");
    child<QLineEdit>(dialog, "passwordEdit")->setText(typed);
    QStringList shown;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&shown] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown << box->windowTitle() + QLatin1Char('|') + box->text();
            box->buttons().first()->click();
        }
    });
    answer.start(50);
    pressSure();

    QCOMPARE(shown, QStringList{QStringLiteral("提示|") + ConfigStore::PasswordNotSealedText});
    QVERIFY(ConfigStore::PasswordNotSealedText.contains(
        QStringLiteral("密码无法加密保存，未保存密码")));
    QCOMPARE(fileValues(file).value(QStringLiteral("main/lgpasswd")), old);
    QVERIFY(!readAll(file).contains(typed.toUtf8()));
    QVERIFY(!readAll(file).contains(typed.toUtf8().toBase64()));
}

void TestSettingsDialog::helpWindows_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("resource");

    QTest::newRow("button positions") << QStringLiteral("免费按钮位置设置使用文档")
                                      << QStringLiteral("免费申请,提交按钮位置设置值")
                                      << QSize(990, 618) << QStringLiteral(":/html/shou_exp.html");
    QTest::newRow("pointer walk") << QStringLiteral("随机试用设置使用文档")
                                  << QStringLiteral("随机自动试用设置值") << QSize(1019, 723)
                                  << QStringLiteral(":/html/zhi_exp.html");
}

void TestSettingsDialog::helpWindows()
{
    QFETCH(QString, button);
    QFETCH(QString, title);
    QFETCH(QSize, size);
    QFETCH(QString, resource);
    SettingsDialog* dialog = openDialog();
    QVERIFY(dialog);
    QPushButton* help = buttonWithText(dialog, button);
    QVERIFY(help);

    QVERIFY(realClick(help));
    QTRY_VERIFY(topLevelTitled(title));
    QPointer<QWidget> first = topLevelTitled(title);
    QVERIFY(QTest::qWaitForWindowExposed(first));
    QCOMPARE(first->parentWidget(), nullptr);
    QVERIFY(!first->isModal());
    QCOMPARE(first->size(), size);
    QCOMPARE(first->minimumSize(), size);
    QCOMPARE(first->maximumSize(), size);
    QVERIFY(!(first->windowFlags() & Qt::WindowContextHelpButtonHint));
    QCOMPARE(TestSupport::shownColour(first), QColor(Qt::white));

    auto* browser = first->findChild<QTextBrowser*>();
    QVERIFY(browser);
    QVERIFY(!browser->openLinks());
    QVERIFY(!browser->openExternalLinks());
    // No frame around the page: its text reaches the browser's edges.
    QCOMPARE(browser->frameWidth(), 0);
    QTextDocument page;
    QFile html(resource);
    if (html.open(QIODevice::ReadOnly))
        page.setHtml(QString::fromUtf8(html.readAll()));
    QCOMPARE(browser->toPlainText(), page.toPlainText());

    // The dialog going away leaves the page open; another click opens another.
    child<QLineEdit>(dialog, "userEdit")->setText(QStringLiteral("x"));
    dialog->raise();
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QTRY_VERIFY(isOnTop(dialog));
    QVERIFY(realClick(help));
    QTRY_VERIFY(topLevelTitled(title, first));
    delete m_dialog;
    QVERIFY(!first.isNull());
    QVERIFY(first->isVisible());
}

// Accounts are added from the login fields and shown by name only; one of
// them becomes the automatic login through those fields. "确定" stores the
// list sealed, with the login in main/ as before.
void TestSettingsDialog::savedAccountsAddedRemovedAndChosen()
{
    const QList<AccountList::Account> typed = {
        {QStringLiteral("甲账号"), QStringLiteral("Pw-甲-1")},
        {QStringLiteral("beta"), QStringLiteral("Pw-beta-2")},
        {QStringLiteral("gamma"), QStringLiteral("Pw-gamma-3")}};
    SettingsDialog* dialog = openDialog();
    QVERIFY(dialog);
    auto* user = child<QLineEdit>(dialog, "userEdit");
    auto* password = child<QLineEdit>(dialog, "passwordEdit");
    auto* list = child<QListWidget>(dialog, "accountList");
    QCOMPARE(list->count(), 0);
    for (const AccountList::Account& account : typed) {
        user->setText(QLatin1Char(' ') + account.name);
        password->setText(account.password + QLatin1Char(' '));
        const int before = list->count();
        QVERIFY(realClick(child<QPushButton>(dialog, "addAccountButton")));
        QTRY_COMPARE(list->count(), before + 1);
    }
    list->setCurrentRow(1);
    QVERIFY(realClick(child<QPushButton>(dialog, "removeAccountButton")));
    QTRY_COMPARE(list->count(), 2);
    list->setCurrentRow(1);
    QVERIFY(realClick(child<QPushButton>(dialog, "autoAccountButton")));
    QTRY_COMPARE(user->text(), QStringLiteral("gamma"));
    QCOMPARE(password->text(), QStringLiteral("Pw-gamma-3"));
    QStringList shown;
    for (int row = 0; row < list->count(); ++row)
        shown << list->item(row)->text();
    QCOMPARE(shown, (QStringList{QStringLiteral("甲账号"), QStringLiteral("gamma (自动登录)")}));

    pressSure();

    const QString file = m_config->configFile();
    QCOMPARE(AccountList::read(file).accounts(),
             (QList<AccountList::Account>{typed.at(0), typed.at(2)}));
    QCOMPARE(ConfigStore::decodeBase64Text(fileValues(file).value("main/lguser")),
             QStringLiteral("gamma"));
    QCOMPARE(ConfigStore::passwordFrom(fileValues(file).value("main/lgpasswd")),
             QStringLiteral("Pw-gamma-3"));
    const QByteArray content = readAll(file);
    for (const AccountList::Account& account : typed) {
        QVERIFY(!content.contains(account.password.toUtf8()));
        QVERIFY(!content.contains(account.password.toUtf8().toBase64()));
    }
    // Opened again, the list is read back from the file.
    dialog = openDialog();
    QVERIFY(dialog);
    QCOMPARE(child<QListWidget>(dialog, "accountList")->count(), 2);
}

void TestSettingsDialog::siteCheckButton_data()
{
    QTest::addColumn<bool>("loginSaved");
    QTest::addColumn<QStringList>("shown");

    const SiteItem* first = SiteCatalogue::item(1);
    QTest::newRow("practice centre")
        << true
        << QStringList{"检查结果: 通过", "登录成功",
                       "问题: " + first->question + "，答案: " + first->answer,
                       "页面确认 免费申请按钮可见且可以点到: 是", "建议: main/locate=1"};
    QTest::newRow("no saved login")
        << false << QStringList{"检查结果: 没有通过", "没有保存的登录", "列表页没有读到试用品"};
}

// "检查网站" checks the site with the saved settings and shows what it
// found in the dialog; it stores nothing and applies for nothing.
void TestSettingsDialog::siteCheckButton()
{
    QFETCH(bool, loginSaved);
    QFETCH(QStringList, shown);
    if (!m_site.isRunning())
        QVERIFY(m_site.start());
    m_site.clearRecords();
    const SiteAccount& account = SiteCatalogue::accounts().constFirst();
    // Saved as the program keeps them; the check reads what the store loaded.
    const QString ini = m_config->configFile();
    m_site.pointConfigAt(ini);
    ConfigStore::writeValue(ini, QStringLiteral("main/itemprefixes"), m_site.itemPagePrefixes());
    ConfigStore::writeValue(ini, QStringLiteral("main/lguser"),
                            loginSaved ? ConfigStore::encodeBase64Text(account.name) : QString());
    ConfigStore::writeValue(ini, QStringLiteral("main/lgpasswd"),
                            loginSaved ? ConfigStore::protectedText(account.password) : QString());
    ConfigStore::writeValue(ini, QStringLiteral("main/locate"), 0);
    ConfigStore::removeGroup(ini, QStringLiteral("deid"));
    m_config->loadConfig();
    QCOMPARE(m_config->trialSettings().user, loginSaved ? account.name : QString());
    const QByteArray file = readAll(m_config->configFile());
    const QStringList memory = memoryValues();

    SettingsDialog* dialog = openDialog();
    QVERIFY(dialog);
    auto* report = child<QPlainTextEdit>(dialog, "siteCheckReport");
    auto* button = child<QPushButton>(dialog, "siteCheckButton");
    QVERIFY(report && button);
    QVERIFY(!report->isVisible());
    QVERIFY(realClick(button));
    QTRY_VERIFY(report->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 120000);

    const QStringList lines = report->toPlainText().split(QLatin1Char('\n'));
    for (const QString& line : shown) {
        QVERIFY2(std::any_of(lines.cbegin(), lines.cend(),
                             [&line](const QString& at) { return at.startsWith(line); }),
                 qPrintable(line + "\n--\n" + report->toPlainText()));
    }
    QVERIFY(!report->toPlainText().contains(account.password));
    // The check's window is gone again, the dialog as it was.
    QTRY_VERIFY(!topLevelTitled(QStringLiteral("检查网站")));
    QVERIFY(m_dialog);
    QCOMPARE(readAll(m_config->configFile()), file);
    QCOMPARE(memoryValues(), memory);
    QCOMPARE(m_changed->count(), 0);
    QVERIFY(m_site.applications().isEmpty());
    QCOMPARE(m_site.logins().size(), loginSaved ? 1 : 0);
}

PINDOR_TEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
