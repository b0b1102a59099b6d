// The fuzzers' name dictionaries: the words of the command table, the built-in table and the
// atom families, so that each fuzzing run puts every name the program knows into its inputs
// (and a name added to a table is in the next run). Written beside the hand-made dictionaries.
#include <array>
#include <cstdio>
#include <set>

#include "eval/core/BuiltinTable.h"
#include "interp/commands/CommandTable.h"
#include "platform/Text.h"
#include "tools/qor-reference/Reference.h"
#include "zelatom/AtomPrototypes.h"

namespace qor::reference {

namespace {

// One dictionary entry: the UTF-8 bytes in double quotes, with quotes, backslashes and
// bytes outside printable ASCII written as \xNN.
std::string Entry(const std::string& bytes)
{
    std::string line = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E || c == '"' || c == '\\') {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            line += escaped;
        } else {
            line += c;
        }
    }
    return line + "\"\n";
}

// Appends each word once, in the order first given.
class CWordList {
public:
    void Add(const std::string& word)
    {
        if (!word.empty() && m_seen.insert(word).second)
            m_text += Entry(word);
    }
    std::string Text(const char* heading) const { return std::string("# ") + heading + "\n" + m_text; }

private:
    std::set<std::string> m_seen;
    std::string m_text;
};

void AddFunctionCalls(CWordList& words)
{
    for (const SBuiltinRow& row : GetBuiltinRows())
        words.Add(ToUtf8(row.name) + "(");
}

constexpr const char* kGenerated
    = "Written by qor-reference from the program's tables (make reference); do not edit.";

} // namespace

std::string MakeScriptNamesDictionary()
{
    CWordList words;
    for (const SShellCommandRow& row : GetShellCommandTable())
        words.Add(ToUtf8(row.name));
    AddFunctionCalls(words);
    for (std::span<const SAtomClass> family : AtomFamilies())
        for (const SAtomClass& row : family)
            words.Add(ToUtf8(row.name));
    return words.Text(kGenerated);
}

std::string MakeExpressionNamesDictionary()
{
    CWordList words;
    AddFunctionCalls(words);
    return words.Text(kGenerated);
}

std::span<const SFuzzDictionary> FuzzDictionaries()
{
    static constexpr std::array<SFuzzDictionary, 2> kDictionaries = { {
        { "script/names.dict", MakeScriptNamesDictionary },
        { "expression/names.dict", MakeExpressionNamesDictionary },
    } };
    return kDictionaries;
}

} // namespace qor::reference
