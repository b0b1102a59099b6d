// The XML sub-commands of FILE items that work with table items: ADDTABLE, SETATTRIBUTE and
// DELETEELEMENT in their table forms, SETDATA, GETDATA, VALIDATE and EXTRACTTABLE.
#include <optional>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "interp/commands/FileXmlCall.h"
#include "runtime/items/TableEntry.h"

namespace qor {

namespace {

// Moves data between table items and the XML document of a FILE item, in both directions, and
// validates the document. Each handler looks up its table by the first operand, except that the
// attribute form receives it from its caller, then turns field operands into field numbers and
// walks entries itself or hands the table to the file. Entries can name saved positions, which are
// visited one by one to change or delete elements. The handlers run under the document lock taken
// by the dispatcher, and take table locks of their own where they walk entries.
std::wstring CellText(const CShellTable& table, int entry, int field)
{
    std::wstring text;
    table.GetText(entry, field, text);
    return text;
}

std::wstring FieldName(const CShellTable& table, int field)
{
    // A field without a description gives an empty name instead of a null access.
    const CTField* f = table.GetField(field);
    return f ? f->name : std::wstring();
}

// The entries to visit: every addressable one, or with taggedOnly only the tagged ones.
std::vector<int> EntriesOf(const CShellTable& table, bool taggedOnly)
{
    // The list is complete before the caller works on its first entry, so later changes of tags do
    // not alter which entries are visited.
    std::vector<int> entries;
    for (int entry = -1; table.NextEntry(entry);)
        if (!taggedOnly || table.IsTagged(entry))
            entries.push_back(entry);
    return entries;
}

// The optional field range of SETDATA and GETDATA /N (operands 2 and 3); 0 or the code.
int FieldRange(const SXmlCall& c, const CShellTable& table, std::vector<int>& fields)
{
    // Without both numbers no range applies: fields stays empty and the result is still success,
    // so a first field without a count is ignored.
    if (c.Operands() < 3)
        return 0;
    int first = 0;
    int count = 0;
    if (!EvaluateInteger(c.Operand(2), first) || first < 0)
        return kBadArgument4;
    if (!EvaluateInteger(c.Operand(3), count) || count < 1)
        return kBadArgument5;
    // Compared without adding, which could wrap for a first field near the int range.
    if (count > table.GetNumFields(false) - first)
        return kFieldBeyondWidth;
    // First 2 and count 3 give the fields 2, 3 and 4. A table of 5 fields allows this, since 3 is
    // not above 5 - 2; one of 4 fields was refused above.
    for (int k = 0; k < count; ++k)
        fields.push_back(first + k);
    return 0;
}

} // namespace

// Adds one element for each entry, with the tag from operand 2 or, with /F, from the field it
// names. Take three entries of which the second fails: without /T the loop stops and the guard
// also removes the first element, while with /T the first and third stay, entry 2 is tagged and
// the error code is still returned.
int XmlAddTable(SXmlCall& c)
{
    if (c.Operands() < 2)
        return c.SoftCode(kTooFewArguments);
    CShellTable* table = c.Table(c.Operand(1));
    if (!table)
        return c.SoftCode(kBadArgument3);
    const bool tagFromField = c.Has(L'F');
    const int tagField = tagFromField ? table->FindFieldText(c.Operand(2)) : -1;
    if (tagFromField && tagField < 0)
        return c.SoftCode(kBadArgument4);
    // /F spreads an entry over attributes, so it cannot be joined with /D, which writes the entry
    // as data, or with /C, which qualifies that data.
    if (tagFromField && (c.Has(L'D') || c.Has(L'C')))
        return c.SoftCode(kInvalidOption);
    const bool goOn = c.Has(L'T');
    CXmlStateGuard state(c.file);
    CShellTableLock hold(*table);
    if (c.Has(L'I'))
        c.file.XMLIn();
    // Runs once, before the loop, so the old element makes room for the whole set of new ones.
    if (c.Has(L'R'))
        c.file.XMLDeleteElement(nullptr);
    int code = 0;
    bool failed = false;
    const int fields = table->GetNumFields(false);
    for (int entry = -1; table->NextEntry(entry);) {
        const std::wstring tag = tagFromField ? CellText(*table, entry, tagField) : c.Operand(2);
        if (!c.file.XMLAddElement(tag, c.Has(L'B'))) {
            // The entry's data is not written: no element of its own is current.
            code = c.SoftCode(kCannotAddElement);
            failed = true;
            if (!goOn)
                break;
            table->SetTag(entry, 1);
            continue;
        }
        bool dataDone = true;
        if (c.Has(L'D')) {
            std::wstring text;
            table->GetEntryText(entry, text);
            dataDone = c.file.XMLSetData(text, c.Has(L'C'));
        } else {
            for (int field = 0; field < fields && dataDone; ++field) {
                // The field that gave the tag is not repeated as an attribute. Without /F tagField
                // is -1, which matches no field, so none is left out.
                if (field == tagField)
                    continue;
                const std::wstring value = CellText(*table, entry, field);
                // Empty cells write no attribute at all.
                if (!value.empty())
                    dataDone = c.file.XMLSetAttribute(FieldName(*table, field), value);
            }
        }
        if (!dataDone) {
            code = kCannotAddData;
            failed = true;
            if (!goOn)
                break;
            // The element was added but not filled, so it is removed before the next entry; the
            // tag on the entry shows the caller which ones failed.
            c.file.XMLDeleteElement(nullptr);
            table->SetTag(entry, 1);
        }
    }
    // A run that goes on past errors counts as finished: the changes are kept, yet code still
    // carries the last failure.
    if (!failed || goOn) {
        if (c.Has(L'O'))
            c.file.XMLOut();
        state.Finish(0); // with /T the elements added stay
        return code;
    }
    return state.Finish(code);
}

int XmlSetAttributeTable(SXmlCall& c, CShellTable& table)
{
    const int n = c.Operands();
    // The table and its position field come first, then at least one name and value pair, hence 4,
    // 6 or 8 operands.
    if (n < 4 || n % 2 != 0)
        return c.SoftCode(kTooFewArguments);
    const int positionField = table.FindFieldText(c.Operand(2));
    if (positionField < 0)
        return c.SoftCode(kBadArgument2);
    std::vector<std::wstring> names;
    std::vector<int> valueFields;
    std::vector<std::wstring> literals;
    for (int k = 3; k + 1 <= n; k += 2) {
        if (c.Operand(k).empty() || c.Operand(k) == L"*")
            continue;
        // With /F the second word of a pair names a field, and the value is read from each entry;
        // otherwise it is the value itself. A skipped pair leaves before names is filled, so
        // names[i], valueFields[i] and literals[i] belong together.
        if (c.Has(L'F')) {
            const int field = table.FindFieldText(c.Operand(k + 1));
            if (field <= 0)
                continue;
            valueFields.push_back(field);
        }
        names.push_back(c.Operand(k));
        literals.push_back(c.Operand(k + 1));
    }
    CShellTableLock hold(table);
    int code = 0;
    for (const int entry : EntriesOf(table, c.Has(L'T'))) {
        const std::wstring position = CellText(table, entry, positionField);
        // Entries with an empty or unreachable position are passed over without an error.
        if (position.empty() || !c.file.XMLGotoPosition(position))
            continue;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::wstring value = c.Has(L'F') ? CellText(table, entry, valueFields[i]) : literals[i];
            // The first failure gives the result, but the remaining attributes and entries are
            // still tried. No guard is held here, so what was set stays.
            if (!c.file.XMLSetAttribute(names[i], value) && code == 0)
                code = c.SoftCode(kCannotSetAttribute);
        }
        if (c.Has(L'R'))
            c.file.XMLDropPosition(&position, false);
    }
    return code;
}

