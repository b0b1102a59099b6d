#include "sound/SampleKinds.h"
#include "zellib/base/TextUtils.h"

#include <cwctype>

namespace qor {

namespace {

struct SampleKindRow {
    int kind;
    const wchar_t* name;
};

constexpr SampleKindRow kSampleKinds[] = {
    { SAMPLE_PCM8, L"PCM8" },
    { SAMPLE_PCM16, L"PCM16" },
    { SAMPLE_PCM24, L"PCM24" },
    { SAMPLE_PCM32, L"PCM32" },
    { SAMPLE_FLOAT, L"FLOAT" },
};

} // namespace

int ParseSampleKindName(std::wstring_view name)
{
    for (const SampleKindRow& row : kSampleKinds) {
        if (EqualNoCase(name, row.name))
            return row.kind;
    }
    return 0;
}

const wchar_t* GetSampleKindName(int kind)
{
    for (const SampleKindRow& row : kSampleKinds) {
        if (row.kind == kind)
            return row.name;
    }
    return nullptr;
}

} // namespace qor
