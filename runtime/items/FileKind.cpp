// The FILE kind's row: NEW FILE makes an item for a file or folder, a section or binary data
// file or an XML document.
#include <span>
#include <string>

#include "base/text/KeywordTable.h"
#include "base/text/KeywordTables.h"
#include "runtime/items/FileAttributes.h"
#include "runtime/items/FileHelp.h"
#include "runtime/items/ItemKindRows.h"
#include "runtime/items/ShellFile.h"

namespace qor {

namespace {

void FileAttribute(
    CItemHost& host, std::wstring& text, std::span<const std::wstring> words, const SIdNode& node)
{
    GetFileAttribute(host, text, &words, *ItemCast<CShellFile>(&node));
}

void DescribeFile(CItemHost& host, std::wstring& text, const SIdNode& node)
{
    GetFileAttribute(host, text, nullptr, *ItemCast<CShellFile>(&node));
}

// An XML document's attributes, or a binary data file's.
void AppendFileNames(const SIdNode& node, std::wstring& text)
{
    const CShellFile& file = *ItemCast<CShellFile>(&node);
    if (file.IsKind(CShellFile::KIND_XML))
        GetKeywordTable(KeywordTableId::XmlAttributes).AppendOptionText(text, L'!');
    else if (file.IsKind(CShellFile::KIND_GDX))
        GetKeywordTable(KeywordTableId::BinaryFileAttributes).AppendOptionText(text, L'!');
}

} // namespace

SItemKind FileItemKind()
{
    return {
        .kind = ITEM_FILE,
        .keyword = L"FILE",
        .namePrefix = L"F",
        .flags = kItemShared | kItemShareable,
        .commands = KeywordTableId::FileCommands,
        .attributes = KeywordTableId::FileAttributes,
        .help = L"Works on a FILE item: files and folders, section and binary files, and the elements "
                L"of an XML document.",
        .commandHelp = FileCommandHelp(),
        .attributeHelp = FileAttributeHelp(),
        .newHelp = kFileNewHelp,
        .make = &NewFileItem,
        .newOptions = L"iIusgfltrwacbdysdxepUSGFLTRWACBDYSDXEP8",
        .attribute = &FileAttribute,
        .describe = &DescribeFile,
        .release = &ReleaseSharedItem,
        .appendNames = &AppendFileNames,
    };
}

} // namespace qor
