/*
 * Translates sample kind codes to names and back through one table, so "PCM16" gives 2 and 2 gives
 * "PCM16"; an unlisted name gives 0, which no kind uses.
 */
#include "sound/SampleKinds.h"
#include "zellib/base/NamedValues.h"

namespace qor {

namespace {

constexpr SNamedValue kSampleKinds[] = {
    { SAMPLE_PCM8, L"PCM8" },
    { SAMPLE_PCM16, L"PCM16" },
    { SAMPLE_PCM24, L"PCM24" },
    { SAMPLE_PCM32, L"PCM32" },
    { SAMPLE_FLOAT, L"FLOAT" },
};

} // namespace

int ParseSampleKindName(std::wstring_view name)
{
    return FindValueOfName(kSampleKinds, name).value_or(0);
}

const wchar_t* GetSampleKindName(int kind)
{
    return FindNameOfValue(kSampleKinds, kind);
}

} // namespace qor