int XmlDeleteElementTable(SXmlCall& c)
{
    CShellTable* table = c.Table(c.Operand(1));
    // A missing table is handled like a missing field, so one test and one code cover both.
    const int field = table ? table->FindFieldText(c.Operand(2)) : -1;
    if (field < 0)
        return kBadArgument4;
    CShellTableLock hold(*table);
    for (const int entry : EntriesOf(*table, c.Has(L'T'))) {
        const std::wstring position = CellText(*table, entry, field);
        if (position.empty() || !c.Doc().FindSavedPos(position))
            continue;
        // /R drops the saved position and leaves the elements alone; without it the element at
        // that position, or with /C its children, is deleted.
        if (c.Has(L'R')) {
            c.file.XMLDropPosition(&position, c.Has(L'C'));
        } else if (c.file.XMLGotoPosition(position)) {
            if (c.Has(L'C'))
                c.file.XMLDeleteChildren(nullptr);
            else
                c.file.XMLDeleteElement(nullptr);
        }
    }
    return 0;
}

int XmlSetData(SXmlCall& c)
{
    if (c.Operands() < 1)
        return kTooFewArguments;
    // Created before the operand checks, so every return below goes through Finish.
    CXmlStateGuard state(c.file);
    if (!c.Has(L'T'))
        return state.Finish(c.file.XMLSetData(c.Operand(1), c.Has(L'C')) ? 0 : kCannotSetData);
    CShellTable* table = c.Table(c.Operand(1));
    if (!table)
        return state.Finish(kBadArgument3);
    CShellTableLock hold(*table);
    if (!c.Has(L'N'))
        return state.Finish(c.file.XMLSetData(*table, c.Has(L'C')) ? 0 : kCannotSetData);
    // An empty list tells the file that no range was given.
    std::vector<int> fields;
    if (const int code = FieldRange(c, *table, fields))
        return state.Finish(code);
    return state.Finish(c.file.XMLSetData(*table, c.Has(L'C'), c.Has(L'V'), fields) ? 0 : kCannotSetData);
}

