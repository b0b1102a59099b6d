// QORCONSTANTS: the keyword lists of the script language by category, as text or into a
// table. Most categories are keyword tables read in list order; the fonts, the bitmap and
// button names and the command words come from lists of their own.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/codes/ErrorCodes.h"
#include "base/drawing/InstalledFonts.h"
#include "base/shell/CommandRegistry.h"
#include "base/text/KeywordTables.h"
#include "base/text/ToolBarTexts.h"
#include "interp/commands/CommandHandlers.h"
#include "interp/commands/NameTarget.h"
#include "interp/shell/Shell.h"
#include "platform/WideFormat.h"
#include "runtime/items/ShellItem.h"

namespace qor {

namespace {

using WordList = std::vector<std::wstring>;

WordList TableWords(KeywordTableId id)
{
    const CKeywordTable& table = GetKeywordTable(id);
    WordList words;
    for (int i = 0; i < table.GetCount(); ++i)
        words.emplace_back(table.GetKeyword(i));
    return words;
}

// The eighth lines of the string-table entries from first on, up to the first entry that
// does not load or has an empty name or tip.
WordList PictureNames(int first)
{
    WordList words;
    for (int id = first;; ++id) {
        ToolbarButtonEntry entry(id);
        if (!entry.Load() || entry.name.empty() || entry.tip.empty())
            return words;
        words.push_back(entry.name);
    }
}

WordList CommandWords()
{
    WordList words;
    const CIdNameList& registry = GetShellCommandRegistry();
    for (const SIdNode* node = registry.GetHead(); node; node = node->next)
        words.emplace_back(node->Name());
    return words;
}

// One category: a keyword table, or a list made on demand (then written with single blanks
// between the words instead of a blank after each).
struct SCategory {
    KeywordTableId table;
    WordList (*make)();
};

constexpr KeywordTableId kMade = KeywordTableId::Count;

SCategory Fixed(KeywordTableId id)
{
    return { id, nullptr };
}

SCategory Made(WordList (*make)())
{
    return { kMade, make };
}

// By category index, in the order of the category words.
const std::array<SCategory, 42>& Categories()
{
    using K = KeywordTableId;
    static const std::array<SCategory, 42> categories = {
        Fixed(K::LoadKeywords), // LOAD
        Fixed(K::NewKeywords), // NEW
        Fixed(K::ListKeywords), // LIST
        Fixed(K::MsgKeywords), // MSG
        Fixed(K::SpuCommands), // SPUMODE
        Fixed(K::WindowStates), // WINDOWMODE
        Fixed(K::Colors), // COLORS
        Fixed(K::ShowStates), // WINDOWSTYLE
        Fixed(K::DisplayTemplates), // ICONS
        Fixed(K::MenuCommands), // WINDOWCOMMANDS
        Fixed(K::DialogControlTypes), // DIALOGCONTROLS
        Fixed(K::MenuControlProperties), // DIALOGCOMMAND
        Fixed(K::ValueCommands), // VALUE
        Fixed(K::WaveCommands), // WAVE
        Fixed(K::TableCommands), // TABLE
        Fixed(K::FileCommands), // FILE
        Fixed(K::IpCommands), // IP
        Fixed(K::InstanceCommands), // INSTANCE
        Fixed(K::DdeConvCommands), // DDECONV
        Fixed(K::DdeFormats), // DDEFORMATS
        Fixed(K::OnOff), // SWITCH
        Fixed(K::SortDirections), // SORTDIR
        Fixed(K::DisplayCommands), // DISPLAY
        Fixed(K::GraphTypes), // GRAPHTYPE
        Fixed(K::GraphCommands), // GRAPH
        // The three label modes share the words Off Left Right Both.
        Fixed(K::YLabelPositions), // XLABELMODE
        Fixed(K::YLabelPositions), // YLABELMODE
        Fixed(K::ZLabelPositions), // ZLABELMODE
        Fixed(K::FrameModes), // GRIDMODE
        Fixed(K::ScaleLabelColumns), // SCALETYPE
        Fixed(K::CursorEnableModes), // CURSORMODE
        Fixed(K::CursorKinds), // CURSORSTYLE
        Fixed(K::PlayCursorStyles), // PLAYCURSORSTYLE
        Fixed(K::DrawStyles), // DRAWSTYLE
        Fixed(K::DrawSymbols), // DRAWSYMBOL
        Fixed(K::LineStyles), // LINESTYLE
        Made(GetInstalledFontNames), // FONTS
        Fixed(K::DcomCommands), // DCOM
        Fixed(K::NameTypes), // NAMETYPES
        Made([] { return PictureNames(kPictureFirstId); }), // BITMAPS
        Made([] { return PictureNames(kToolBarFirstId); }), // BUTTONS
        Made(CommandWords), // COMMANDS
    };
    return categories;
}

// The category a word selects; the list of category words for "*", an empty word or no match.
std::optional<int> SelectCategory(const std::wstring* word)
{
    if (!word || word->empty() || *word == L"*")
        return std::nullopt;
    const int index = GetKeywordTable(KeywordTableId::ConstantCategories).FindOrIndex(*word, 0, true);
    if (index < 0 || index >= static_cast<int>(Categories().size()))
        return std::nullopt;
    return index;
}

} // namespace

int CmdQorConstants(CShell& shell, SCommandCall& call)
{
    call.result.clear();
    const std::optional<int> category = SelectCategory(call.argc() > 0 ? &call.argv[0].text : nullptr);
    WordList words;
    bool blankAfterEach = true;
    if (!category) {
        words = TableWords(KeywordTableId::ConstantCategories);
    } else {
        const SCategory& row = Categories()[static_cast<std::size_t>(*category)];
        blankAfterEach = row.make == nullptr;
        words = row.make ? row.make() : TableWords(row.table);
    }

    CShellTable* table = call.argc() > 1 ? FindItem<CShellTable>(shell, call.argv[1].text) : nullptr;
    if (table) {
        CNameTarget target(*table, 0);
        target.Clear();
        for (const std::wstring& word : words)
            if (!target.Add(word))
                return kCannotGrow;
        call.result = FormatW(L"%d", table->GetNumEntries());
        return 0;
    }
    for (const std::wstring& word : words) {
        if (!blankAfterEach && !call.result.empty())
            call.result += L' ';
        call.result += word;
        if (blankAfterEach)
            call.result += L' ';
    }
    return 0;
}

} // namespace qor
