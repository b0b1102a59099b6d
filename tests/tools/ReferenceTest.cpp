// The reference pages list every row of the tables they are made from, with its description.
#include "tools/qor-reference/Reference.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <memory>
#include <set>
#include <string>

#include "base/codes/ErrorCodes.h"
#include "base/codes/ErrorMessages.h"
#include "base/text/KeywordTables.h"
#include "eval/core/BuiltinTable.h"
#include "interp/commands/CommandHelp.h"
#include "interp/commands/CommandTable.h"
#include "interp/commands/CoreItemKinds.h"
#include "ipc/IpcKinds.h"
#include "platform/Text.h"
#include "runtime/display/DisplayKind.h"
#include "runtime/items/ItemKind.h"
#include "runtime/spu/SPAtom.h"
#include "sound/wave/WaveKind.h"
#include "zelatom/AtomPrototypes.h"

namespace qor::reference {
namespace {

// The text of a page from a heading line to the next heading (or the end).
std::string Section(const std::string& page, const std::string& heading)
{
    // The line breaks on both sides make the heading match as a whole line, so "## NEW" does not
    // stop at a longer heading that starts the same way. A heading on the very first line of the
    // page has no break before it and is not found.
    const std::size_t start = page.find("\n" + heading + "\n");
    if (start == std::string::npos)
        return {};
    // The search starts one past the break before the heading, or it would find a "## " heading
    // itself again. The result keeps that leading break, which lets Line find the lines of a
    // section the same way as those of a page.
    const std::size_t end = page.find("\n## ", start + 1);
    return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The line of a page that begins with prefix, without its line break.
std::string Line(const std::string& page, const std::string& prefix)
{
    // The break in front ties the prefix to the start of a line; the first such line wins, and a
    // missing one gives an empty string.
    const std::size_t start = page.find("\n" + prefix);
    if (start == std::string::npos)
        return {};
    const std::size_t end = page.find('\n', start + 1);
    // Both breaks are cut off: in "\nabc\n" start is 0 and end is 4, so three characters are taken
    // from position 1.
    return page.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

TEST(ReferenceTest, MarkdownCellEscapesMarkup)
{
    struct Case {
        const wchar_t* text;
        const char* cell;
    };
    // Besides the characters that gain a backslash, the cases pin those that must stay as they
    // are, such as quotes, "/", "%" and "#". A line break becomes a space, since a table row has
    // to stay on one line.
    const Case cases[] = {
        { L"plain text", "plain text" },
        { L"\"|\" expected", "\"\\|\" expected" },
        { L"(\"*\", \"/\" or \"%\")", "(\"\\*\", \"/\" or \"%\")" },
        { L"a_b `c` [d] <e> #f \\g", "a\\_b \\`c\\` \\[d\\] \\<e\\> #f \\\\g" },
        { L"two\nlines", "two lines" },
        { L"\u00e4\u00df", "\xc3\xa4\xc3\x9f" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MarkdownCell(c.text), c.cell) << ToUtf8(c.text);
}

TEST(ReferenceTest, CommandsPageListsEveryCommandWithItsWords)
{
    const std::string page = MakeCommandsPage();
    for (const SShellCommandRow& row : GetShellCommandTable()) {
        const std::string word = ToUtf8(row.name);
        const std::string section = Section(page, "## " + word);
        ASSERT_FALSE(section.empty()) << word;
        EXPECT_NE(section.find(MarkdownCell(GetCommandDescription(row.name))), std::string::npos) << word;
        // The closing line break belongs to the match: without it a minimum of 1 would also be
        // found in "at least 12".
        EXPECT_NE(
            section.find("at least " + std::to_string(row.command->minArguments) + "\n"), std::string::npos)
            << word;
        if (row.command->parseOptions && row.command->optionLetters) {
            // The added space lets the last option be matched like the others, as " /S " with a
            // space on both sides.
            const std::string options = Line(section, "- Options: ") + " ";
            for (const wchar_t* p = row.command->optionLetters; *p; ++p) {
                const wchar_t letter = static_cast<wchar_t>(std::towupper(*p));
                EXPECT_NE(options.find(" /" + ToUtf8(std::wstring(1, letter)) + " "), std::string::npos)
                    << word << " option " << ToUtf8(std::wstring(1, *p));
            }
        }
        if (row.command->hasSubKeywords) {
            const CKeywordTable& keywords = GetKeywordTable(row.command->subKeywords);
            // The added comma closes the last keyword, so a keyword is matched between a space and
            // a comma. A keyword that merely begins a longer one, as SOUND begins SOUNDFILE, is
            // not taken for it.
            const std::string line = Line(section, "- Keywords: ") + ",";
            // With an empty table the loop below would pass without checking anything.
            ASSERT_GT(keywords.GetCount(), 0) << word;
            for (int i = 0; i < keywords.GetCount(); ++i) {
                EXPECT_NE(line.find(" " + MarkdownCell(keywords.GetKeyword(i)) + ","), std::string::npos)
                    << word;
            }
        }
        if (row.command->resultVariable) {
            EXPECT_EQ(Line(section, "- Result variable: "),
                "- Result variable: `" + ToUtf8(row.command->resultVariable) + "`")
                << word;
        }
    }
}

TEST(ReferenceTest, CommandsPageShowsTheOptionsOfKnownRows)
{
    // Letters as the command table lists them, both cases, each shown once in upper case.
    const std::string page = MakeCommandsPage();
    // The line break after the letter shows that no second option follows. For SYSTEM and
    // INTERPRET it is left out, so more words may come after "none" and "any".
    EXPECT_NE(Section(page, "## DRIVE").find("- Options: /S\n"), std::string::npos);
    EXPECT_NE(Section(page, "## TGET").find("- Options: /M\n"), std::string::npos);
    EXPECT_NE(Section(page, "## LOAD").find("- Keywords: SOUNDFILE, SOURCECODE\n"), std::string::npos);
    EXPECT_NE(Section(page, "## SYSTEM").find("- Options: none"), std::string::npos);
    EXPECT_NE(Section(page, "## INTERPRET").find("- Options: any"), std::string::npos);
    // One search string spans two lines, so the failure line has to come directly after the result
    // variable.
    EXPECT_NE(Section(page, "## NEW").find("- Result variable: `#NEW`\n- Result on failure: `*`\n"),
        std::string::npos);
}

TEST(ReferenceTest, ErrorsPageListsEveryCodeWithItsText)
{
    const std::string page = MakeErrorsPage();
    for (int code = 1; code <= kErrorMessageCount; ++code) {
        const std::wstring text = GetErrorMessageText(code);
        ASSERT_FALSE(text.empty()) << code;
        // The code is enclosed by the row start and the next bar, so code 1 is not found in the
        // row of 11. The match ends before the last cell, which differs between warnings and other
        // codes.
        EXPECT_NE(
            page.find("\n| " + std::to_string(code) + " | " + MarkdownCell(text) + " |"), std::string::npos)
            << code;
    }
    // Row 27 holds a "|", which must not split its row; 129 is a warning on its own, 2 is not.
    EXPECT_EQ(Line(page, "| 27 | "), "| 27 | \"\\|\" expected |  |");
    // The last 8 characters are compared because " | yes |" is 8 characters long; this checks the
    // warning cell without repeating the text of the message.
    EXPECT_EQ(Line(page, "| 129 | ").substr(Line(page, "| 129 | ").size() - 8), " | yes |");
    EXPECT_EQ(Line(page, "| 2 | "), "| 2 | too few arguments |  |");
}

TEST(ReferenceTest, FunctionsPageListsEveryFunctionWithItsDescription)
{
    const std::string page = MakeFunctionsPage();
    for (const SBuiltinRow& row : GetBuiltinRows()) {
        const std::string name = ToUtf8(row.name);
        // The bar after the name keeps one function from matching the row of another whose name is
        // longer.
        const std::string line = Line(page, "| " + name + " | ");
        ASSERT_FALSE(line.empty()) << name;
        // The whole line is compared, so an extra cell or a changed count fails as well as a wrong
        // description.
        EXPECT_EQ(line,
            "| " + name + " | " + ArgumentCountText(row.minArgs, row.maxArgs) + " | "
                + MarkdownCell(row.description) + " |");
    }
}

TEST(ReferenceTest, FunctionsPageShowsArgumentCounts)
{
    struct Case {
        const char* name;
        const char* arguments;
    };
    // The counts of these rows as the language defines them.
    const Case cases[] = {
        { "Pi", "none" },
        { "Sqrt", "1" },
        { "Sum", "1 to 4" },
        { "Min", "1 or more" },
        { "EM", "10" },
        { "FORMANTS", "any number" },
        { "susyRNG", "0 to 2" },
    };
    const std::string page = MakeFunctionsPage();
    for (const Case& c : cases) {
        // The expected start runs through the bar behind the count, so "1" for Sqrt would not
        // accept "1 or more". The description after it is left open.
        const std::string expected = std::string("| ") + c.name + " | " + c.arguments + " | ";
        EXPECT_TRUE(Line(page, std::string("| ") + c.name + " | ").starts_with(expected)) << expected;
    }
}

// The names of an atom's inputs or outputs joined by ", ".
std::string Ports(const CSPAtom& atom, bool inputs)
{
    std::string text;
    const int count = inputs ? atom.GetInputCount() : atom.GetOutputCount();
    // Ports are numbered from 1, and the separator goes in front of the second and later names: A
    // and B give "A, B".
    for (int i = 1; i <= count; ++i)
        text += (i > 1 ? ", " : "") + ToUtf8(inputs ? atom.GetInputName(i) : atom.GetOutputName(i));
    // An atom without ports on this side shows the word "none" rather than an empty cell.
    return count == 0 ? "none" : text;
}

TEST(ReferenceTest, AtomsPageListsEveryAtomWithItsPorts)
{
    const std::string page = MakeAtomsPage();
    for (std::span<const SAtomClass> family : AtomFamilies()) {
        for (const SAtomClass& row : family) {
            const std::string name = ToUtf8(row.name);
            const std::unique_ptr<CSPAtom> atom = row.make()->Create(nullptr);
            ASSERT_NE(atom, nullptr) << name;
            const std::string line = Line(page, "| " + name + " | ");
            ASSERT_FALSE(line.empty()) << name;
            // The match begins at the bar before the inputs, so the cell between name and inputs
            // is not checked here. Ports returns UTF-8 while MarkdownCell is given wide text,
            // hence the conversion, and the joined names are escaped as one cell.
            EXPECT_NE(line.find(" | " + MarkdownCell(FromUtf8(Ports(*atom, true))) + " | "
                          + MarkdownCell(FromUtf8(Ports(*atom, false))) + " | "
                          + MarkdownCell(row.description) + " |"),
                std::string::npos)
                << line;
        }
    }
}

TEST(ReferenceTest, AtomsPageShowsTheDeclaredPortsOfKnownAtoms)
{
    // The ports as the atoms' own headers document them.
    const char* const rows[] = {
        "| ADD | MATH | A, B | Y | ",
        "| KLATTSYN | TEST | SR, N, SYNMODE, OUTMODE, TCONFIG, TFRAME, PARINDEX | Y, I, T | ",
        "| FORMANTS | PAR | F, A, M, F0, N, B, T, MODE, TABLE, COL | none | ",
    };
    const std::string page = MakeAtomsPage();
    // The rows end at the bar after the outputs, which fixes the ports and their order but leaves
    // the description free.
    for (const char* row : rows)
        EXPECT_NE(page.find(std::string("\n") + row), std::string::npos) << row;
}

// The keywords of a line "- Title: A, B, C" end each with ",": every keyword of the table must
// be one of them.
void ExpectKeywords(const std::string& line, KeywordTableId id, const std::string& what)
{
    const CKeywordTable& keywords = GetKeywordTable(id);
    // A failed ASSERT leaves just this helper; the calling test goes on with its next check. A
    // line that Line did not find arrives empty and fails for the keywords of the table.
    ASSERT_GT(keywords.GetCount(), 0) << what;
    for (int i = 0; i < keywords.GetCount(); ++i)
        EXPECT_NE((line + ",").find(" " + MarkdownCell(keywords.GetKeyword(i)) + ","), std::string::npos)
            << what << ": " << ToUtf8(keywords.GetKeyword(i));
}

TEST(ReferenceTest, ItemCommandsPageListsEveryItemCommand)
{
    // The expected kinds come from a registry filled here, not from the page under test. A failed
    // registration stops the test, since the missing kinds would otherwise be skipped without a
    // word.
    CItemKindRegistry registry;
    ASSERT_TRUE(RegisterCoreItemKinds(registry));
    ASSERT_TRUE(RegisterWaveKind(registry));
    ASSERT_TRUE(RegisterIpcItemKinds(registry));
    ASSERT_TRUE(RegisterDisplayKinds(registry));
    const std::string page = MakeItemCommandsPage();
    int sections = 0;
    for (int kind = kFirstItemKind; kind <= kLastItemKind; ++kind) {
        const SItemKind* row = registry.Find(kind);
        if (!row || !row->command)
            continue;
        const std::string name = ItemKindName(kind);
        const std::string section = Section(page, "## " + name);
        ASSERT_FALSE(section.empty()) << name;
        ++sections;
        // The help is checked for null before it goes to MarkdownCell, and ASSERT is needed
        // because the next line uses it.
        ASSERT_NE(row->help, nullptr) << name;
        EXPECT_NE(section.find(MarkdownCell(row->help)), std::string::npos) << name;
        // A kind with a command must have a sub-command table, since ExpectKeywords refuses an
        // empty one; attributes may be absent, which KeywordTableId::Count marks.
        ExpectKeywords(Line(section, "- Sub-commands: "), row->commands, name);
        if (row->attributes != KeywordTableId::Count)
            ExpectKeywords(Line(section, "- Attributes: "), row->attributes, name);
        // Options of NEW are expected just for kinds that can be made and that list letters; as on
        // the commands page, both cases of a letter lead to one upper-case option.
        if (row->make && row->newOptions) {
            const std::string options = Line(section, "- Options of NEW: ") + " ";
            for (const wchar_t* p = row->newOptions; *p; ++p) {
                const wchar_t letter = static_cast<wchar_t>(std::towupper(*p));
                EXPECT_NE(options.find(" /" + ToUtf8(std::wstring(1, letter)) + " "), std::string::npos)
                    << name << " option " << ToUtf8(std::wstring(1, *p));
            }
        }
    }
    // Sections that no kind has would be left over.
    std::size_t headings = 0;
    for (std::size_t at = page.find("\n## "); at != std::string::npos; at = page.find("\n## ", at + 1))
        ++headings;
    // The loop above found a section for each kind it counted, so equal numbers rule out a heading
    // that belongs to no kind.
    EXPECT_EQ(headings, static_cast<std::size_t>(sections));
}

TEST(ReferenceTest, ItemCommandsPageNamesTheKinds)
{
    // The kind names as NEW spells them.
    const std::string page = MakeItemCommandsPage();
    for (const char* name : { "TABLE", "FILE", "VALUE", "SPU", "WAVE", "IP", "DISPLAY", "GRAPH" })
        EXPECT_NE(page.find(std::string("\n## ") + name + "\n"), std::string::npos) << name;
    EXPECT_NE(Section(page, "## SPU").find("- Sub-commands: EXIT, STOP, RUN\n"), std::string::npos);
}

TEST(ReferenceTest, IndexLinksEveryPage)
{
    const std::string index = MakeIndexPage();
    // An empty page list would let the loop below pass without testing a link.
    ASSERT_FALSE(ReferencePages().empty());
    for (const SReferencePage& p : ReferencePages())
        EXPECT_NE(index.find(std::string("](") + p.file + ")"), std::string::npos) << p.file;
}

// The dictionaries' entries, one quoted entry a line, comments left out.
std::set<std::string> DictionaryEntries(const std::string& text)
{
    std::set<std::string> entries;
    std::size_t start = 0;
    while (start < text.size()) {
        // A last line without a line break ends at the end of the text; start then moves one past
        // the size and the loop stops.
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        if (!line.empty() && line[0] != '#') {
            // The length test keeps a lone quote mark from passing as both the opening and the
            // closing one. A malformed line is reported but still added, so the remaining lines
            // are read too.
            EXPECT_TRUE(line.size() >= 2 && line.front() == '"' && line.back() == '"') << line;
            entries.insert(line);
        }
        start = end + 1;
    }
    return entries;
}

std::string Quoted(std::wstring_view word)
{
    // The word goes between the quotes unchanged, with no escaping, to match an entry as
    // DictionaryEntries keeps it, quotes included.
    return "\"" + ToUtf8(std::wstring(word)) + "\"";
}

TEST(ReferenceTest, ScriptDictionaryNamesEveryCommandBuiltinAndAtom)
{
    const std::set<std::string> entries = DictionaryEntries(MakeScriptNamesDictionary());
    for (const SShellCommandRow& row : GetShellCommandTable())
        EXPECT_TRUE(entries.count(Quoted(row.name))) << ToUtf8(row.name);
    // Functions are listed with their opening parenthesis, as "Miau(", while commands and atoms
    // stand as bare words.
    for (const SBuiltinRow& row : GetBuiltinRows())
        EXPECT_TRUE(entries.count(Quoted(std::wstring(row.name) + L"("))) << ToUtf8(row.name);
    std::size_t atoms = 0;
    for (std::span<const SAtomClass> family : AtomFamilies()) {
        for (const SAtomClass& row : family) {
            EXPECT_TRUE(entries.count(Quoted(row.name))) << ToUtf8(row.name);
            ++atoms;
        }
    }
    // The count guards the loop above: with few or no atom families it would have had almost
    // nothing to check.
    EXPECT_GT(atoms, 100u);
    EXPECT_TRUE(entries.count("\"NEW\"") && entries.count("\"Miau(\"") && entries.count("\"DENOISE2\""));
}

TEST(ReferenceTest, ExpressionDictionaryNamesEveryBuiltinCall)
{
    const std::set<std::string> entries = DictionaryEntries(MakeExpressionNamesDictionary());
    std::set<std::string> calls;
    for (const SBuiltinRow& row : GetBuiltinRows())
        calls.insert(Quoted(std::wstring(row.name) + L"("));
    // Equality is stricter than the lookups of the script dictionary: an entry that is not a
    // function call, such as a command name, fails here.
    EXPECT_EQ(entries, calls);
}

TEST(ReferenceTest, DictionariesHaveAFileEach)
{
    std::set<std::string> files;
    // insert reports false in second when the name is already in the set, so two dictionaries that
    // share a file name fail.
    for (const SFuzzDictionary& d : FuzzDictionaries())
        EXPECT_TRUE(files.insert(d.file).second) << d.file;
    EXPECT_TRUE(files.count("script/names.dict") && files.count("expression/names.dict"));
}

} // namespace
} // namespace qor::reference