int XmlGetData(SXmlCall& c)
{
    if (c.Operands() < 1)
        return kTooFewArguments;
    if (!c.Has(L'T')) {
        // Without /T the first operand is the name of a shell variable that receives the data of
        // the current element.
        c.shell.SetVariable(c.Operand(1), c.file.XMLGetData());
        return 0;
    }
    CShellTable* table = c.Table(c.Operand(1));
    if (!table)
        return kBadArgument3;
    if (!c.Has(L'N'))
        return c.file.XMLGetDataToTable(*table) ? 0 : kCannotGetData;
    CShellTableLock hold(*table);
    std::vector<int> fields;
    // Returns on a nonzero code; a call without a range gives 0 and goes on with an empty list.
    if (const int code = FieldRange(c, *table, fields))
        return code;
    return c.file.XMLGetNumericDataToTable(*table, c.Has(L'V'), fields) ? 0 : kCannotGetData;
}

int XmlValidate(SXmlCall& c)
{
    // Naming none of /P, /C and /A means all three, 1 + 2 + 4 = 7. The other bits are added after
    // that test so that they do not switch the default off: /R alone gives 7 + 8 = 15, while /C
    // with /R gives 2 + 8 = 10.
    int flags = (c.Has(L'P') ? 1 : 0) | (c.Has(L'C') ? 2 : 0) | (c.Has(L'A') ? 4 : 0);
    if (flags == 0)
        flags = 7;
    flags |= (c.Has(L'R') ? 8 : 0) | (c.Has(L'S') ? 32 : 0);
    std::wstring text;
    if (c.Has(L'I')) {
        if (c.Operands() < 1)
            return kTooFewArguments;
        CShellFile* source = c.Operands() >= 2 ? c.XmlItem(c.Operand(2)) : nullptr;
        // Another item is locked while its text is read; the file itself is read directly. A
        // second operand that is missing or is no XML item leaves text empty and ends in the error
        // below.
        if (source && source != &c.file) {
            CShellItemLock holdSource(*source);
            text = source->XMLGetSubDoc();
        } else if (source) {
            text = c.file.XMLGetSubDoc();
        }
        if (text.empty())
            return kBadArgument4;
        flags |= 16;
    }
    CShellTable* table = c.Operands() >= 1 ? c.Table(c.Operand(1)) : nullptr;
    // The lock is optional because the table is: it must last until the call at the end, yet
    // exists just when a table was found.
    std::optional<CShellTableLock> hold;
    if (table)
        hold.emplace(*table);
    return c.file.XMLSetDocType(flags, table, text.empty() ? nullptr : &text) ? 0 : kValidationFailed;
}

