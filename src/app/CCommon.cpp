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
    const QByteArray utf8 = title.left(platform::kTitleUnits).toUtf8();
    return platform::instance().raiseWindowByTitle(utf8.toStdString());
}

QString CCommon::foregroundTitle()
{
    return fromUtf8(platform::instance().foregroundWindowTitle()).left(platform::kTitleUnits);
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
    QWebEnginePage page(&profile);
    return loadPageHtml(page, url, timeoutMs);
}

QString CCommon::loadPageHtml(QWebEnginePage& page, const QUrl& url, int timeoutMs)
{
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    const QMetaObject::Connection loaded =
        QObject::connect(&page, &QWebEnginePage::loadFinished, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    page.load(url);
    loop.exec();
    // A load that finishes late must not end the wait for the markup.
    QObject::disconnect(loaded);

    // Shared with the callback, which may come after this function has returned.
    struct Markup
    {
        QString html;
        bool received = false;
        QEventLoop* waiting = nullptr;
    };
    auto markup = std::make_shared<Markup>();
    markup->waiting = &loop;
    page.toHtml([markup](const QString& html) {
        markup->html = html;
        markup->received = true;
        if (markup->waiting)
            markup->waiting->quit();
    });
    if (!markup->received) {
        if (!deadline.isActive())
            deadline.start(1000);
        loop.exec();
    }
    markup->waiting = nullptr;
    return markup->html;
}

bool CCommon::setFolderAccess()
{
    const QString folder = QCoreApplication::applicationDirPath();
    const bool writable = QFileInfo(folder).isWritable();
    qDebug() << (writable ? "program folder is writable:" : "program folder is not writable:")
             << folder;
    return writable;
}
