/*
 * Parses lists of condition words and evaluates them against a small set of attributes, one table
 * row per case. Parse has to accept or refuse the words as the row says; for accepted rows Holds
 * then asks for attribute values through a callback, which the test answers from the row's map.
 */
#include "runtime/items/XmlConditions.h"

#include <gtest/gtest.h>

#include <map>

namespace qor {
namespace {

struct SConditionCase {
    std::vector<std::wstring> words;
    std::map<std::wstring, std::wstring> attributes;
    bool valid;
    // Compared only when valid is true; in the refused rows it is a mere filler.
    bool holds;
};

TEST(XmlConditionsTest, ConditionsHoldAsTheTableSays)
{
    // Letter case in an operator matters: =ri finds ^G.M in gamma, =RR does not. Equality is not
    // symmetric either: the value 0 satisfies a:==:x, yet the value text fails a:==:0.
    const SConditionCase cases[] = {
        { { L"a" }, { { L"a", L"x" } }, true, true },
        { { L"a" }, {}, true, false },
        { { L"a:!" }, {}, true, true },
        { { L"a:==" }, { { L"a", L"1" } }, true, false },
        { { L"a:>:3", L"OR", L"a:==:x" }, { { L"a", L"x" } }, true, true },
        { { L"a:>:3", L"OR", L"a:==:x" }, { { L"a", L"4" } }, true, true },
        { { L"a:>:3", L"OR", L"a:==:x" }, { { L"a", L"2" } }, true, false },
        { { L"a:>:3", L"AND", L"b" }, { { L"a", L"4" } }, true, false },
        { { L"a:==:0" }, { { L"a", L"text" } }, true, false },
        { { L"a:!=:0" }, {}, true, true },
        { { L"a:=I:g*" }, { { L"a", L"Gamma" } }, true, true },
        { { L"a:=I:g*" }, { { L"a", L"Alpha" } }, true, false },
        { { L"a:=R:g*" }, { { L"a", L"Gamma" } }, true, false },
        { { L"a:!R:g*" }, { { L"a", L"Gamma" } }, true, true },
        { { L"a:=ri:^G.M" }, { { L"a", L"gamma" } }, true, true },
        { { L"a:=RR:^G.M" }, { { L"a", L"gamma" } }, true, false },
        { { L"a:!RR:^G.M" }, {}, true, true },
        { { L"a:==:x" }, { { L"a", L"X" } }, true, true },
        { { L"a:==:x" }, { { L"a", L"0" } }, true, true },
        { { L"a:<:x" }, {}, false, false },
        { { L":=" }, {}, false, false },
        { { L"a:?:1" }, {}, false, false },
        { { L"a:=I:" }, {}, false, false },
        { { L"a", L"XOR", L"b" }, {}, false, false },
        { { L"a", L"AND" }, {}, false, false },
    };
    for (const SConditionCase& c : cases) {
        CXmlConditions conditions;
        const bool valid = conditions.Parse(c.words);
        EXPECT_EQ(valid, c.valid) << c.words[0].size();
        if (!valid)
            continue;
        const auto attribute = [&c](std::wstring_view name) {
            const auto it = c.attributes.find(std::wstring(name));
            // An absent attribute reaches Holds as an empty string, which is how a:! holds and a
            // fails on an empty map.
            return it == c.attributes.end() ? std::wstring() : it->second;
        };
        EXPECT_EQ(conditions.Holds(attribute), c.holds) << std::string(c.words[0].begin(), c.words[0].end());
    }
}

} // namespace
} // namespace qor
