#include "zelatom/MathAtom.h"

#include <algorithm>

namespace qor {

bool CSPAtomMATH::MatchSignature(int rows, const int* table, int defaultLength)
{
    const int inputs = GetInputCount();
    const int width = inputs + GetOutputCount();
    if (m_nState == ATOM_CREATED) {
        m_nState = ATOM_HALF_PREPARED;
        const CSPData* first = inputs > 0 ? InputData(1) : nullptr;
        for (int r = 0; first && r < rows; ++r) {
            const int* row = table + r * width;
            if (row[0] == first->GetType()) {
                CreateOutputs(row, defaultLength, false);
                break;
            }
        }
    } else if (m_nState == ATOM_HALF_PREPARED) {
        m_nState = ATOM_INVALID;
        m_nSignature = 0;
        for (int r = 0; r < rows; ++r) {
            const int* row = table + r * width;
            bool match = true;
            for (int i = 0; i < inputs && match; ++i) {
                if (row[i] == SIG_ANY)
                    continue;
                const CSPData* value = InputData(i + 1);
                match = value && value->GetType() == row[i];
            }
            if (match) {
                if (CreateOutputs(row, defaultLength))
                    m_nState = ATOM_READY;
                break;
            }
            ++m_nSignature;
        }
        if (m_nState == ATOM_INVALID)
            ReportErrorAt(L"not all inputs could be prepared - check them", kMathSource, 85);
    }
    if (m_nState == ATOM_INVALID)
        ReportErrorAt(L"invalid state", kMathSource, 88);
    return m_nState != ATOM_INVALID;
}

bool CSPAtomMATH::CreateOutputs(const int* row, int defaultLength, bool report)
{
    const int inputs = GetInputCount();
    const CSPData* first = InputData(1);
    int length = row[0] == SIG_VECTOR && first ? first->GetLength() : 0;
    for (int i = inputs; i >= 1; --i) {
        const CSPData* value = InputData(i);
        if (value && value->GetType() == SPDATA_VECTOR && value->GetLength() != length) {
            if (report)
                ReportErrorFmt(false, L"input %d is not a vector, or its length differs from %d", i, length);
            return false;
        }
    }
    if (length == 0)
        length = defaultLength;
    for (int o = GetOutputCount(); o >= 1; --o) {
        const int code = row[inputs + o - 1];
        CSPData* value = GetOutput(o)->WaitForConsumers();
        if (code == SIG_NUMBER) {
            if (value->SetNumber(0) != SPDATA_NUMBER)
                return false;
        } else if (code == SIG_VECTOR) {
            if (value->SetVectorFilled(length, 0) != SPDATA_VECTOR)
                return false;
        } else {
            if (report)
                ReportErrorFmt(false, L"output %d has bad type %d (must be vector or number)", o, code);
            return false;
        }
    }
    return true;
}

bool CSPAtomMATH::StoreNumber(CSPData& value, double number)
{
    if (value.GetType() == SPDATA_NUMBER) {
        *value.GetNumeric()->GetColumnData(0) = number;
        return true;
    }
    return value.SetNumber(number) == SPDATA_NUMBER;
}

int CSPAtomMATH::ElementCount(const CSPData& output, std::initializer_list<const CSPData*> vectors)
{
    int n = output.GetType() == SPDATA_VECTOR ? output.GetLength() : 0;
    for (const CSPData* vector : vectors)
        n = std::min(n, vector && vector->GetType() == SPDATA_VECTOR ? vector->GetLength() : 0);
    return n;
}

} // namespace qor
