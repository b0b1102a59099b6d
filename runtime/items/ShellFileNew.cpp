// NEW FILE: a file item of the kind its option names (a plain or list item, a text, binary,
// GDX, section or XML file), which stays only when it was made as that kind.
#include <array>
#include <cstdint>
#include <string>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/text/TextUtils.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ItemKind.h"
#include "runtime/items/ShellFile.h"

namespace qor {

SItemMade NewFileItem(const SItemNewCall& c)
{
    std::uint32_t flags = 0;
    if (c.Has(L"cC"))
        flags |= CShellFile::FLAG_CONTINUATION;
    if (c.Has(L"pP"))
        flags |= CShellFile::FLAG_PREPROCESS;
    if (c.Has(L"8"))
        flags |= CShellFile::FLAG_UTF8;
    int kindIndex = -1;
    FindOptionIndex(c.optv, L"FLTBYSXfltbysx", &kindIndex);
    const wchar_t kind = kindIndex < 0 ? L'F' : L"FLTBYSX"[kindIndex % 7];
    const bool needsPath = kind == L'T' || kind == L'B' || kind == L'Y' || kind == L'S';
    if (needsPath && c.argc() < 3)
        return { nullptr, c.soft ? Soft(kCannotCreateFile) : kTooFewArguments };
    const std::wstring path = c.argc() >= 3 ? std::wstring(c.Arg(3)) : std::wstring();
    const std::uint32_t truncate = c.Has(L"dD") ? CShellFile::MODE_TRUNCATE : 0;

    int code = 0;
    std::uint32_t wanted = CShellFile::KIND_FILE;
    CShellFilePtr file;
    switch (kind) {
    case L'L':
        wanted = CShellFile::KIND_LIST;
        file.reset(new CShellFile(&c.host, wanted, {}, code));
        break;
    case L'T': {
        wanted = CShellFile::KIND_TEXT;
        const std::uint32_t mode = c.Has(L"wW") ? CShellFile::MODE_WRITE
            : c.Has(L"aA")                      ? CShellFile::MODE_APPEND
                                                : CShellFile::MODE_READ;
        file.reset(new CShellFile(&c.host, wanted | mode | flags, path, code));
        break;
    }
    case L'B': {
        wanted = CShellFile::KIND_BINARY;
        const std::uint32_t mode = c.Has(L"rR") ? CShellFile::MODE_READ : CShellFile::MODE_WRITE | truncate;
        file.reset(new CShellFile(&c.host, wanted | mode, path, code));
        break;
    }
    case L'Y': {
        wanted = CShellFile::KIND_GDX;
        std::array<int, 3> shape {};
        if (c.argc() > 5)
            for (std::size_t k = 0; k < shape.size(); ++k)
                if (!ReadInteger(c.Arg(4 + static_cast<int>(k)), shape[k]))
                    shape[k] = 0;
        file.reset(new CShellFile(&c.host, wanted | truncate, path, shape[0], shape[1], shape[2], code));
        break;
    }
    case L'S':
        wanted = CShellFile::KIND_SECTION;
        file.reset(new CShellFile(&c.host, wanted | flags, path, code));
        break;
    case L'X':
        wanted = CShellFile::KIND_XML | (c.Has(L"eE") ? CShellFile::FLAG_EXCLUSIVE : 0);
        file.reset(new CShellFile(&c.host, wanted, path, code));
        wanted = CShellFile::KIND_XML;
        break;
    default:
        file.reset(new CShellFile(&c.host, CShellFile::KIND_FILE, {}, code));
        break;
    }
    // The item stays only as the kind asked for; a failed construction leaves kind 0. A new
    // section file may start from a name that does not exist yet.
    if (file->GetKind() == wanted)
        return { file.release(), 0 };
    if (c.soft)
        return { nullptr, Soft(kCannotCreateFile) };
    return { nullptr, code ? code : kCannotAllocateFile };
}

} // namespace qor
