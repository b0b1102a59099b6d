#include "zelatom/MathAtom.h"

#include <algorithm>

#include "platform/WideFormat.h"

namespace qor {

namespace {

const SSignatureTexts kMathTexts {
    kMathSource,
    L"not all inputs could be prepared - check them",
    85,
    L"invalid state",
    88,
    L"input %d is not a vector, or its length differs from %d",
    0,
    L"output %d has bad type %d (must be vector or number)",
    0,
    false,
    nullptr,
    nullptr,
};

} // namespace

const SSignatureTexts& CSPAtomMATH::SignatureTexts() const
{
    return kMathTexts;
}

void CSPAtomMATH::ReportSignatureText(const wchar_t* format, int line, int a, int b)
{
    if (!format)
        return;
    const std::wstring text = FormatW(format, a, b);
    if (line > 0)
        ReportErrorAt(text, SignatureTexts().source, line);
    else
        ReportErrorW(text);
}

bool CSPAtomMATH::MatchSignature(int rows, const int* table, int defaultLength)
{
    const SSignatureTexts& texts = SignatureTexts();
    const int inputs = GetInputCount();
    const int width = inputs + GetOutputCount();
    if (GetState() == ATOM_CREATED) {
        SetHalfPrepared();
        const CSPData* first = inputs > 0 ? InputData(1) : nullptr;
        for (int r = 0; first && r < rows; ++r) {
            const int* row = table + r * width;
            if (row[0] == first->GetType()) {
                CreateOutputs(row, defaultLength, false);
                break;
            }
        }
    } else if (GetState() == ATOM_HALF_PREPARED) {
        SetInvalid();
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
                    SetReady();
                break;
            }
            ++m_nSignature;
        }
        if (GetState() == ATOM_INVALID)
            ReportSignatureText(texts.noMatch, texts.noMatchLine, 0, 0);
    }
    if (GetState() == ATOM_INVALID)
        ReportSignatureText(texts.invalidState, texts.invalidStateLine, 0, 0);
    return GetState() != ATOM_INVALID;
}

bool CSPAtomMATH::CreateOutputs(const int* row, int defaultLength, bool report)
{
    const SSignatureTexts& texts = SignatureTexts();
    // The first pass makes outputs early and silently; the second reports.
    const auto say = [&](const wchar_t* format, int line, int x, int y) {
        if (report)
            ReportSignatureText(format, line, x, y);
    };
    const int inputs = GetInputCount();
    const CSPData* first = InputData(1);
    int length = row[0] == SIG_VECTOR && first ? first->GetLength() : 0;
    for (int i = inputs; i >= 1; --i) {
        const CSPData* value = InputData(i);
        if (value && value->GetType() == SPDATA_VECTOR && value->GetLength() != length) {
            say(texts.badLength, texts.badLengthLine, i, length);
            return false;
        }
    }
    if (length == 0)
        length = defaultLength;
    for (int o = GetOutputCount(); o >= 1; --o) {
        const int code = row[inputs + o - 1];
        CSPData* value = GetOutput(o)->WaitForConsumers();
        if (code == SIG_NUMBER) {
            if (value->SetNumber(0) != SPDATA_NUMBER) {
                say(texts.numberOutputFailed, 0, o, 0);
                return false;
            }
        } else if (code == SIG_VECTOR) {
            if (value->SetVectorFilled(length, 0) != SPDATA_VECTOR) {
                say(texts.vectorOutputFailed, 0, o, 0);
                return false;
            }
        } else {
            if (texts.badOutputTypeNamesInput)
                say(texts.badOutputType, texts.badOutputTypeLine, first ? first->GetType() : 0, 0);
            else
                say(texts.badOutputType, texts.badOutputTypeLine, o, code);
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
    const int n = output.GetType() == SPDATA_VECTOR ? output.GetLength() : 0;
    for (const CSPData* vector : vectors)
        if (!vector || vector->GetType() != SPDATA_VECTOR || vector->GetLength() < n) {
            m_pStepFailure = kShortInputText;
            return -1;
        }
    return n;
}

} // namespace qor
