// The command line: which run it asks for, and which lines and exit code a
// command line the program cannot follow ends with.
#include "TestRunner.h"
#include "app/RunOptions.h"

#include <QTest>

// Command lines go through RunOptions::parse(), and the run, account, exit code and output it
// reports are compared with a table. This declaration lets Mode be stored in a QVariant, which the
// table's mode column and QFETCH need. parse_data() fills the rows and parse() checks one row at a
// time, while helpNamesTheRuns() looks more closely at the help text.
Q_DECLARE_METATYPE(RunOptions::Mode)

class TestRunOptions : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void helpNamesTheRuns();
};

// The arguments are given without the program's name, which parse() adds. A row that ends at once
// expects Mode::Window and an empty account whatever run its arguments named: 0 is the exit code
// for help and version, 2 for a mistake.
void TestRunOptions::parse_data()
{
    using Mode = RunOptions::Mode;
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("endsAtOnce");
    QTest::addColumn<int>("exitCode");
    // A piece of what is printed.
    QTest::addColumn<QString>("printed");

    // Also the mark by which parse() recognises the usage text after a mistake.
    const QString usage = QStringLiteral("--run <mode>");
    QTest::newRow("nothing: the window")
        << QStringList() << Mode::Window << QString() << false << 0 << QString();
    QTest::newRow("automatic") << QStringList{"--run", "automatic"} << Mode::Automatic << QString()
                               << false << 0 << QString();
    QTest::newRow("automatic with =") << QStringList{"--run=automatic"} << Mode::Automatic
                                      << QString() << false << 0 << QString();
    QTest::newRow("sync from an account")
        << QStringList{"--run", "sync", "--from", "小明"} << Mode::Sync << QStringLiteral("小明")
        << false << 0 << QString();
    // The same request as the row above with the options swapped: --from must not be judged before
    // the whole line is read.
    QTest::newRow("sync, --from first")
        << QStringList{"--from", "amy", "--run", "sync"} << Mode::Sync << QStringLiteral("amy")
        << false << 0 << QString();
    QTest::newRow("check the site")
        << QStringList{"--check-site"} << Mode::CheckSite << QString() << false << 0 << QString();
    // --check-site stands alone. Put together with a run or an account it is a mistake, and
    // neither of the two is carried out.
    QTest::newRow("check the site and run")
        << QStringList{"--check-site", "--run", "automatic"} << Mode::Window << QString() << true
        << 2 << QStringLiteral("--check-site");
    QTest::newRow("check the site from an account")
        << QStringList{"--from", "amy", "--check-site"} << Mode::Window << QString() << true << 2
        << QStringLiteral("--check-site");
    QTest::newRow("check the site with a value")
        << QStringList{"--check-site=yes"} << Mode::Window << QString() << true << 2
        << QStringLiteral("check-site");
    QTest::newRow("help") << QStringList{"--help"} << Mode::Window << QString() << true << 0
                          << usage;
    // Stops after the major number, so a new minor version does not break the row.
    QTest::newRow("version") << QStringList{"--version"} << Mode::Window << QString() << true << 0
                             << QStringLiteral("pindor 1.");
    QTest::newRow("unknown option") << QStringList{"--bogus"} << Mode::Window << QString() << true
                                    << 2 << QStringLiteral("Unknown option 'bogus'");
    QTest::newRow("unknown run") << QStringList{"--run", "other"} << Mode::Window << QString()
                                 << true << 2 << QStringLiteral("'other'");
    QTest::newRow("run without its value") << QStringList{"--run"} << Mode::Window << QString()
                                           << true << 2 << QStringLiteral("Missing value");
    QTest::newRow("sync without --from") << QStringList{"--run", "sync"} << Mode::Window
                                         << QString() << true << 2 << QStringLiteral("--from");
    // An account name of blanks counts as none and gives the same mistake as leaving out --from.
    QTest::newRow("sync from blanks")
        << QStringList{"--run", "sync", "--from", "  "} << Mode::Window << QString() << true << 2
        << QStringLiteral("--from");
    QTest::newRow("--from without sync")
        << QStringList{"--run", "automatic", "--from", "amy"} << Mode::Window << QString() << true
        << 2 << QStringLiteral("--from");
    QTest::newRow("a stray argument") << QStringList{"automatic"} << Mode::Window << QString()
                                      << true << 2 << QStringLiteral("'automatic'");
}

void TestRunOptions::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(RunOptions::Mode, mode);
    QFETCH(QString, source);
    QFETCH(bool, endsAtOnce);
    QFETCH(int, exitCode);
    QFETCH(QString, printed);

    // parse() takes the list as the system hands it over, with the program's path first. Without
    // this the first real argument would stand in that place.
    arguments.prepend(QStringLiteral("/opt/pindor/pindor"));
    const RunOptions options = RunOptions::parse(arguments);
    QCOMPARE(options.mode(), mode);
    QCOMPARE(options.syncSource(), source);
    QCOMPARE(options.endsAtOnce(), endsAtOnce);
    QCOMPARE(options.exitCode(), exitCode);
    // Mistakes belong on standard error. Help and version end at once too, but with 0, so their
    // text is ordinary output.
    QCOMPARE(options.outputIsError(), exitCode != 0);
    // An empty piece is contained in any text, so this passes for rows that print nothing; their
    // silence is checked at the end.
    QVERIFY2(options.output().contains(printed), qPrintable(options.output()));
    // A mistake is followed by the usage, so the user sees what is possible.
    if (exitCode != 0)
        QVERIFY2(options.output().contains(QStringLiteral("--run <mode>")),
                 qPrintable(options.output()));
    else if (!endsAtOnce)
        QVERIFY(options.output().isEmpty());
}

void TestRunOptions::helpNamesTheRuns()
{
    const RunOptions options =
        RunOptions::parse({QStringLiteral("/opt/pindor/pindor"), QStringLiteral("--help")});
    // The last piece is not ASCII, hence the conversion from UTF-8. Each piece is also the failure
    // message, so the missing one is named.
    for (const char* piece : {"Usage: ", "--run automatic", "--run sync --from", "--version",
                              "--from <account>", "--check-site", "1 有缺少的部分"})
        QVERIFY2(options.output().contains(QString::fromUtf8(piece)), piece);
}

PINDOR_TEST_GUILESS_MAIN(TestRunOptions)
#include "tst_runoptions.moc"
