// Section files: the first byte chooses the reading flags (continuation lines, preprocessing,
// UTF-8), the rest is the file, opened as a SECTION item and cleaned into its lines.
#include "fuzz/FuzzInput.h"
#include "runtime/items/ShellFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using qor::CShellFile;
    if (size == 0)
        return 0;
    std::uint32_t flags = CShellFile::KIND_SECTION;
    if (data[0] & 1)
        flags |= CShellFile::FLAG_CONTINUATION;
    if (data[0] & 2)
        flags |= CShellFile::FLAG_PREPROCESS;
    if (data[0] & 4)
        flags |= CShellFile::FLAG_UTF8;
    qor::fuzz::CInputFile input(data + 1, size - 1);
    if (!input.IsOpen())
        return 0;
    int code = 0;
    CShellFile file(nullptr, flags, input.Path(), code);
    (void)file.GetSectionLines().size();
    return 0;
}
