// Loading and saving the document of an XML item.
#include "base/codes/ErrorCodes.h"
#include "base/text/FilePaths.h"
#include "runtime/items/ExtMarkup.h"
#include "runtime/items/ShellFile.h"

namespace qor {

namespace {

} // namespace

// The item's path after a given one replaced it; false (code 54) for an item without one.
bool CShellFile::PrepareXmlPath(std::wstring_view path, int& code)
{
    if (!IsKind(KIND_XML) || !m_document)
        return false;
    if (!path.empty() && !ReadFileInfo(path))
        SplitPath(path);
    if (m_name.empty() && m_extension.empty()) {
        code = kInvalidFileName;
        return false;
    }
    return true;
}

bool CShellFile::XMLLoad(std::wstring_view path, int& code)
{
    if (!PrepareXmlPath(path, code))
        return false;
    const bool loaded = m_document->Load(MakePath(), code);
    if (!loaded && code == 0)
        code = kCannotLoadXml;
    ReadFileInfo(MakePath());
    if (!loaded)
        return false;
    if (!XMLSetDocType(15, nullptr, nullptr)) {
        code = kValidationFailed;
        return false;
    }
    ClearChanged();
    return true;
}

bool CShellFile::XMLSave(std::wstring_view path, int& code)
{
    if (!PrepareXmlPath(path, code))
        return false;
    const bool saved = m_document->Save(MakePath(), code);
    ReadFileInfo(MakePath());
    return saved;
}

} // namespace qor
