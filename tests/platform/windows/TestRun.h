// A small test runner for programs that cannot use QtTest (no Qt for mingw
// here): named test functions, checks that report the failing line and go
// on, and a summary as the exit code.
#pragma once

#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

class TestRun
{
public:
    using Test = std::function<void()>;

    void add(const std::string& name, Test test);
    // Runs the tests whose name contains `filter` (all when empty); 0 when
    // every check held.
    int exec(const std::string& filter);

    // Labels the checks that follow inside the current test, for tables of cases.
    void setCase(const std::string& name) { m_case = name; }
    bool check(bool ok, const char* expression, int line);

    template <typename Actual, typename Expected>
    bool compare(const Actual& actual, const Expected& expected, const char* expression, int line)
    {
        if (actual == expected)
            return true;
        std::ostringstream values;
        values << expression << "\n        actual:   " << actual
               << "\n        expected: " << expected;
        return check(false, values.str().c_str(), line);
    }

    static TestRun& current();

private:
    std::vector<std::pair<std::string, Test>> m_tests;
    std::string m_test;
    std::string m_case;
    int m_failedChecks = 0;
};

// Both return from the calling test on failure, as its later steps usually
// depend on what failed.
#define CHECK(condition)                                                                           \
    do {                                                                                           \
        if (!TestRun::current().check(bool(condition), #condition, __LINE__))                      \
            return;                                                                                \
    } while (false)

#define COMPARE(actual, expected)                                                                  \
    do {                                                                                           \
        if (!TestRun::current().compare((actual), (expected), #actual " == " #expected, __LINE__)) \
            return;                                                                                \
    } while (false)
