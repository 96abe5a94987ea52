#include "TestRunner.h"

#include <QMap>

#include <cstdio>
#include <vector>

namespace {

QMap<QString, TestRunner::Entry>& entries()
{
    static QMap<QString, TestRunner::Entry> map;
    return map;
}

QString& chosenClass()
{
    static QString name;
    return name;
}

} // namespace

TestRunner::TestRunner(const char* className, Entry entry)
{
    entries().insert(keyOf(QString::fromLatin1(className)), entry);
}

// "tst_answerfinder", "TestAnswerFinder" and "answerfinder" name one class.
QString TestRunner::keyOf(QString name)
{
    name = name.toLower().remove(QLatin1Char('_'));
    for (const QString& prefix : {QStringLiteral("tst"), QStringLiteral("test")}) {
        if (name.startsWith(prefix))
            return name.mid(prefix.size());
    }
    return name;
}

int TestRunner::run(int argc, char* argv[])
{
    const QString wanted = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const Entry entry = entries().value(keyOf(wanted));
    if (!entry) {
        std::fprintf(stderr, "usage: %s CLASS [QTest arguments]\nclasses:", argv[0]);
        for (auto it = entries().cbegin(); it != entries().cend(); ++it)
            std::fprintf(stderr, " tst_%s", qPrintable(it.key()));
        std::fprintf(stderr, "\n");
        return 2;
    }
    chosenClass() = wanted;
    // Line by line into ctest's pipe: a test it stops at its time limit
    // still shows how far it got.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<char*> rest{argv[0]};
    rest.insert(rest.end(), argv + 2, argv + argc);
    rest.push_back(nullptr);
    return entry(argc - 1, rest.data());
}

QStringList TestRunner::childArguments(const QStringList& arguments)
{
    return QStringList{chosenClass()} + arguments;
}

int main(int argc, char* argv[])
{
    return TestRunner::run(argc, argv);
}
