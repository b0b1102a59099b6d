// NEW TABLE: an empty table of the requested kind and fields, or (option C) a copy of another
// table or of the current data of an output port.
#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/text/TextUtils.h"
#include "platform/Memory.h"
#include "platform/WideFormat.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ItemKind.h"
#include "runtime/items/ShellTable.h"
#include "runtime/items/TableEntry.h"
#include "runtime/spu/SPData.h"
#include "runtime/spu/SPOut.h"

namespace qor {

namespace {

// Start (I) or chunk (N) size; 0 when the option is absent.
int ReadTableSize(const SItemNewCall& c, std::wstring_view letters, int& size)
{
    // Returns 0 on success, including when the option is absent. A given size must be at least 1,
    // so a size of 0 coming back can only mean that the option was not used, which CopyPortData
    // relies on when it picks its own start size.
    const tARGV_EX* option = FindOption(c.optv, letters);
    size = 0;
    if (!option)
        return 0;
    if (c.argc() < 3 || option->text.empty())
        return kOptionArgumentMissing;
    if (!ReadInteger(option->text, size) || size < 1)
        return kBadOptionArgument;
    return 0;
}

// One parsed field argument. NewTableItem collects these first, because a field count of "*" is
// the sum over them, and defines the fields from them later.
struct SFieldDefinition {
    bool skip = false; // "*": the field number stays undefined
    std::wstring name;
    int type = 0; // 0: the table's default type
    // 0 and 1 differ: a definition without a count keeps its plain name, while an explicit count
    // of 1 gives one field with 0 appended to the name.
    int repeat = 0; // 0: no repeat count given
};

// Takes "name", "name:type" or "name:type:repeat". For example "Qty:Integer:3" gives the name Qty,
// type 3 and repeat 3, which NewTableItem turns into Qty0, Qty1 and Qty2.
int ParseFieldDefinition(const SItemNewCall& c, std::wstring_view text, SFieldDefinition& def)
{
    // The position plus one is the field type passed to DefineField, so the order of these words
    // matters.
    static constexpr std::array<const wchar_t*, 4> kTypeWords = { L"Name", L"String", L"Integer", L"Number" };
    if (text == L"*") {
        def.skip = true;
        return 0;
    }
    const std::size_t colon = text.find(L':');
    def.name = std::wstring(text.substr(0, colon));
    if (colon == std::wstring_view::npos)
        return 0;
    const std::wstring_view rest = text.substr(colon + 1);
    const std::size_t second = rest.find(L':');
    const std::wstring_view typeWord = rest.substr(0, second);
    // The first word that fits ends the search, so an abbreviation fitting both Name and Number
    // becomes Name.
    for (std::size_t i = 0; i < kTypeWords.size() && def.type == 0; ++i)
        if (IsPrefixNoCase(typeWord, kTypeWords[i]))
            def.type = static_cast<int>(i) + 1;
    if (def.type == 0)
        return c.Soft(kBadFieldType);
    if (second != std::wstring_view::npos) {
        if (!ReadInteger(rest.substr(second + 1), def.repeat) || def.repeat < 1)
            return c.Soft(kBadRepeat);
    }
    return 0;
}

// A table of the current data of an output port: a VALUE item, or an SPU item and the name
// of one of its outputs.
SItemMade CopyPortData(const SItemNewCall& c, const std::wstring& prefix, int startSize, int chunkSize)
{
    // The port's data is copied into a local object first, and the table is built from that copy.
    CSPOut* port = c.host.GetInputPort(c.Arg(3));
    if (!port)
        return { nullptr, c.Soft(kTypeMismatch) };
    CSPData data;
    CopyOutputData(*port, data);
    // Without a start size the table gets one from the data: 10 elements give 12.
    if (startSize < 1)
        startSize = data.GetLength() + 2;
    CShellTablePtr copy
        = CShellTable::CShellTableFromItem(&c.host, data, c.Has(L"rR"), prefix, startSize, chunkSize);
    return { copy.release(), 0 };
}

// Argument 3 is looked up as a table first and as an output port only when no such table exists.
// Argument 4 is the prefix, X by default, in both cases.
SItemMade CopyTable(const SItemNewCall& c, int startSize, int chunkSize)
{
    if (c.argc() < 3)
        return { nullptr, c.Soft(kTooFewArguments) };
    const std::wstring prefix = c.argc() >= 4 ? std::wstring(c.Arg(4)) : std::wstring(L"X");
    auto* source = FindItem<CShellTable>(c.host, c.Arg(3));
    if (!source)
        return CopyPortData(c, prefix, startSize, chunkSize);
    // T takes precedence when both T and A are given.
    const int selection = c.Has(L"tT") ? 1 : c.Has(L"aA") ? 2 : 0;
    CShellTablePtr copy = CShellTable::CShellTableFromTable(
        &c.host, *source, selection, c.Has(L"rR"), prefix, startSize, chunkSize);
    return { copy.release(), 0 };
}

} // namespace

// The returned item is owned by the caller. A null item with code 0 reports a table that could not
// be allocated, as opposed to a refused argument.
SItemMade NewTableItem(const SItemNewCall& c)
{
    int startSize = 0;
    int chunkSize = 0;
    if (int code = ReadTableSize(c, L"iI", startSize))
        return { nullptr, code };
    if (int code = ReadTableSize(c, L"nN", chunkSize))
        return { nullptr, code };
    // A copy takes its fields from the source, so the kind and field arguments below are not read
    // for it.
    if (c.Has(L"cC"))
        return CopyTable(c, startSize, chunkSize);

    std::uint32_t kind = 0;
    int kindIndex = -1;
    // The letters come in pairs of upper and lower case, so halving the index gives the kind: "d"
    // is at 3, and 3 / 2 = 1 selects the directory kind.
    if (FindOptionIndex(c.optv, L"EeDdPp", &kindIndex))
        kind = std::array<std::uint32_t, 3> { CShellTable::KIND_EXTENDED, CShellTable::KIND_DIRECTORY,
            CShellTable::KIND_PARAMETER }[static_cast<std::size_t>(kindIndex / 2)];
    // X alone implies an extended table; with another kind it adds named fields to that kind.
    if (c.Has(L"xX"))
        kind = kind == 0 ? CShellTable::KIND_EXTENDED | CShellTable::KIND_NAMED_FIELDS
                         : kind | CShellTable::KIND_NAMED_FIELDS;

    std::vector<SFieldDefinition> defs;
    for (int k = 4; k <= c.argc(); ++k) {
        SFieldDefinition def;
        if (int code = ParseFieldDefinition(c, c.Arg(k), def))
            return { nullptr, code };
        defs.push_back(std::move(def));
    }

    int count = 1;
    if (c.argc() >= 3) {
        if (c.Arg(3) == L"*") {
            // Summed in 64 bits so that large repeat counts cannot wrap before the range test.
            // "A:S:3", "B" and "*" give 3 + 1 + 1 = 5, as a skipped field still takes a place.
            long long sum = 0;
            for (const SFieldDefinition& def : defs)
                sum += def.repeat > 1 ? def.repeat : 1;
            if (sum > INT_MAX)
                return { nullptr, c.Soft(kBadArgument3) };
            count = static_cast<int>(sum);
        } else if (!ReadInteger(c.Arg(3), count)) {
            return { nullptr, c.Soft(kBadArgument3) };
        }
        // Also catches "*" without definitions, where the sum is 0.
        if (count < 1)
            return { nullptr, c.Soft(kTooFewArguments) };
        if (kind == 0)
            kind = CShellTable::KIND_EXTENDED;
    }

    // A field count is an int, so one that the directory's own fields push past that range is
    // refused like any other bad count; one that the machine cannot hold is an allocation
    // failure, answered before anything is allocated.
    const long long slots = CShellTable::FieldSlots(count, kind);
    if (slots > INT_MAX)
        return { nullptr, c.Soft(kBadArgument3) };
    if (!FitsInMemory(static_cast<std::uint64_t>(slots) * sizeof(CTField)))
        return { nullptr, 0 };
    CShellTablePtr table = CShellTable::CShellTableNew(&c.host, count, kind, startSize, chunkSize);
    if (!table)
        return { nullptr, 0 };
    if ((kind != 0 || count >= 2) && c.argc() >= 4) {
        const int defaultType = (kind & CShellTable::KIND_PARAMETER) ? TFIELD_NUMBER : TFIELD_STRING;
        // Runs on across definitions and their repeats: after "A:S:3" has filled fields 0 to 2,
        // the next definition starts at 3.
        int field = 0;
        for (const SFieldDefinition& def : defs) {
            if (def.skip) {
                ++field;
                continue;
            }
            const int type = def.type ? def.type : defaultType;
            const int repeat = def.repeat ? def.repeat : 1;
            for (int r = 0; r < repeat; ++r, ++field) {
                const std::wstring name = def.repeat ? def.name + DecimalW(r) : def.name;
                int refused = 0;
                // A refused field abandons the whole table; the smart pointer still owns it and
                // frees it on return.
                if (!table->DefineField(false, &refused, field, type, name))
                    return { nullptr, c.Soft(kBadFieldDefinition) };
            }
        }
    }
    return { table.release(), 0 };
}

} // namespace qor
