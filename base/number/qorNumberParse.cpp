// qorNumber::Parse: a list of numbers separated by ";".
#include "base/number/qorNumber.h"

#include "base/number/SimpleEval.h"

#include <vector>

namespace qor {

// Cuts the text at each semicolon, evaluates the pieces in turn and stores the numbers through
// SetVector. Empty pieces are skipped, so "1;;2" gives two values. A piece that fails, or a text
// with no numbers, leaves the value freed.
bool qorNumber::Parse(std::wstring_view text)
{
    Free();
    std::vector<double> values;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(L';', start);
        if (end == std::wstring_view::npos)
            end = text.size();
        const std::wstring_view piece = text.substr(start, end - start);
        if (!piece.empty()) {
            double value = 0;
            if (!EvaluateDouble(piece, value))
                return false;
            values.push_back(value);
        }
        start = end + 1;
    }
    if (values.empty())
        return false;
    return SetVector(values.data(), static_cast<int>(values.size()));
}

} // namespace qor
