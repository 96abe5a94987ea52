#include "ui/SiteCheckRun.h"

#include "persistence/ConfigStore.h"
#include "trial/SiteCheck.h"
#include "trial/TrialView.h"

#include <QDebug>
#include <QEventLoop>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace {

void printLines(const QStringList& lines, FILE* stream)
{
    for (const QString& line : lines) {
        std::fputs(line.toUtf8().constData(), stream);
        std::fputc('\n', stream);
    }
    std::fflush(stream);
}

} // namespace

int SiteCheckRun::exec()
{
    // Read only: no catalogue refresh is installed, so nothing is written back.
    ConfigStore config;
    if (!config.isPresent()) {
        qDebug("配置文件不存在");
        printLines({QStringLiteral("配置文件不存在: ") + config.configFile()}, stderr);
        return 1;
    }
    config.loadConfig();

    const std::unique_ptr<TrialView> view(SiteCheck::createView(&config.trialSettings()));
    SiteCheck check(view.get(), SiteCheck::Settings::from(config.trialSettings()));
    QEventLoop loop;
    QObject::connect(&check, &SiteCheck::finished, &loop, &QEventLoop::quit);
    check.start();
    // Every step of the check ends within its own limit.
    loop.exec();

    const SiteCheckReport& report = check.report();
    printLines(report.findings(), stdout);
    printLines(report.problems(), stderr);
    return report.exitCode();
}
