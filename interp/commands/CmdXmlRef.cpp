// POSITION and IREF: named element positions of XML file items, and the internal references
// (paths of identifying attribute values) that name elements independently of positions.
#include <mutex>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "interp/commands/CommandHandlers.h"
#include "interp/shell/Shell.h"
#include "platform/WideFormat.h"
#include "runtime/items/ExtMarkup.h"
#include "runtime/items/ShellFile.h"
#include "runtime/items/ShellTable.h"

namespace qor {

namespace {

// A scratch position: CmdIref stores the current element under this name before it formats
// references, and goes back to it and drops it at the end.
constexpr const wchar_t* kFormatPosition = L"XMLIRefPos";

CShellFile* FileItem(CShell& shell, const std::wstring& name)
{
    return FindItem<CShellFile>(shell, name);
}

bool IsInteger(const std::wstring& word)
{
    int value = 0;
    return EvaluateInteger(word, value);
}

// The option's value, or the default when it is missing or empty.
std::wstring OptionText(
    std::span<const tARGV_EX> options, std::wstring_view letters, std::wstring_view fallback)
{
    const tARGV_EX* option = FindOption(options, letters);
    return option && !option->text.empty() ? option->text : std::wstring(fallback);
}

// Writes the reference of every listed entry's position into its reference cell; the count.
int FormatTable(CShellFile& file, CShellTable& table, int positionField, int referenceField, bool taggedOnly,
    bool drop, const std::wstring& attribute, const std::wstring* base)
{
    // Taken last, while CmdIref already holds the locks of the file item and its document; code
    // that takes these locks together has to keep that order.
    CShellTableLock hold(table);
    int written = 0;
    for (int entry = -1; table.NextEntry(entry);) {
        if (taggedOnly && !table.IsTagged(entry))
            continue;
        std::wstring position;
        // An entry whose cell cannot be read is passed over: its reference cell is not touched and
        // it is not counted.
        if (!table.GetText(entry, positionField, position))
            continue;
        // The name is already copied to position, so the cell can be emptied before the reference
        // is written. When both fields are the same, the reference then takes the place of the
        // name.
        if (drop || positionField == referenceField)
            table.SetCell(entry, positionField, L"");
        std::wstring reference;
        if (!position.empty() && file.XMLGotoPosition(position)
            && file.XMLFormatIRef(reference, attribute, base)) {
            table.SetCell(entry, referenceField, reference);
            ++written;
        } else {
            // A failed entry gets an empty cell, so that no older reference remains there; the
            // loop goes on with the next entry.
            table.SetCell(entry, referenceField, L"");
        }
        // Dropped even when no reference could be formatted, since the cell that held the name was
        // emptied above.
        if (drop)
            file.XMLDropPosition(&position, false);
    }
    return written;
}

} // namespace

int CmdPosition(CShell& shell, SCommandCall& call)
{
    // Every failure of this command returns 0 and shows only as an empty result, so an old text
    // must not remain.
    call.result.clear();
    if (call.argc() < 1)
        return 0;
    CShellFile* file = FileItem(shell, call.argv[0].text);
    if (!file || !file->IsKind(CShellFile::KIND_XML) || !file->GetDocument())
        return 0;
    CShellItemLock hold(*file);
    std::lock_guard holdDocument(file->GetDocument()->GetLock());
    std::wstring name;
    // A word such as 7 is not taken as a name: like * it leads to a new name from the file item.
    if (call.argc() >= 2 && call.argv[1].text != L"*" && !IsInteger(call.argv[1].text))
        name = call.argv[1].text;
    else
        name = file->NextPositionName();
    if (file->XMLSavePosition(name))
        call.result = name;
    return 0;
}

int CmdIref(CShell& shell, SCommandCall& call)
{
    call.result.clear();
    const std::span<const tARGV_EX> options = call.optv;
    const bool soft = HasOption(options, L"iI?");
    // Only the codes passed through this helper become warnings with /I; the plain returns below
    // stay errors.
    const auto softCode = [soft](int code) { return soft ? code | kWarningBit : code; };
    const int argc = call.argc();
    if (argc < 1)
        return softCode(kTooFewArguments);
    CShellFile* file = FileItem(shell, call.argv[0].text);
    if (!file)
        return softCode(kNoSuchFileItem);
    if (!file->IsKind(CShellFile::KIND_XML) || !file->GetDocument())
        return softCode(kBadArgument1);
    CShellItemLock hold(*file);
    std::lock_guard holdDocument(file->GetDocument()->GetLock());
    const bool drop = HasOption(options, L"dD");
    const std::wstring attribute = OptionText(options, L"aA", L"ID");
    const std::wstring baseName = OptionText(options, L"bB", L"");
    const std::wstring* base = baseName.empty() ? nullptr : &baseName;
    const auto word
        = [&call](int k) -> const std::wstring& { return call.argv[static_cast<std::size_t>(k)].text; };

    if (!HasOption(options, L"fF")) {
        if (argc < 2)
            return kTooFewArguments;
        // Nothing to select: the code is 0 and the result text stays empty, not "0".
        if (word(1).empty() || word(1) == L"*")
            return 0;
        int code = 0;
        // The word is tried as a reference first and as a position name second, so a reference
        // wins when both fit. /D has an effect only in the second case, where a stored position
        // was used.
        if (!file->XMLSelectIRef(word(1), attribute, !HasOption(options, L"nN"), base)) {
            if (file->XMLGotoPosition(word(1))) {
                if (drop)
                    file->XMLDropPosition(&word(1), false);
            } else {
                code = kIrefNotFound;
            }
        }
        call.result = FormatW(L"%d", code);
        return code;
    }

    if (argc >= 5)
        return kTooManyArguments;
    // From here on the function must not return early, or the scratch position would remain and
    // the current element would have moved.
    file->XMLSavePosition(kFormatPosition);
    int code = 0;
    // argc == 1 is tested before word(1) is read, because that word does not exist then.
    if (argc <= 2 && (argc == 1 || word(1).empty() || word(1) == L"*")) {
        if (!file->XMLFormatIRef(call.result, attribute, base))
            code = softCode(kCannotFormat);
    } else if (argc == 2) {
        // /D acts only at the end of this chain, so a position whose reference could not be
        // formatted is kept.
        if (!file->XMLGotoPosition(word(1)))
            code = softCode(kBadArgument2);
        else if (!file->XMLFormatIRef(call.result, attribute, base))
            code = softCode(kCannotFormat);
        else if (drop)
            file->XMLDropPosition(&word(1), false);
    } else {
        auto* table = FindItem<CShellTable>(shell, word(1));
        const int positionField = table ? table->FindFieldText(word(2)) : -1;
        // With three words the references overwrite the position names in the same field. A
        // missing table leaves -1 in positionField and is reported as a bad third argument.
        const int referenceField = table && argc >= 4 ? table->FindFieldText(word(3)) : positionField;
        if (positionField < 0)
            code = kBadArgument3;
        else if (referenceField < 0)
            code = kBadArgument4;
        else
            call.result = FormatW(L"%d",
                FormatTable(*file, *table, positionField, referenceField, HasOption(options, L"tT"), drop,
                    attribute, base));
    }
    file->XMLGotoAndDropPosition(kFormatPosition);
    return code;
}

} // namespace qor
