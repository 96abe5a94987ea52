/*
 * Keeps a process-wide list of named tests and runs those whose name contains the filter. A test
 * passes when the failed-check count is the same after it as before, so checks need only report
 * through the shared instance.
 */
#include "TestRun.h"

#include <windows.h>

TestRun& TestRun::current()
{
    static TestRun run;
    return run;
}

void TestRun::add(const std::string& name, Test test)
{
    m_tests.emplace_back(name, std::move(test));
}

int TestRun::exec(const std::string& filter)
{
    int failed = 0;
    int ran = 0;
    for (const auto& [name, test] : m_tests) {
        if (name.find(filter) == std::string::npos)
            continue;
        m_test = name;
        // A label left by the previous test would otherwise show up in this one's failures.
        m_case.clear();
        const int before = m_failedChecks;
        const ULONGLONG start = GetTickCount64();
        test();
        const bool passed = m_failedChecks == before;
        std::cout << (passed ? "PASS   " : "FAIL!  ") << name << " (" << GetTickCount64() - start
                  << " ms)" << std::endl;
        ++ran;
        if (!passed)
            ++failed;
    }
    std::cout << "Totals: " << ran - failed << " passed, " << failed << " failed" << std::endl;
    // A filter that matches no test gives 1, so a mistyped name does not look like success.
    return failed == 0 && ran > 0 ? 0 : 1;
}

bool TestRun::check(bool ok, const char* expression, int line)
{
    if (ok)
        return true;
    ++m_failedChecks;
    std::cout << "FAIL!  " << m_test;
    if (!m_case.empty())
        std::cout << " [" << m_case << ']';
    std::cout << ": " << expression << "\n        at line " << line << std::endl;
    return false;
}
