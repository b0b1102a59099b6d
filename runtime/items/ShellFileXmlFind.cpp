// Searching an XML item's level for elements by tag and attribute conditions, one match at
// a time or every match into a table as named positions.
#include "base/codes/ErrorCodes.h"
#include "runtime/items/ExtMarkup.h"
#include "runtime/items/ShellFile.h"
#include "runtime/items/ShellTable.h"
#include "runtime/items/XmlConditions.h"

namespace qor {

namespace {

} // namespace

// The elements of the level after the current one, each one's children first when recursive.
// Without a table the first match stays current (true); with one every match is recorded and
// the walk goes on (false once an entry cannot be added).
struct CShellFile::SLevelSearch {
    CShellFile& file;
    std::wstring_view tag;
    const CXmlConditions& conditions;
    bool typeFlag;
    bool recursive;
    CShellTable* table;
    int field;
    bool failed = false;

    bool Matches()
    {
        if (!file.XMLTagMatches(tag, typeFlag))
            return false;
        CExtMarkup& doc = *file.m_document;
        return conditions.Empty()
            || conditions.Holds([&doc](std::wstring_view name) { return doc.GetAttrib(name); });
    }

    bool Record()
    {
        const std::wstring name = file.NextPositionName();
        int entry = 0;
        if (!file.XMLSavePosition(name) || !table->AppendEntries(&entry, 1)) {
            failed = true;
            return false;
        }
        table->SetCell(entry, field, name);
        return true;
    }

    // True when a match ends the search (found without a table, or a failed append).
    bool Run()
    {
        CExtMarkup& doc = *file.m_document;
        const CMarkup::SPosition start = doc.GetPos();
        int element = start.current ? doc.NextSibling(start.current) : doc.FirstChild(start.parent);
        for (; element; element = doc.NextSibling(element)) {
            if (recursive && doc.FirstChild(element)) {
                doc.SetPos({ element, 0, 0 });
                if (Run())
                    return true;
            }
            doc.SetPos({ start.parent, element, 0 });
            if (!Matches())
                continue;
            if (!table)
                return true;
            if (!Record())
                return true;
        }
        return false;
    }
};

int CShellFile::XMLFind(std::span<const std::wstring> words, bool fromStart, bool typeFlag, int kind)
{
    if (words.empty())
        return kTooFewArguments;
    XMLBugSearch(L"CShellFile::XMLFind");
    XMLSort();
    CExtMarkup& doc = *m_document;
    const CMarkup::SPosition before = doc.GetPos();
    if (fromStart)
        doc.ResetMainPos();
    const std::wstring tag = words[0].empty() ? L"*" : words[0];
    bool found = false;
    if (words.size() > 1) {
        if (words.size() % 2 != 0) {
            doc.SetPos(before);
            return kTooManyArguments;
        }
        CXmlConditions conditions;
        if (!conditions.Parse(words.subspan(1))) {
            doc.SetPos(before);
            return kInvalidArgument;
        }
        SLevelSearch search { *this, tag, conditions, typeFlag, false, nullptr, 0 };
        found = search.Run();
    } else if (kind == 4 || kind == 8) {
        while (!found && XMLNext({}, kind))
            found = doc.GetTagName() == tag;
    } else {
        const CXmlConditions none;
        SLevelSearch search { *this, tag, none, typeFlag, false, nullptr, 0 };
        found = search.Run();
    }
    if (found)
        return 0;
    doc.SetPos(before);
    return kNoSuchElement;
}

int CShellFile::XMLFindToTable(
    CShellTable& table, int field, std::span<const std::wstring> words, bool recursive, bool typeFlag)
{
    if (words.empty())
        return kTooFewArguments;
    XMLBugSearch(L"CShellFile::XMLFindToTable");
    XMLSort();
    CExtMarkup& doc = *m_document;
    const CMarkup::SPosition before = doc.GetPos();
    doc.ResetMainPos();
    const std::wstring tag = words[0].empty() ? L"*" : words[0];
    CXmlConditions conditions;
    if (words.size() > 1) {
        if (words.size() % 2 != 0) {
            doc.SetPos(before);
            return kTooManyArguments;
        }
        if (!conditions.Parse(words.subspan(1))) {
            doc.SetPos(before);
            return kInvalidArgument;
        }
    }
    SLevelSearch search { *this, tag, conditions, typeFlag, recursive, &table, field };
    search.Run();
    doc.SetPos(before);
    return 0;
}

} // namespace qor
