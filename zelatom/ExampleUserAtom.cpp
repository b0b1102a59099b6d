// MYATOM, the example of a user atom: RESULT = VECTOR times ANYDATA, where ANYDATA may be a text
// ("ON" gives 1, any other text 0), a number, a vector of the same length or nothing (1).
#include <algorithm>
#include <memory>
#include <vector>

#include "base/text/TextUtils.h"
#include "runtime/spu/SPData.h"
#include "zelatom/AtomPrototypes.h"
#include "zelatom/FilterAtom.h"

namespace qor {

namespace {

// Multiplies a vector by a second input that is first turned into an equally long array of
// factors, so that one loop serves every kind of input. SecondPass checks VECTOR, sizes the factor
// buffer and creates the output; Step refills the buffer and writes the products. SecondPass has
// to succeed before Step, because the buffer's size is the length Step checks its inputs against.
// UserExampleAtoms hands out the table that describes the atom and how to make it.
constexpr const wchar_t* kMyInputs[] = { L"VECTOR", L"ANYDATA", nullptr };
constexpr const wchar_t* kMyOutputs[] = { L"RESULT", nullptr };

class CSPAtomUSERMYATOM final : public CSPAtomFLT {
public:
    CSPAtomUSERMYATOM()
        : CSPAtomFLT(L"usatomext")
    {
    }

    static constexpr SAtomPorts kPorts { kMyInputs, kMyOutputs };

    // The second preparation pass: the inputs are known; the base makes the atom Ready when
    // this succeeds, Invalid when it fails.
    bool SecondPass() override
    {
        // InputData counts inputs from 1, whereas Step's span counts from 0, so this is in[0]
        // there.
        const CSPData* v = InputData(1);
        if (!v || v->GetType() != SPDATA_VECTOR)
            return Fail(L"input VECTOR must be of type vector", 44);
        m_buffer.assign(static_cast<std::size_t>(v->GetLength()), 0.0);
        if (!MakeVectorOutput(1, v->GetLength()))
            return Fail(L"failed to create output RESULT", 48);
        return true;
    }
    void InvalidState() override { Fail(L"invalid state", 40); }

    EStep Step(InputSpan in, OutputSpan out) override
    {
        const int n = static_cast<int>(m_buffer.size());
        const CSPData* vector = in[0];
        // The buffer keeps the length fixed in SecondPass, so a vector that has become shorter
        // would be read past its end in the loop below.
        if (vector->GetType() != SPDATA_VECTOR || vector->GetLength() != n)
            return AbortStep(L"atom MYATOM, input VECTOR changed its length since the preparation");
        const CSPData* any = in[1];
        // SecondPass does not look at ANYDATA, so its type is decided anew in every step.
        switch (any->GetType()) {
        case SPDATA_STRING:
            std::fill(m_buffer.begin(), m_buffer.end(), EqualNoCase(any->GetString(), L"ON") ? 1.0 : 0.0);
            break;
        case SPDATA_NUMBER:
            std::fill(m_buffer.begin(), m_buffer.end(), any->GetNumber());
            break;
        case SPDATA_VECTOR:
            if (any->GetLength() != n)
                return AbortStep(L"atom MYATOM, inputs are vectors of different length");
            std::copy(any->GetVector(0), any->GetVector(0) + n, m_buffer.begin());
            break;
        default:
            std::fill(m_buffer.begin(), m_buffer.end(), 1.0);
            break;
        }
        const double* x = vector->GetVector(0);
        double* y = out[0]->GetVector(0);
        // VECTOR (1, 2, 3) with the number 2 has filled the buffer with (2, 2, 2) and gives (2, 4,
        // 6).
        for (int k = 0; k < n; ++k)
            y[k] = x[k] * m_buffer[static_cast<std::size_t>(k)];
        return EStep::Done;
    }

private:
    std::vector<double> m_buffer;
};

constexpr SAtomClass kUserClasses[] = {
    { L"USER", L"MYATOM", &MakePrototype<CSPAtomUSERMYATOM>,
        L"An example of a user atom: a vector and any data in, a result out.",
        { L"MYATOM VECTOR ANYDATA",
            L"VECTOR: a vector of n values, read every step\n"
            L"ANYDATA: the factor, read every step: a number; a vector of n, element by element; a text, ON "
            L"(in any case) giving 1 and any other text 0; when empty, 1\n"
            L"RESULT: a vector of n: VECTOR times ANYDATA" } },
};

} // namespace

std::span<const SAtomClass> UserExampleAtoms()
{
    // The span refers to a static table, so it stays valid after the return.
    return kUserClasses;
}

} // namespace qor
