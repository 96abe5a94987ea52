#include "app/CCommon.h"

#include "platform/Platform.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWidget>

#include <memory>

namespace {

// The window-title buffer of 260 units holds 259 characters and the terminator.
constexpr int kTitleUnits = 259;

QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

int CCommon::showMessage(const QString& title, const QString& text, QWidget* parent)
{
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setStyleSheet(QStringLiteral("background-color:white"));
    box.setText(text);
    box.setIcon(QMessageBox::NoIcon);
    box.addButton(QStringLiteral("确定"), QMessageBox::ActionRole);
    return box.exec();
}

void CCommon::setBackColor(QWidget* widget, int red, int green, int blue)
{
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(QColor(red, green, blue, 255)));
    widget->setPalette(palette);
}

void CCommon::setMainBackColor(QWidget* widget)
{
    setBackColor(widget, 119, 157, 238);
}

bool CCommon::raiseWindowByTitle(const QString& title)
{
    const QByteArray utf8 = title.left(kTitleUnits).toUtf8();
    return platform::instance().raiseWindowByTitle(utf8.toStdString());
}

QString CCommon::foregroundTitle()
{
    return fromUtf8(platform::instance().foregroundWindowTitle()).left(kTitleUnits);
}

QString CCommon::processName(quint32 processId)
{
    return fromUtf8(platform::instance().processFileName(processId));
}

QString CCommon::foregroundProcessName()
{
    return processName(platform::instance().foregroundProcessId());
}

QString CCommon::loadPageHtml(const QUrl& url, int timeoutMs)
{
    // An off-the-record profile of its own: no cookies shared with the trial tabs.
    QWebEngineProfile profile;
    auto page = std::make_unique<QWebEnginePage>(&profile);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(page.get(), &QWebEnginePage::loadFinished, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    page->load(url);
    loop.exec();

    QString html;
    bool received = false;
    page->toHtml([&](const QString& markup) {
        html = markup;
        received = true;
        loop.quit();
    });
    if (!received) {
        if (!deadline.isActive())
            deadline.start(1000);
        loop.exec();
    }
    page.reset(); // before the locals that a late callback would touch

    return html;
}

bool CCommon::setFolderAccess()
{
    const QString folder = QCoreApplication::applicationDirPath();
    const bool writable = QFileInfo(folder).isWritable();
    qDebug() << (writable ? "program folder is writable:" : "program folder is not writable:")
             << folder;
    return writable;
}
