/*
 * Turns the argument list into one RunOptions value: either a mode to run, or a text and an exit
 * code with which to end at once. parse() builds the help text first, because mistakes carry it
 * too, and settles help and version before it checks how the options combine. Mistakes go through
 * fail(), whose nonzero code later makes printOutput() choose standard error.
 */
#include "app/RunOptions.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>

namespace {

#define PINDOR_TEXT(x) #x
// The extra step expands the macro first; PINDOR_TEXT(PINDOR_VERSION) alone would give the name
// "PINDOR_VERSION", not its value.
#define PINDOR_EXPANDED_TEXT(x) PINDOR_TEXT(x)

const QString kAutomatic = QStringLiteral("automatic");
const QString kSync = QStringLiteral("sync");

} // namespace

RunOptions RunOptions::parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "试用助手。不带选项时照常打开窗口。\n"
        "--run automatic: 依次登录每个已保存的账号, 随机自动试用已选择的种类, "
        "到每日上限或种类结束为止, 然后写汇总并退出。\n"
        "--run sync --from 账号: 把该账号最近一天的成功记录同步到其他所有已保存的账号, "
        "然后写汇总并退出。\n"
        "--check-site: 检查网站: 登录, 读列表页, 打开一个申请页, 找答案和免费申请按钮, "
        "不申请; 结果逐行写到标准输出, 缺少的部分写到标准错误。\n"
        "退出码: 0 完成, 1 没有账号能登录或没有可同步的记录, 2 命令行有误; "
        "--check-site 时 0 列表、答案和免费申请按钮都找到了, 1 有缺少的部分或无法检查。"));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption run(QStringLiteral("run"),
                                 QStringLiteral("无人值守运行: automatic 或 sync。"),
                                 QStringLiteral("mode"));
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("sync 时作为来源的账号。"),
                                  QStringLiteral("account"));
    const QCommandLineOption checkSite(
        QStringLiteral("check-site"),
        QStringLiteral("检查网站是否适用: 登录、列表页、答案、免费申请按钮, 不申请。"));
    parser.addOption(run);
    parser.addOption(from);
    parser.addOption(checkSite);

    RunOptions options;
    // Without an application object the parser cannot name the program.
    QString usage = parser.helpText();
    // A path such as "/usr/bin/pindor" shows as "pindor", which also stands in when the list is
    // empty.
    usage.replace(QStringLiteral("<executable_name>"),
                  QFileInfo(arguments.value(0, QStringLiteral("pindor"))).fileName());
    // Unlike process(), parse() returns on an error instead of ending the program.
    if (!parser.parse(arguments)) {
        options.fail(parser.errorText(), usage);
        return options;
    }
    // Asked before the stray arguments are checked, so "--help extra" still prints the help with
    // code 0.
    if (parser.isSet(help)) {
        options.m_endsAtOnce = true;
        options.m_output = usage;
        return options;
    }
    if (parser.isSet(version)) {
        options.m_endsAtOnce = true;
        options.m_output =
            QStringLiteral("pindor %1\n").arg(QStringLiteral(PINDOR_EXPANDED_TEXT(PINDOR_VERSION)));
        return options;
    }
    if (!parser.positionalArguments().isEmpty()) {
        options.fail(QStringLiteral("Unexpected argument '%1'.")
                         .arg(parser.positionalArguments().constFirst()),
                     usage);
        return options;
    }
    // Empty without --run; a plain start then passes every branch below and keeps Mode::Window.
    const QString mode = parser.value(run);
    if (parser.isSet(checkSite)) {
        if (parser.isSet(run) || parser.isSet(from))
            options.fail(QStringLiteral("--check-site goes alone, without --run or --from."),
                         usage);
        else
            options.m_mode = Mode::CheckSite;
    } else if (parser.isSet(from) && mode != kSync) {
        options.fail(QStringLiteral("--from is only for --run sync."), usage);
    } else if (mode == kAutomatic) {
        options.m_mode = Mode::Automatic;
    } else if (mode == kSync) {
        // A source of blanks only counts as missing.
        options.m_source = parser.value(from).trimmed();
        if (options.m_source.isEmpty())
            options.fail(QStringLiteral("--run sync needs --from ACCOUNT."), usage);
        else
            options.m_mode = Mode::Sync;
    } else if (parser.isSet(run)) {
        // isSet() tells an empty value, as in "--run=", from no --run at all.
        options.fail(QStringLiteral("Unknown run mode '%1': automatic or sync.").arg(mode), usage);
    }
    return options;
}

void RunOptions::fail(const QString& message, const QString& usage)
{
    m_mode = Mode::Window;
    m_endsAtOnce = true;
    m_exitCode = kUsageExitCode;
    m_output = message + QStringLiteral("\n\n") + usage;
}

void RunOptions::printOutput() const
{
    FILE* stream = outputIsError() ? stderr : stdout;
    std::fputs(m_output.toLocal8Bit().constData(), stream);
    // Text still buffered could be lost if the process then ended through Startup::endProcess(),
    // since std::_Exit need not flush.
    std::fflush(stream);
}
