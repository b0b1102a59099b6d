// Tables of EVAL cases for the numeric built-ins: named fixtures shared with
// numeric_expectations.py, a case runner that compares shapes and elements, and one for
// the calls that must fail.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/EvalFixture.h"

namespace qor::test {

// Runs expression text through the evaluator against named operands and checks what comes back.
// AddNumericFixtures has to fill the resolver before an expression uses one of its names. The two
// table runners then walk their cases in order, one expecting a value and the other an error code,
// while ValueOf hands a single result back for the test to inspect.
struct SValueCase {
    const wchar_t* expression;
    int rows;
    int cols;
    std::vector<double> values; // column-major
    double tolerance = 1e-12; // relative to max(1, |expected|)
};

struct SFailureCase {
    const wchar_t* expression;
    int error = 33; // "eval function failed" unless the call protocol refuses first
};

// The fixtures of numeric_expectations.py, and a few small ones.
inline void AddNumericFixtures(FakeResolver& names)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    names.numbers[L"x"] = Vec({ 3.5, -1.25, 7, 2, 0.5, 9.75, -4, 6 });
    names.numbers[L"y"] = Vec({ 1, 2.5, -3, 4, 0, 8, 2, -1 });
    // Mat lists its elements by rows, while SValueCase lists them by columns: M22 below has the
    // rows 1, 2 and 3, 4, so as an expected result it reads 1, 3, 2, 4.
    names.numbers[L"M"] = Mat(5, 3, { 1, 2, 0.5, 3, -1, 2, 0, 4, 1, 2, 2, 2, -1, 0, 3 });
    names.numbers[L"A"] = Mat(4, 4, { 4, -2, 1, 3, 1, 5, -1, 2, 2, 1, 6, -2, -3, 2, 1, 7 });
    names.numbers[L"B"] = Mat(4, 2, { 1, 0, 2, 1, 3, -1, 4, 2 });
    names.numbers[L"Aover"] = Mat(5, 2, { 1, 1, 1, 2, 1, 3, 1, 4, 1, 5 });
    names.numbers[L"bover"] = Vec({ 2.1, 3.9, 6.2, 7.8, 10.1 });
    names.numbers[L"sx"] = Vec({ 0, 0.5, 1.5, 2, 3.5, 4, 5.5 });
    names.numbers[L"sy"] = Vec({ 1, -0.5, 2, 2.5, 0, -1, 3 });
    names.numbers[L"sxi"] = Vec({ -0.5, 0.25, 1, 1.75, 3, 4.75, 5.5, 6 });
    names.numbers[L"q4"] = Vec({ 1, 2, 3, 4 });
    names.numbers[L"M22"] = Mat(2, 2, { 1, 2, 3, 4 });
    names.numbers[L"nanv"] = Vec({ 1, nan, 3 });
    names.numbers[L"infv"] = Vec({ 1, inf, 3 });
    names.numbers[L"Ainf"] = Mat(2, 2, { 1, inf, 0, 1 });
}

// The value of an expression that must evaluate.
inline qorNumber ValueOf(FakeResolver& names, const wchar_t* expression)
{
    Outcome out = Evaluate(expression, &names);
    // Not fatal: after a failed evaluation the caller still receives out.value and must not rely
    // on it.
    EXPECT_TRUE(out.ok) << "error " << out.error;
    return out.value;
}

inline void ExpectValueCases(FakeResolver& names, const std::vector<SValueCase>& cases)
{
    for (const SValueCase& c : cases) {
        SCOPED_TRACE(std::string(c.expression, c.expression + std::wcslen(c.expression)));
        Outcome out = Evaluate(c.expression, &names);
        // A fatal check leaves this function, so a wrong status or shape also skips the cases
        // after it; wrong elements are only recorded and the loop goes on.
        ASSERT_TRUE(out.ok) << "error " << out.error;
        ASSERT_EQ(out.value.GetRows(), c.rows);
        ASSERT_EQ(out.value.GetCols(), c.cols);
        const std::vector<double> got = Elements(out.value);
        ASSERT_EQ(got.size(), c.values.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            if (std::isnan(c.values[i])) {
                EXPECT_TRUE(std::isnan(got[i])) << "element " << i;
                continue;
            }
            // Infinity minus infinity is NaN, so a distance test could not pass here; equality
            // also checks the sign.
            if (std::isinf(c.values[i])) {
                EXPECT_EQ(got[i], c.values[i]) << "element " << i;
                continue;
            }
            // An expected 250 allows a distance of 2.5e-10, while an expected 0.01 still allows
            // 1e-12.
            EXPECT_NEAR(got[i], c.values[i], c.tolerance * std::max(1.0, std::fabs(c.values[i])))
                << "element " << i;
        }
    }
}

inline void ExpectFailureCases(FakeResolver& names, const std::vector<SFailureCase>& cases)
{
    for (const SFailureCase& c : cases) {
        SCOPED_TRACE(std::string(c.expression, c.expression + std::wcslen(c.expression)));
        Outcome out = Evaluate(c.expression, &names);
        // Neither check is fatal, so the remaining rows run even after a mismatch.
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.error, c.error);
    }
}

} // namespace qor::test
