#include "ui/CShowWebMw.h"

#include "app/CCommon.h"
#include "app/Startup.h"
#include "persistence/CConfig.h"
#include "persistence/ConfigValues.h"
#include "persistence/RecordDatabase.h"

#include <QDebug>

CShowWebMw::CShowWebMw(QWidget* parent) : QWidget(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    setWindowFlags(Qt::FramelessWindowHint);
    CCommon::setMainBackColor(this);
    loadConfiguration();
    CCommon::setFolderAccess();
    openRecordDatabase();
    RecordDatabase::cleanOldRecords();
    buildWindow();
    startTimer(500);
}

void CShowWebMw::loadConfiguration()
{
    // The constructor ends the process when the file is missing.
    auto* config = new CConfig();
    config->loadConfig();
}

void CShowWebMw::openRecordDatabase()
{
    if (RecordDatabase::initDatabase())
        return;
    qDebug() << "数据文件缺少";
    CCommon::showMessage(QStringLiteral("提示"),
                         QStringLiteral("<font color=red size=4><B>程序因计算机权限无法安装，"
                                        "请联系</BR>客服QQ:") +
                             G_SHOW_QQ + QStringLiteral("解决</B></font>"),
                         this);
    Startup::endProcess(-1);
}

void CShowWebMw::buildWindow()
{
    // The title bar, toolbar and tabs are built on top of this.
    setWindowTitle(G_SHOW_TITLE);
}

void CShowWebMw::timerEvent(QTimerEvent* event)
{
    QWidget::timerEvent(event);
}
