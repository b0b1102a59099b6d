#include "app/ProgramRestart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor::test {
namespace {

struct SOptionsCase {
    std::vector<std::string> given; // argv as main received it
    std::vector<std::size_t> kept; // the indices of the words left to the program
    std::vector<std::wstring> options;
};

TEST(ProgramRestartTest, PlatformOptionsAreTheWordsTakenFromTheCommandLine)
{
    const SOptionsCase cases[] = {
        { { "qor", "-platform", "offscreen", "s.qor", "one", "two" }, { 0, 3, 4, 5 },
            { L"-platform", L"offscreen" } },
        { { "qor", "s.qor", "a" }, { 0, 1, 2 }, {} },
        { { "qor" }, { 0 }, {} },
        { { "qor", "s.qor", "-style", "fusion", "a" }, { 0, 1, 4 }, { L"-style", L"fusion" } },
        // Script arguments that read as options are told apart from the options themselves.
        { { "qor", "-platform", "offscreen", "s.qor", "-platform", "offscreen" }, { 0, 3, 4, 5 },
            { L"-platform", L"offscreen" } },
        { { "qor", "-qwindowtitle", "Q\xc3\xb6r", "s.qor" }, { 0, 3 }, { L"-qwindowtitle", L"Q\u00f6r" } },
    };
    for (const SOptionsCase& c : cases) {
        std::vector<std::string> words = c.given;
        std::vector<char*> given;
        for (std::string& word : words)
            given.push_back(word.data());
        std::vector<char*> kept;
        for (std::size_t index : c.kept)
            kept.push_back(given[index]);
        EXPECT_EQ(PlatformOptions(given, kept), c.options) << c.given.size() << " words";
    }
}

} // namespace
} // namespace qor::test
