// Helpers of the command handler tests: a shell that the test thread uses directly (its
// worker never runs), and calls of a handler with words split from a command line as the
// interpreter splits them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "zellib/base/TextUtils.h"
#include "zellib/commands/CommandTable.h"
#include "zellib/shell/MacroFrame.h"
#include "zellib/shell/Shell.h"

namespace qor::test {

struct SCallOutcome {
    std::wstring text;
    int code = 0;
};

// A shell with one macro frame. A shell created with a frame waits for its resume, which
// never comes, so the test thread owns it.
struct SCommandShell : SShellWorld {
    CShell* shell = env->CreateShell(std::make_unique<CMacroFrame>(nullptr, false), nullptr);
    CShell& s = *shell;

    CMacroFrame& Frame() { return *s.GetCurrentFrame(); }

    // The current frame's arguments := the words of a command line.
    void SetArguments(const std::wstring& line)
    {
        std::wstring marked = line;
        NormalizeCommandText(marked);
        std::vector<tARGV_EX> words;
        SplitArguments(marked, words);
        s.SetArgumentVariables(words);
    }

    std::vector<std::wstring> ArgumentTexts()
    {
        std::vector<std::wstring> texts;
        for (const tARGV_EX& word : Frame().GetArguments())
            texts.push_back(word.text);
        return texts;
    }

    // Calls handler with the words of line (quotes and brackets marked, options taken out
    // when parseOptions is set), as the interpreter calls a built-in command.
    SCallOutcome Call(ShellCommandHandler handler, int variant, const std::wstring& line, bool parseOptions = true)
    {
        std::wstring marked = line;
        NormalizeCommandText(marked);
        std::vector<tARGV_EX> words;
        SplitArguments(marked, words);
        std::vector<tARGV_EX> options;
        if (parseOptions)
            ParseOptions(words, options);
        SCallOutcome outcome;
        SCommandCall call { words, options, variant, outcome.text };
        outcome.code = handler(s, call);
        return outcome;
    }
};

} // namespace qor::test
