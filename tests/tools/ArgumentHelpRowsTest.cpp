// Every row of the language explains itself: its help is well formed, names what the row
// really has (an atom's ports, a command's option letters, a kind's sub-commands and
// attributes, the graph types and dialog kinds in their keyword order) and gives only codes
// that have texts. A row added without its help, or a port renamed without its line, fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <memory>
#include <set>
#include <string>

#include "base/codes/ErrorCodes.h"
#include "base/codes/ErrorMessages.h"
#include "base/text/ArgumentHelp.h"
#include "base/text/KeywordTables.h"
#include "eval/core/BuiltinTable.h"
#include "interp/commands/CommandHelp.h"
#include "interp/commands/CommandTable.h"
#include "platform/Text.h"
#include "runtime/display/DialogItemInfo.h"
#include "runtime/display/GraphTypeHelp.h"
#include "runtime/items/ItemKind.h"
#include "runtime/spu/SPAtom.h"
#include "tools/qor-reference/Reference.h"
#include "zelatom/AtomPrototypes.h"

namespace qor::reference {
namespace {

// The argument lines of help, with a test failure naming the row when the help is malformed
// or gives a code without a text.
std::vector<SArgumentLine> Checked(const SArgumentHelp& help, const std::wstring& row)
{
    // Both parses report through EXPECT, since ASSERT needs a void function, so a malformed row
    // still returns whatever lines were read and the caller goes on to compare them.
    std::vector<SArgumentLine> lines;
    std::wstring bad;
    EXPECT_TRUE(ParseArgumentLines(help.arguments, lines, &bad)) << ToUtf8(row) << ": " << ToUtf8(bad);
    std::vector<SErrorLine> errors;
    EXPECT_TRUE(ParseErrorLines(help.errors, errors, &bad)) << ToUtf8(row) << ": " << ToUtf8(bad);
    for (const SErrorLine& error : errors)
        EXPECT_TRUE(error.code >= 1 && error.code <= kErrorMessageCount)
            << ToUtf8(row) << ": code " << error.code;
    return lines;
}

std::wstring Upper(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towupper(c));
    return text;
}

std::set<std::wstring> Names(const std::vector<SArgumentLine>& lines)
{
    // A set drops order and repeats, so comparing names says nothing about the sequence of the
    // lines or a name given twice.
    std::set<std::wstring> names;
    for (const SArgumentLine& line : lines)
        names.insert(line.name);
    return names;
}

TEST(ArgumentHelpRowsTest, EveryAtomDocumentsEachOfItsPortsAndNoOther)
{
    for (std::span<const SAtomClass> family : AtomFamilies()) {
        for (const SAtomClass& row : family) {
            // An atom is made just to ask it for its ports; the test stops if Create yields null,
            // as the loops below call through the pointer.
            const std::unique_ptr<CSPAtom> atom = row.make()->Create(nullptr);
            ASSERT_NE(atom, nullptr);
            EXPECT_NE(row.help.usage, nullptr) << ToUtf8(row.name);
            const std::set<std::wstring> documented = Names(Checked(row.help, row.name));
            // Inputs and outputs share one set, so a name used on both sides needs a single line.
            // Inputs A and B with an output Y give {A, B, Y}.
            std::set<std::wstring> ports;
            for (int i = 1; i <= atom->GetInputCount(); ++i)
                ports.insert(atom->GetInputName(i));
            for (int i = 1; i <= atom->GetOutputCount(); ++i)
                ports.insert(atom->GetOutputName(i));
            // Equality works both ways: a port without a line fails, and so does a line whose port
            // is gone.
            EXPECT_EQ(documented, ports) << ToUtf8(row.name);
        }
    }
}

TEST(ArgumentHelpRowsTest, EveryBuiltinShowsItsCallAndItsArguments)
{
    for (const SBuiltinRow& row : GetBuiltinRows()) {
        EXPECT_NE(row.help.usage, nullptr) << ToUtf8(row.name);
        const std::vector<SArgumentLine> lines = Checked(row.help, row.name);
        // The number of lines has to lie within the argument range: a row with minArgs 1 and
        // maxArgs 4 passes with one to four lines and fails with none or five. kAnyArgs leaves the
        // upper end open.
        EXPECT_GE(static_cast<int>(lines.size()), row.minArgs) << ToUtf8(row.name);
        if (row.maxArgs != kAnyArgs) {
            EXPECT_LE(static_cast<int>(lines.size()), row.maxArgs) << ToUtf8(row.name);
        }
    }
}

TEST(ArgumentHelpRowsTest, EveryCommandShowsItsUsageAndEachOptionLetter)
{
    for (const SShellCommandRow& row : GetShellCommandTable()) {
        const SArgumentHelp* help = GetCommandArgumentHelp(row.name);
        ASSERT_NE(help, nullptr) << ToUtf8(row.name);
        EXPECT_NE(help->usage, nullptr) << ToUtf8(row.name);
        std::set<std::wstring> options;
        // Lines whose name starts with a slash are options; the others describe plain arguments
        // and stay out of the comparison.
        for (const SArgumentLine& line : Checked(*help, row.name))
            if (line.name.starts_with(L"/"))
                options.insert(Upper(line.name));
        std::set<std::wstring> letters;
        const tCOMMAND_EX& command = *row.command;
        // Letters listed in both cases collapse in the set: optionLetters of "sS" leaves just /S.
        if (command.parseOptions && command.optionLetters)
            for (const wchar_t* p = command.optionLetters; *p; ++p)
                letters.insert(std::wstring(L"/") + static_cast<wchar_t>(std::towupper(*p)));
        // A command without option parsing or without a letter list has nothing to compare with,
        // so whatever options its help names are accepted.
        if (command.parseOptions && command.optionLetters) {
            EXPECT_EQ(options, letters) << ToUtf8(row.name);
        }
    }
}

TEST(ArgumentHelpRowsTest, EveryItemKindExplainsEachSubCommandAndAttributeInTableOrder)
{
    const CItemKindRegistry* kinds = ReferenceItemKinds();
    ASSERT_NE(kinds, nullptr);
    for (int kind = kFirstItemKind; kind <= kLastItemKind; ++kind) {
        const SItemKind* row = kinds->Find(kind);
        if (!row || !row->command)
            continue;
        const std::wstring name = FromUtf8(ItemKindName(kind));
        if (row->make)
            Checked(row->newHelp, L"NEW " + name);
        // KeywordTableId::Count stands for no table: words stays empty, and the kind must then
        // bring no help rows either. Vectors rather than sets are compared, so a help row in the
        // wrong place or given twice fails.
        const auto expect = [&](KeywordTableId id, std::span<const SWordHelp> help, const char* what) {
            std::vector<std::wstring> words;
            if (id != KeywordTableId::Count) {
                const CKeywordTable& table = GetKeywordTable(id);
                for (int i = 0; i < table.GetCount(); ++i)
                    words.emplace_back(table.GetKeyword(i));
            }
            std::vector<std::wstring> documented;
            for (const SWordHelp& word : help) {
                documented.emplace_back(word.word);
                EXPECT_NE(word.text, nullptr) << ToUtf8(name) << " " << ToUtf8(word.word);
                Checked(word.help, name + L" " + word.word);
            }
            EXPECT_EQ(documented, words) << ToUtf8(name) << " " << what;
        };
        expect(row->commands, row->commandHelp, "sub-commands");
        expect(row->attributes, row->attributeHelp, "attributes");
    }
}

TEST(ArgumentHelpRowsTest, EveryGraphTypeWordHasItsRowInKeywordOrder)
{
    const CKeywordTable& table = GetKeywordTable(KeywordTableId::GraphTypes);
    const std::span<const SWordHelp> rows = GraphFunctionTypeHelp();
    // The sizes have to agree before the loop, which uses one index for both; with EXPECT a
    // shorter help list would be read past its end.
    ASSERT_EQ(static_cast<int>(rows.size()), table.GetCount());
    for (int i = 0; i < table.GetCount(); ++i) {
        EXPECT_EQ(std::wstring(rows[i].word), table.GetKeyword(i));
        EXPECT_NE(rows[i].text, nullptr);
        Checked(rows[i].help, rows[i].word);
    }
}

TEST(ArgumentHelpRowsTest, EveryDialogItemKindExplainsItself)
{
    // Kinds count up from 0 and the first null ends the loop, so a gap in the numbering would hide
    // the kinds behind it.
    for (int kind = 0; const SDialogKindTraits* row = GetDialogKindTraits(kind); ++kind) {
        EXPECT_NE(row->description, nullptr) << ToUtf8(row->keyword);
        EXPECT_NE(row->help.usage, nullptr) << ToUtf8(row->keyword);
        Checked(row->help, row->keyword);
    }
}

TEST(ArgumentHelpRowsTest, AHelpSectionShowsEachPartOfALine)
{
    // The first argument line has a default after the equals sign and choices in braces, the
    // second a unit in square brackets, so between them they fill the columns checked below.
    const SArgumentHelp help { L"x FILTER low high order",
        L"order=4: the order {2: second; 4: fourth}\nlow[Hz]: the corner", L"33: no such filter" };
    const std::string text = HelpSection(help);
    EXPECT_NE(text.find("Usage: `x FILTER low high order`"), std::string::npos) << text;
    // Cells run in the order name, meaning, unit, default, choices; order has no unit, which
    // leaves its third cell blank.
    EXPECT_NE(text.find("| `order` | the order |  | `4` | `2` second; `4` fourth |"), std::string::npos)
        << text;
    EXPECT_NE(text.find("| `low` | the corner | Hz |  |  |"), std::string::npos) << text;
    EXPECT_NE(text.find("- [33](errors.md) (" + MarkdownCell(GetErrorMessageText(33)) + "): no such filter"),
        std::string::npos)
        << text;
}

} // namespace
} // namespace qor::reference
