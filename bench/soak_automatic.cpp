// A soak of the automatic walk: the program as a process, walking the practice
// centre's endless category for a number of minutes (at the fast pace unless
// told). Each
// minute it reports what the centre received, the records the program wrote
// and the memory of the program's whole process tree; at the end the rates,
// the repeats and the memory growth after the first five minutes.
// Needs a real X screen of 1280x800 with a window manager, as scripts/test
// starts them; bench/soak.sh does all of it:
//   bench/soak.sh 30 1 1        (minutes, main/locate, main/fast)
// bench/walkrates.sh runs the grid and the list walk at both paces.
#include "PageShape.h"
#include "PickerKeys.h"
#include "ProgramFolder.h"
#include "RecordReader.h"
#include "SiteCatalogue.h"
#include "SitePages.h"
#include "SiteScreen.h"
#include "TrialSite.h"
#include "XTestPointer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <QUrlQuery>

#include <cstdio>

using namespace SiteScreen;

namespace {

constexpr int kWait = 60000;
const QString kUser = QStringLiteral("soak");

// The resident memory, in kB, of `root` and every process below it.
qint64 treeMemoryKb(qint64 root)
{
    QHash<qint64, qint64> parentOf;
    QHash<qint64, qint64> rssOf;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("PPid:"))
                parentOf[pid] = line.mid(5).trimmed().toLongLong();
            else if (line.startsWith("VmRSS:"))
                rssOf[pid] = line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    qint64 total = 0;
    for (auto it = rssOf.cbegin(); it != rssOf.cend(); ++it) {
        for (qint64 pid = it.key(); pid > 1; pid = parentOf.value(pid, 0)) {
            if (pid == root) {
                total += it.value();
                break;
            }
        }
    }
    return total;
}

int successRows(const QString& databasePath)
{
    const RecordReader records(databasePath);
    return records.isOpen() ? int(records.userRows("murl", "mstate = '申请成功'").size()) : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int minutes = qMax(1, app.arguments().value(1, QStringLiteral("30")).toInt());
    const int locate = app.arguments().value(2, QStringLiteral("1")).toInt();
    const int fast = app.arguments().value(3, QStringLiteral("1")).toInt();
    // The form of the list's item links (PageShape::Links: query, path,
    // relative, extra, script).
    const PageShape shape = PageShape::fromQuery(
        QUrlQuery(QStringLiteral("links=") + app.arguments().value(4, QStringLiteral("query"))));
    XTestPointer pointer;
    TrialSite site;
    site.setEndless(true);
    if (!pointer.isOpen() || !site.start()) {
        std::fprintf(stderr, "no X server or no port for the centre\n");
        return 1;
    }

    const QPoint origin = pageOrigin();
    ProgramFolder folder;
    site.pointConfigAt(folder.configPath(), shape);
    folder.set("main/itemprefixes", site.itemPagePrefixes().first());
    folder.set("show/showzhi", 1);
    folder.set("main/renew", 1);
    folder.setAutoLogin(kUser, QStringLiteral("soak-Pa55"));
    folder.set("main/showcursor", 1);
    folder.set("main/fast", fast);
    folder.set("main/locate", locate);
    setButtonPositions(folder, origin);
    setWalkGrid(folder, origin);

    QProcess* program = folder.start(&app);
    if (!QTest::qWaitFor([&folder] { return folder.log().contains(QStringLiteral("首页面地址:")); },
                         kWait)) {
        std::fprintf(stderr, "the program did not log in and open its list\n");
        stop(program);
        return 1;
    }
    pointer.click(kAutomaticTab);
    QTest::qWait(500);
    pointer.click(kStartButton);
    QTest::qWait(1500);
    const SiteCategory endless = SiteCatalogue::endlessCategory();
    PickerKeys::choose(pointer, {endless.name + QLatin1Char('&') + endless.id}, true);

    std::printf("minute  applications  per-minute  repeats  success-rows  tree-memory-MB\n");
    QList<qint64> memory;
    int lastCount = 0;
    for (int minute = 1; minute <= minutes; ++minute) {
        QTest::qWait(60000);
        const QList<SiteApplication> applied = site.applications();
        QSet<int> seen;
        int repeats = 0;
        for (const SiteApplication& application : applied)
            repeats += seen.contains(application.itemId) ? 1 : (seen.insert(application.itemId), 0);
        memory << treeMemoryKb(program->processId());
        std::printf("%6d  %12lld  %10lld  %7d  %12d  %14.1f\n", minute, qint64(applied.size()),
                    qint64(applied.size() - lastCount), repeats, successRows(folder.databasePath()),
                    memory.last() / 1024.0);
        std::fflush(stdout);
        lastCount = int(applied.size());
    }

    pointer.click(kQuitButton);
    program->waitForFinished(kWait);
    const QList<SiteApplication> applied = site.applications();
    QSet<int> distinct;
    for (const SiteApplication& application : applied)
        distinct.insert(application.itemId);
    const int rows = successRows(folder.databasePath());
    const qint64 settled = memory.value(qMin(4, int(memory.size()) - 1));
    const double growth = settled > 0 ? 100.0 * (memory.last() - settled) / settled : 0.0;
    std::printf("\napplications %lld in %d min: %.1f a minute; repeats %lld; success rows %d "
                "(%s the applications received); memory growth after minute 5: %.1f %%\n",
                qint64(applied.size()), minutes, double(applied.size()) / minutes,
                qint64(applied.size() - distinct.size()), rows,
                rows == applied.size() ? "equal to" : "NOT equal to", growth);
    stop(program);
    return 0;
}
