// The message box and the background colours every window of the program uses.
#include "TestRunner.h"
#include "widgets/DialogLook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "TestSupport.h"

namespace {

// Filled by the timer callback while the box is still up and compared once showMessage has
// returned.
struct ShownBox
{
    QString title;
    QString text;
    QColor background;
    QStringList buttons;
    QWidget* parent = nullptr;
    bool iconless = false;
};

// Reads the modal box once it is up, then presses its only button.
void inspectAndClose(ShownBox* seen)
{
    // The timer has to be armed before showMessage, whose modal event loop then runs the callback.
    // If no message box is up yet, it tries again every 50 ms, so seen must stay alive until one
    // is found.
    QTimer::singleShot(50, [seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            inspectAndClose(seen);
            return;
        }
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->background = TestSupport::shownColour(box);
        seen->parent = box->parentWidget();
        seen->iconless = box->icon() == QMessageBox::NoIcon;
        for (QAbstractButton* button : box->buttons())
            seen->buttons << button->text();
        // Clicking comes last because it ends the modal box, so everything has to be read from it
        // beforehand.
        box->buttons().first()->click();
    });
}

} // namespace

class TestDialogLook : public QObject
{
    Q_OBJECT

private slots:
    void showMessage();
    void backColorCoversAllGroups();
};

void TestDialogLook::showMessage()
{
    QWidget parent;
    parent.show();
    // One pass has no owner, the other a visible one. The cast gives both list entries the same
    // type, which the braced list needs.
    for (QWidget* owner : {static_cast<QWidget*>(nullptr), &parent}) {
        ShownBox seen;
        inspectAndClose(&seen);
        DialogLook::showMessage(QStringLiteral("提示"),
                                QStringLiteral("<font color=red>说明</font>"), owner);
        QCOMPARE(seen.title, QStringLiteral("提示"));
        QCOMPARE(seen.text, QStringLiteral("<font color=red>说明</font>"));
        QCOMPARE(seen.background, QColor(Qt::white));
        QCOMPARE(seen.buttons, QStringList{QStringLiteral("确定")});
        QCOMPARE(seen.parent, owner);
        QVERIFY(seen.iconless);
    }
}

void TestDialogLook::backColorCoversAllGroups()
{
    QWidget widget;
    DialogLook::setMainBackColor(&widget);
    // A palette holds a separate brush for each group, so a colour set for Active alone would be
    // lost on an unfocused or disabled window.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QBrush brush = widget.palette().brush(group, QPalette::Window);
        QCOMPARE(brush.color(), QColor(119, 157, 238, 255));
        QCOMPARE(brush.style(), Qt::SolidPattern);
    }
    // Reusing the widget shows that a later colour replaces the earlier one.
    DialogLook::setBackColor(&widget, 254, 254, 254);
    QCOMPARE(widget.palette().color(QPalette::Disabled, QPalette::Window), QColor(254, 254, 254));
}

PINDOR_TEST_MAIN(TestDialogLook)
#include "tst_dialoglook.moc"
