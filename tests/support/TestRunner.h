// One program runs the QtTest classes of a folder and label; its first
// argument chooses the class ("tst_answerfinder" runs TestAnswerFinder) and
// the rest go to QTest as usual. CTest starts each class in a process of its
// own, so no state leaks from one class to the next.
#pragma once

#include <QStringList>
#include <QTest>

class TestRunner
{
public:
    using Entry = int (*)(int argc, char* argv[]);

    // Registers a class's entry; used by the macros below, at start-up.
    TestRunner(const char* className, Entry entry);

    static int run(int argc, char* argv[]);
    // The arguments that start this same class again in a child process.
    static QStringList childArguments(const QStringList& arguments);

private:
    static QString keyOf(QString name);
};

#define PINDOR_TEST_ENTRY(TestObject, function)                                                    \
    namespace {                                                                                    \
    const TestRunner registered##TestObject(#TestObject, function);                                \
    }

#define PINDOR_TEST_WRAPPER(TestObject, ...)                                                       \
    namespace {                                                                                    \
    int run##TestObject(int argc, char* argv[])                                                    \
    {                                                                                              \
        QTest::Internal::callInitMain<TestObject>();                                               \
        __VA_ARGS__                                                                                \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }                                                                                              \
    }                                                                                              \
    PINDOR_TEST_ENTRY(TestObject, run##TestObject)

// As QTEST_MAIN, QTEST_GUILESS_MAIN and QTEST_APPLESS_MAIN.
#define PINDOR_TEST_MAIN(TestObject) PINDOR_TEST_WRAPPER(TestObject, QTEST_MAIN_SETUP())
#define PINDOR_TEST_GUILESS_MAIN(TestObject)                                                       \
    PINDOR_TEST_WRAPPER(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
#define PINDOR_TEST_APPLESS_MAIN(TestObject) PINDOR_TEST_WRAPPER(TestObject)
