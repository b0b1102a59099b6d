// The value formatter: the input is a format string, applied to a text argument, a numeric
// one and a given value, and checked by the grammar test.
#include <span>
#include <vector>

#include "base/text/ValueFormatter.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::wstring format = qor::fuzz::InputText(data, size);
    std::vector<qor::tARGV_EX> arguments(3);
    arguments[0].text = L"1.5e3";
    arguments[1].text = L"text";
    arguments[2].text = L"-42";
    std::wstring out;
    int code = 0;
    qor::FormatValue(std::span<const qor::tARGV_EX>(arguments), format.c_str(), out, code);
    qor::FormatGivenValue(3723.25, format.c_str(), out, code, L',');
    qor::IsValidValueFormat(format.c_str(), qor::kValueFormatAnyKind);
    return 0;
}