int XmlExtractTable(SXmlCall& c)
{
    CShellTable* table = c.Table(c.Operand(1));
    if (!table)
        return kBadArgument3;
    CShellTableLock hold(*table);
    // Counts the operands after the table, so n is one less than the highest operand number.
    const int n = c.Operands() - 1;
    // The first letter of the text of /M picks the form; without it, or with a letter that has no
    // case below, the general form after the switch runs.
    const tARGV_EX* mode = c.Option(L'M');
    const wchar_t form
        = mode && !mode->text.empty() ? static_cast<wchar_t>(std::towupper(mode->text[0])) : L'G';
    const bool recursive = c.Has(L'R');
    const bool typeFlag = c.Has(L'Y');
    const auto field = [&](int k) { return table->FindFieldText(c.Operand(k)); };
    const auto numeric = [&](int f) { return f >= 0 && table->AreNumericFields(f, 1); };
    switch (form) {
    case L'A': {
        // Pairs of selector and field start at operand 2: n = 4 means the pairs 2 with 3 and 4
        // with 5.
        if (n < 2 || n % 2 != 0)
            return kTooFewArguments;
        std::vector<std::wstring> selectors;
        std::vector<int> fields;
        for (int k = 2; k + 1 <= c.Operands(); k += 2) {
            if (c.Operand(k).empty() || field(k + 1) < 0)
                continue;
            selectors.push_back(c.Operand(k));
            fields.push_back(field(k + 1));
        }
        return c.file.XMLExtractAttributeValues(*table, fields, selectors, recursive, typeFlag)
            ? 0
            : kCannotGetData;
    }
    case L'N':
        if (n < 3)
            return kTooFewArguments;
        // An unknown field, or a count field that is not numeric, ends the command with 0 and
        // leaves the table untouched.
        if (field(3) < 0 || !numeric(field(4)))
            return 0;
        return c.file.XMLCountData(*table, c.Operand(2), field(3), field(4), recursive, typeFlag)
            ? 0
            : kCannotGetData;
    case L'V':
        if (n < 4)
            return kTooFewArguments;
        if (field(4) < 0 || !numeric(field(5)))
            return 0;
        return c.file.XMLCountAttributeValues(
                   *table, c.Operand(2), c.Operand(3), field(4), field(5), recursive, typeFlag)
            ? 0
            : kCannotGetData;
    case L'R': {
        if (n < 2 || n % 2 != 0)
            return kTooFewArguments;
        std::vector<std::wstring> attributes;
        std::vector<int> fields;
        // Operands 2 and 3 are fields of their own, so the pairs start at 4: n = 2 has no pair and
        // n = 4 has one.
        for (int k = 4; k + 1 <= c.Operands(); k += 2) {
            if (c.Operand(k).empty() || c.Operand(k) == L"*" || field(k + 1) < 0)
                continue;
            attributes.push_back(c.Operand(k));
            fields.push_back(field(k + 1));
        }
        if (field(2) < 0)
            return 0;
        return c.file.XMLReadReferencedElements(*table, field(2), field(3), fields, attributes, c.Has(L'T'))
            ? 0
            : kCannotGetData;
    }
    default:
        break;
    }
    // Position field, selector and tag field are required, and pairs follow from operand 5. That
    // makes n odd: 3 without a pair, 5 with one.
    if (n < 3 || n % 2 == 0)
        return kTooFewArguments;
    // Neither this field nor the tag field is checked here; a negative number for an unknown one
    // is passed on as it is.
    const int positionField = table->FindFieldText(c.Operand(2));
    const std::wstring selector = c.Operand(3).empty() ? L"*" : c.Operand(3);
    const int tagField = table->FindFieldText(c.Operand(4));
    std::vector<std::wstring> names;
    std::vector<int> fields;
    for (int k = 5; k + 1 <= c.Operands(); k += 2) {
        const int nameField = table->FindFieldText(c.Operand(k + 1));
        // Skipping the whole pair keeps names and fields the same length, so that names[i] is
        // stored in fields[i].
        if (nameField < 0 || c.Operand(k).empty() || c.Operand(k) == L"*")
            continue;
        names.push_back(c.Operand(k));
        fields.push_back(nameField);
    }
    // /1 wins when it is given together with /A.
    const int extractMode = c.Has(L'1') ? 1 : c.Has(L'A') ? 2 : 0;
    return c.file.XMLExtractTable(*table, positionField, tagField, selector, fields, names, extractMode,
               c.Has(L'P'), c.Has(L'R'), c.Has(L'Y'))
        ? 0
        : kCannotGetData;
}

} // namespace qor
