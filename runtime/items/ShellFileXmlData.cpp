// Element data of XML items as text, as table lines or as a numeric matrix ("dim" and
// "vector" describe it), and element listings into tables.
#include "base/number/SimpleEval.h"
#include "platform/WideFormat.h"
#include "runtime/items/ExtMarkup.h"
#include "runtime/items/ShellFile.h"
#include "runtime/items/ShellTable.h"

namespace qor {

namespace {

// Moves data between an XML item's document and tables, in both directions. The writers store
// text, table lines or a numeric matrix as the data of the current element and keep two attributes
// in step with it, which the matrix reader needs to rebuild entries and fields. The listing
// methods sort the document first, then let XMLWalkLevel place the position on one element after
// another for a callback that fills or counts cells. That position is shared state: callbacks read
// the current element through it, and the walk puts it back when it ends.
constexpr const wchar_t* kDim = L"dim";
constexpr const wchar_t* kVector = L"vector";
constexpr const wchar_t* kLineEnd = L"\r\n";

// The listed fields, or all of the table's.
std::vector<int> FieldList(const CShellTable& table, std::span<const int> fields)
{
    // An empty list stands for all fields, so a caller cannot use it to ask for none.
    if (!fields.empty())
        return { fields.begin(), fields.end() };
    std::vector<int> all(static_cast<std::size_t>(table.GetNumFields(false)));
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<int>(i);
    return all;
}

// False for an empty list too, so a table without fields is refused as a matrix instead of giving
// empty lines.
bool AllNumeric(const CShellTable& table, const std::vector<int>& fields)
{
    if (fields.empty())
        return false;
    for (const int field : fields)
        if (!table.AreNumericFields(field, 1))
            return false;
    return true;
}

// Collects the entry indexes up front, because the writers need their count for "dim" and the
// matrix writer needs them by position when it writes field by field.
std::vector<int> Entries(const CShellTable& table)
{
    std::vector<int> entries;
    for (int entry = -1; table.NextEntry(entry);)
        entries.push_back(entry);
    return entries;
}

} // namespace

// Needs a current element without child elements, since setting data would replace them. Both
// shape attributes go, so that plain text is not later read as a matrix with the old dimensions.
bool CShellFile::XMLSetData(std::wstring_view text, bool cdata)
{
    XMLBugSearch(L"CShellFile::XMLSetData");
    CExtMarkup& doc = *m_document;
    if (!doc.GetPos().current || doc.FirstChild(doc.GetPos().current))
        return false;
    doc.RemoveAttrib(kDim);
    doc.RemoveAttrib(kVector);
    return doc.SetData(text, cdata);
}

// Writes one line per entry and describes the result as a matrix with one value per line: 3
// entries give dim="3 1". A table without entries leaves no "dim" at all.
bool CShellFile::XMLSetData(CShellTable& table, bool cdata)
{
    XMLBugSearch(L"CShellFile::XMLSetData");
    CExtMarkup& doc = *m_document;
    if (!doc.GetPos().current || doc.FirstChild(doc.GetPos().current))
        return false;
    std::wstring text;
    std::wstring line;
    const std::vector<int> entries = Entries(table);
    for (const int entry : entries) {
        table.GetEntryText(entry, line);
        // Testing the text alone would lose a leading empty line. With the entry texts "" and "a",
        // the text is still empty at the second entry, but that entry is not the first, so the
        // result is a line end followed by "a".
        if (!text.empty() || entry != entries.front())
            text += kLineEnd;
        text += line;
    }
    doc.RemoveAttrib(kVector);
    if (entries.empty())
        doc.RemoveAttrib(kDim);
    else
        doc.SetAttrib(kDim, FormatW(L"%d %d", static_cast<int>(entries.size()), 1));
    return doc.SetData(text, cdata);
}

// Writes numeric fields as a matrix with blanks between the values. Normally a line is an entry;
// with vector a line is a field. For 3 entries and 2 fields that gives dim="3 2", or dim="2 3" and
// vector="1". Every chosen field must be numeric, or nothing is changed.
bool CShellFile::XMLSetData(CShellTable& table, bool cdata, bool vector, std::span<const int> listed)
{
    XMLBugSearch(L"CShellFile::XMLSetData");
    CExtMarkup& doc = *m_document;
    const std::vector<int> fields = FieldList(table, listed);
    if (!doc.GetPos().current || doc.FirstChild(doc.GetPos().current) || !AllNumeric(table, fields))
        return false;
    const std::vector<int> entries = Entries(table);
    std::wstring text;
    std::wstring cell;
    const auto add = [&](int entry, int field, bool first) {
        table.GetText(entry, field, cell);
        if (!first)
            text += L' ';
        text += cell;
    };
    // Without entries there is no shape to describe. The element ends up empty and without "dim",
    // which XMLGetNumericDataToTable then answers with false.
    if (entries.empty()) {
        doc.RemoveAttrib(kDim);
        doc.RemoveAttrib(kVector);
        return doc.SetData({}, cdata);
    }
    // The roles of entries and fields are swapped here once; the loops below then work for both
    // layouts.
    const std::size_t lines = vector ? fields.size() : entries.size();
    const std::size_t values = vector ? entries.size() : fields.size();
    for (std::size_t i = 0; i < lines; ++i) {
        if (i > 0)
            text += kLineEnd;
        for (std::size_t k = 0; k < values; ++k)
            add(vector ? entries[k] : entries[i], vector ? fields[i] : fields[k], k == 0);
    }
    // The attributes follow only after the data was accepted, so a refused text keeps the old
    // description beside the old data.
    if (!doc.SetData(text, cdata))
        return false;
    doc.SetAttrib(kDim, FormatW(L"%d %d", static_cast<int>(lines), static_cast<int>(values)));
    if (vector)
        doc.SetAttrib(kVector, L"1");
    else
        doc.RemoveAttrib(kVector);
    return true;
}

// Appends one entry for each line of the current element's data that is not blank, and lets the
// table parse the line. Blanks and tabs at the start of a line are dropped, those at its end stay.
bool CShellFile::XMLGetDataToTable(CShellTable& table)
{
    CShellTableLock hold(table);
    table.TagEntries(-1);
    const std::wstring data = m_document->GetData();
    int code = 0;
    std::size_t start = 0;
    while (start < data.size()) {
        // Either character ends a line, so a "\r\n" pair yields an empty piece between its two
        // characters. The test for an empty line below discards it together with blank lines.
        std::size_t end = data.find_first_of(L"\r\n", start);
        if (end == std::wstring::npos)
            end = data.size();
        std::wstring_view line = std::wstring_view(data).substr(start, end - start);
        while (!line.empty() && (line.front() == L' ' || line.front() == L'\t'))
            line.remove_prefix(1);
        if (!line.empty()) {
            int entry = 0;
            if (!table.AppendEntries(&entry, 1))
                return false;
            code = 0;
            table.SetEntryFromText(entry, line, code);
        }
        start = end + 1;
    }
    return code == 0;
}

// Reads a matrix back using the element's "dim". The number of new entries comes from "dim" and
// not from the data, so values missing in the data leave their cells unset and surplus values are
// ignored.
bool CShellFile::XMLGetNumericDataToTable(CShellTable& table, bool vector, std::span<const int> listed)
{
    CExtMarkup& doc = *m_document;
    if (!table.IsExtended())
        return false;
    const std::wstring dim = doc.GetAttrib(kDim);
    int lines = 0;
    int values = 0;
    // Both numbers must be present and not negative, because they become the number of entries to
    // append and the loop limits below.
    if (std::swscanf(dim.c_str(), L"%d %d", &lines, &values) != 2 || lines < 0 || values < 0)
        return false;
    const std::vector<int> fields = FieldList(table, listed);
    if (!AllNumeric(table, fields))
        return false;
    const bool ranged = table.IsRanged();
    table.SetRanged(0);
    const std::wstring data = doc.GetData();
    if (data.empty())
        return false;
    table.TagEntries(-1);
    // The layout stored with the data counts even if the caller did not ask for it; the argument
    // can switch the vector layout on but not off.
    vector = vector || doc.GetAttrib(kVector) == L"1";
    // The values in reading order, line by line.
    std::vector<std::vector<std::wstring>> rows;
    std::size_t start = 0;
    while (start <= data.size()) {
        std::size_t end = data.find_first_of(L"\r\n", start);
        if (end == std::wstring::npos)
            end = data.size();
        std::vector<std::wstring> row;
        std::size_t k = start;
        while (k < end) {
            k = data.find_first_not_of(L" \t", k);
            if (k == std::wstring::npos || k >= end)
                break;
            std::size_t stop = data.find_first_of(L" \t", k);
            stop = stop == std::wstring::npos || stop > end ? end : stop;
            row.push_back(data.substr(k, stop - k));
            k = stop;
        }
        // Empty rows are dropped, as they also arise between the two characters of a line end. Row
        // i is therefore the i-th line that holds values.
        if (!row.empty())
            rows.push_back(std::move(row));
        if (end >= data.size())
            break;
        start = end + 1;
    }
    // Text that cannot be evaluated is stored as 0 and does not stop the reading.
    const auto number = [](const std::wstring& text) {
        double v = 0;
        return EvaluateDouble(text, v) ? v : 0.0;
    };
    int first = 0;
    bool appended = true;
    // Each line fills one field downwards. With dim="2 3" and the lines "1 2 3" and "4 5 6", three
    // entries are added; the first field gets 1, 2, 3 and the second 4, 5, 6. The new entries are
    // addressed as first + v, so they have to be consecutive.
    if (vector) {
        const std::size_t filled = std::min(static_cast<std::size_t>(lines), fields.size());
        appended = values == 0 || table.AppendEntries(&first, values);
        for (std::size_t i = 0; appended && i < filled && i < rows.size(); ++i)
            for (int v = 0; v < values && static_cast<std::size_t>(v) < rows[i].size(); ++v)
                table.SetNumber(first + v, fields[i], number(rows[i][static_cast<std::size_t>(v)]));
    } else {
        const std::size_t filled = std::min(static_cast<std::size_t>(values), fields.size());
        appended = lines == 0 || table.AppendEntries(&first, lines);
        // In this layout the line breaks do not matter: the values are joined into one sequence
        // and cut up again by the width in "dim".
        std::vector<std::wstring> all;
        for (const auto& row : rows)
            all.insert(all.end(), row.begin(), row.end());
        std::size_t next = 0;
        // The counter moves on for columns without a field too, which keeps the lines aligned.
        // With dim="2 3", two fields and the values 1 to 6, the entries get 1, 2 and 4, 5; the 3
        // and the 6 are skipped.
        for (int entry = 0; appended && entry < lines; ++entry)
            for (int v = 0; v < values; ++v, ++next)
                if (static_cast<std::size_t>(v) < filled && next < all.size())
                    table.SetNumber(first + entry, fields[static_cast<std::size_t>(v)], number(all[next]));
    }
    if (ranged) {
        table.TagEntries(1);
        table.SetRanged(1);
    }
    return appended;
}

// Lists the matching elements of the current level, or of the whole subtree with recursive, with
// one entry per element. A negative position or tag field leaves that column out. The result is
// false when an entry could not be appended, and the walk stops there.
bool CShellFile::XMLExtractTable(CShellTable& table, int positionField, int tagField,
    std::wstring_view selector, std::span<const int> fields, std::span<const std::wstring> names, int mode,
    bool parent, bool recursive, bool typeFlag)
{
    XMLSort();
    CExtMarkup& doc = *m_document;
    const CMarkup::SPosition before = doc.GetPos();
    bool ok = true;
    const auto extract = [&](int level, int element) {
        doc.SetPos({ level, element, 0 });
        if (!XMLTagMatches(selector, typeFlag))
            return;
        std::size_t set = 0;
        for (const std::wstring& name : names)
            set += doc.GetAttrib(name).empty() ? 0 : 1;
        // Mode 1 wants at least one of the named attributes to have a value, mode 2 wants all of
        // them. With two names and one value set, mode 1 takes the element and mode 2 passes it
        // over.
        if ((mode == 1 && set == 0) || (mode == 2 && set < names.size()))
            return;
        int entry = -1;
        const auto cell = [&](int field, const std::wstring& text) {
            if (field < 0 || !ok)
                return;
            // The entry is appended with the first cell written, so an element with nothing to
            // store takes no entry.
            if (entry < 0 && !table.AppendEntries(&entry, 1)) {
                ok = false;
                return;
            }
            table.SetCell(entry, field, text);
        };
        if (positionField >= 0) {
            const std::wstring name = NextPositionName();
            // The saved position then has the parent as its current element and the listed element
            // as its child. The position must go back to the element afterwards, because the
            // attributes below are read from the current one.
            if (parent)
                doc.SetPos({ doc.ParentOf(level), level, element });
            XMLSavePosition(name);
            doc.SetPos({ level, element, 0 });
            cell(positionField, name);
        }
        cell(tagField, doc.TagOf(element));
        for (std::size_t i = 0; i < names.size() && i < fields.size(); ++i) {
            const std::wstring value = doc.GetAttrib(names[i]);
            if (!value.empty())
                cell(fields[i], value);
        }
    };
    XMLWalkLevel(recursive, [&](int level, int element) {
        extract(level, element);
        return ok;
    });
    doc.SetPos(before);
    return ok;
}

// Visits the elements under the current parent, not just the current element. With recursive,
// children come before their parent: for a(b, c) and d the order is b, c, a, d. A visit that
// returns false ends the whole walk.
void CShellFile::XMLWalkLevel(bool recursive, const std::function<bool(int level, int element)>& visit)
{
    CExtMarkup& doc = *m_document;
    const CMarkup::SPosition before = doc.GetPos();
    const auto walk = [&](auto& self, int level) -> bool {
        for (int e = doc.FirstChild(level); e; e = doc.NextSibling(e)) {
            if (recursive && !self(self, e))
                return false;
            // Set after the recursion, which has moved the position into the children. The walk
            // itself goes by element index, so a visit may move the position freely.
            doc.SetPos({ level, e, 0 });
            if (!visit(level, e))
                return false;
        }
        return true;
    };
    walk(walk, before.parent);
    doc.SetPos(before);
}

namespace {

// The entry whose key cell holds key; else the first entry with an empty key cell, or a new
// one, gets the key and a count of 0. -1 when no entry can be added.
int KeyEntry(CShellTable& table, int keyField, int countField, const std::wstring& key)
{
    // The first empty cell is only remembered, since the key may still turn up in a later entry.
    int empty = -1;
    std::wstring cell;
    for (int entry = -1; table.NextEntry(entry);) {
        table.GetText(entry, keyField, cell);
        if (cell == key)
            return entry;
        if (cell.empty() && empty < 0)
            empty = entry;
    }
    if (empty < 0 && !table.AppendEntries(&empty, 1))
        return -1;
    table.SetCell(empty, keyField, key);
    // A reused entry may hold a number from before; without the 0 the count would start from it.
    table.SetNumber(empty, countField, 0);
    return empty;
}

// Adds 1 to the key's count: a new key gets 0 from KeyEntry and leaves here with 1. Counts already
// in the table are continued, so several calls add up.
bool CountKey(CShellTable& table, int keyField, int countField, const std::wstring& key)
{
    const int entry = KeyEntry(table, keyField, countField, key);
    if (entry < 0)
        return false;
    double count = 0;
    table.GetNumber(entry, countField, count);
    table.SetNumber(entry, countField, count + 1);
    return true;
}

} // namespace

// Collects the names of the attributes, not their values. Elements matching selector i add their
// names to field i, each name once. The fields fill independently of each other, so names in the
// same entry need not belong together.
bool CShellFile::XMLExtractAttributeValues(CShellTable& table, std::span<const int> fields,
    std::span<const std::wstring> selectors, bool recursive, bool typeFlag)
{
    XMLSort();
    CExtMarkup& doc = *m_document;
    bool ok = true;
    XMLWalkLevel(recursive, [&](int, int) {
        for (std::size_t i = 0; i < selectors.size() && i < fields.size() && ok; ++i) {
            if (!XMLTagMatches(selectors[i], typeFlag))
                continue;
            for (int n = 0; ok; ++n) {
                const std::wstring name = doc.GetAttribName(n);
                if (name.empty())
                    break;
                // Known already in the field: nothing; else into its first empty cell.
                int empty = -1;
                bool known = false;
                std::wstring cell;
                for (int entry = -1; table.NextEntry(entry) && !known;) {
                    table.GetText(entry, fields[i], cell);
                    known = cell == name;
                    if (cell.empty() && empty < 0)
                        empty = entry;
                }
                if (known)
                    continue;
                if (empty < 0 && !table.AppendEntries(&empty, 1))
                    ok = false;
                else
                    table.SetCell(empty, fields[i], name);
            }
        }
        return ok;
    });
    return ok;
}

// Counts how often each attribute name occurs on the matching elements. An empty tag matches like
// "*".
bool CShellFile::XMLCountData(
    CShellTable& table, std::wstring_view tag, int keyField, int countField, bool recursive, bool typeFlag)
{
    XMLSort();
    CExtMarkup& doc = *m_document;
    const std::wstring_view selector = tag.empty() ? std::wstring_view(L"*") : tag;
    bool ok = true;
    XMLWalkLevel(recursive, [&](int, int) {
        if (!XMLTagMatches(selector, typeFlag))
            return true;
        for (int n = 0; ok; ++n) {
            const std::wstring name = doc.GetAttribName(n);
            if (name.empty())
                break;
            ok = CountKey(table, keyField, countField, name);
        }
        return ok;
    });
    return ok;
}

// Counts the different values of one attribute. It needs a definite name, so an empty one and "*"
// are refused; elements without a value for it are not counted.
bool CShellFile::XMLCountAttributeValues(CShellTable& table, std::wstring_view tag,
    std::wstring_view attribute, int keyField, int countField, bool recursive, bool typeFlag)
{
    if (attribute.empty() || attribute == L"*")
        return false;
    XMLSort();
    CExtMarkup& doc = *m_document;
    const std::wstring_view selector = tag.empty() ? std::wstring_view(L"*") : tag;
    bool ok = true;
    XMLWalkLevel(recursive, [&](int, int) {
        if (!XMLTagMatches(selector, typeFlag))
            return true;
        const std::wstring value = doc.GetAttrib(attribute);
        if (!value.empty())
            ok = CountKey(table, keyField, countField, value);
        return ok;
    });
    return ok;
}

// Takes the position name in each entry's reference cell, goes to that element and copies its tag
// and attributes into the same entry. Entries whose reference is empty or cannot be reached stay
// as they are, and the result is true all the same. The document's position is not put back.
bool CShellFile::XMLReadReferencedElements(CShellTable& table, int referenceField, int tagField,
    std::span<const int> fields, std::span<const std::wstring> attributes, bool taggedOnly)
{
    CExtMarkup& doc = *m_document;
    std::wstring reference;
    for (int entry = -1; table.NextEntry(entry);) {
        if (taggedOnly && !table.IsTagged(entry))
            continue;
        table.GetText(entry, referenceField, reference);
        if (reference.empty() || !XMLGotoPosition(reference))
            continue;
        if (tagField >= 0)
            table.SetCell(entry, tagField, doc.GetTagName());
        for (std::size_t i = 0; i < fields.size() && i < attributes.size(); ++i)
            if (fields[i] >= 0)
                table.SetCell(entry, fields[i], doc.GetAttrib(attributes[i]));
    }
    return true;
}

} // namespace qor
