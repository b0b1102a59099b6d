// The MATH atoms that keep state across steps or reshape values:
//
//   AVR    X, TYP, T, RS -> Y, N   frame averaging: moving or running linear mean, exponential
//                                  smoothing, running minimum or maximum, RMS or dB power mean
//   ACNV   X, OP, I -> Y           a column or row of an array per step, or its transpose
//   DELAY  X -> Y                  any value, one step late
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/number/TargetClones.h"
#include "runtime/spu/SPUnit.h"
#include "zelatom/AtomPrototypes.h"
#include "zelatom/MathAtom.h"

namespace qor {

namespace {

constexpr const wchar_t* kAvrInputs[] = { L"X", L"TYP", L"T", L"RS", nullptr };
constexpr const wchar_t* kAvrOutputs[] = { L"Y", L"N", nullptr };
constexpr const wchar_t* kAvrKinds[]
    = { L"linear", L"exponential", L"minimum", L"maximum", L"power", L"dbpower", nullptr };
constexpr const wchar_t* kAcnvInputs[] = { L"X", L"OP", L"I", nullptr };
constexpr const wchar_t* kAcnvOperations[] = { L"Column", L"Row", L"Transpose", nullptr };
constexpr const wchar_t* kPortsX[] = { L"X", nullptr };
constexpr const wchar_t* kPortsY[] = { L"Y", nullptr };

// The text of a step whose frame no longer has the shape of preparation.
constexpr const wchar_t* kShapeChangedText = L"AVR: the frame X changed its shape since preparation";

enum EAverage { AVR_LINEAR, AVR_EXPONENTIAL, AVR_MINIMUM, AVR_MAXIMUM, AVR_POWER, AVR_DBPOWER };

// The running linear mean after k frames, y + (x - y) / (k + 1), with the reciprocal taken
// once per frame (k >= 1): two divisions an element held long frames (a whole block of a sound
// file) to the divider's pace, a multiplication keeps them at the memory's. The mean of a
// constant stays that constant exactly. Element by element, the same operations at any vector width,
// built for the widest vector units at hand.
QOR_VECTOR_CLONES void RunningMean(const double* x, double* y, int n, double k)
{
    const double weight = 1 / (k + 1);
#pragma omp simd
    for (int i = 0; i < n; ++i)
        y[i] += (x[i] - y[i]) * weight;
}

class CSPAtomMATHAVR final : public CSPAtomMATH {
public:
    static constexpr SAtomPorts kPorts { kAvrInputs, kAvrOutputs };

    bool SecondPass() override
    {
        const CSPData* x = InputData(1);
        const qorNumber* number = x ? x->GetNumeric() : nullptr;
        if (!number || !GetInput(2)->GetKeywordParam(m_kind, kAvrKinds, AVR_LINEAR))
            return false;
        m_rows = number->GetRows();
        m_cols = number->GetCols();
        m_ring.clear();
        if (m_kind == AVR_LINEAR) {
            if (!GetInput(3)->GetIntParam(m_frames, 0))
                return false;
            // The whole ring is asked for at once: T frames of X's size.
            if (m_frames >= 1)
                RequireStorage(static_cast<std::uint64_t>(m_frames),
                    static_cast<std::uint64_t>(m_rows) * static_cast<std::uint64_t>(m_cols) * sizeof(double)
                        + sizeof(std::vector<double>));
            if (m_frames >= 1)
                m_ring.assign(static_cast<std::size_t>(m_frames),
                    std::vector<double>(static_cast<std::size_t>(m_rows) * m_cols, 0.0));
        } else if (m_kind == AVR_EXPONENTIAL && !GetInput(3)->GetNumberParam(m_constant, 0.5)) {
            return false;
        }
        if (GetOutput(1)->WaitForConsumers()->SetNumeric(number) != x->GetType())
            return false;
        m_count = 0;
        if (!StoreNumber(*GetOutput(2)->WaitForConsumers(), 0))
            return false;
        return true;
    }

    bool Start() override
    {
        const bool ok = CSPAtom::Start();
        int restart = 0;
        if (ok && GetInput(4)->GetBoolParam(restart, 0) && restart)
            m_count = 0;
        return ok;
    }

    EStep Step(InputSpan, OutputSpan) override
    {
        return RunStep([this](const CSPData** inputs, CSPData& yValue) {
            const qorNumber* xNumber = inputs[0]->GetNumeric();
            qorNumber* yNumber = yValue.GetNumeric();
            // The frame must keep the shape Y and the ring were made for.
            if (!xNumber || !yNumber || xNumber->GetRows() != m_rows || xNumber->GetCols() != m_cols
                || yNumber->GetRows() != m_rows || yNumber->GetCols() != m_cols) {
                m_pStepFailure = kShapeChangedText;
                return false;
            }
            Average(xNumber->GetColumnData(0), yNumber->GetColumnData(0), m_rows * m_cols,
                inputs[2] && inputs[2]->GetType() == SPDATA_NUMBER ? inputs[2]->GetNumber() : std::nan(""));
            ++m_count;
            return StoreNumber(*m_ppOutputValues[1], m_count);
        });
    }

private:
    void Average(const double* x, double* y, int n, double constant)
    {
        const double k = m_count;
        const auto copy = [&] { std::copy(x, x + n, y); };
        switch (m_kind) {
        case AVR_LINEAR:
            if (!m_ring.empty()) {
                if (m_count == 0)
                    for (std::vector<double>& frame : m_ring)
                        std::fill(frame.begin(), frame.end(), 0.0);
                std::vector<double>& slot = m_ring[static_cast<std::size_t>(m_count % m_frames)];
                for (int i = 0; i < n; ++i)
                    slot[i] = x[i] / m_frames;
                std::fill(y, y + n, 0.0);
                for (const std::vector<double>& frame : m_ring)
                    for (int i = 0; i < n; ++i)
                        y[i] += frame[i];
            } else if (m_count == 0) {
                // The first frame is the mean, whatever Y held before (a restart's old mean).
                copy();
            } else {
                RunningMean(x, y, n, k);
            }
            break;
        case AVR_EXPONENTIAL: {
            if (!std::isnan(constant))
                m_constant = constant;
            if (m_count > 0 && m_constant > 0 && m_constant < 1) {
                const double a = std::sqrt(m_constant);
                for (int i = 0; i < n; ++i)
                    y[i] = a * y[i] + (1 - a) * x[i];
            } else {
                copy();
            }
            break;
        }
        case AVR_MINIMUM:
        case AVR_MAXIMUM:
            if (m_count == 0)
                copy();
            else
                for (int i = 0; i < n; ++i)
                    if (m_kind == AVR_MINIMUM ? x[i] < y[i] : x[i] > y[i])
                        y[i] = x[i];
            break;
        case AVR_POWER:
            if (m_count == 0)
                copy();
            else
                for (int i = 0; i < n; ++i)
                    y[i] = std::sqrt(y[i] * y[i] * k / (k + 1) + x[i] * x[i] / (k + 1));
            break;
        default: { // dbpower
            if (m_count == 0) {
                copy();
                break;
            }
            const double toPower = std::log(10.0) / 10;
            for (int i = 0; i < n; ++i) {
                double p = std::exp(y[i] * toPower) * k / (k + 1) + std::exp(x[i] * toPower) / (k + 1);
                p = std::max(p, 2.2250738585072014e-308);
                y[i] = std::log(p) / toPower;
            }
            break;
        }
        }
    }

    int m_kind = AVR_LINEAR;
    int m_frames = 0; // T of the linear kind
    double m_constant = 0.5; // T of the exponential kind
    int m_count = 0; // frames averaged since the last reset
    std::vector<std::vector<double>> m_ring; // T frames of X / T (linear with T >= 1)
    int m_rows = 0; // X's stored shape at preparation
    int m_cols = 0;
};

class CSPAtomMATHACNV final : public CSPAtomMATH {
public:
    static constexpr SAtomPorts kPorts { kAcnvInputs, kPortsY };

    bool SecondPass() override
    {
        const CSPData* x = InputData(1);
        if (!x || x->GetType() != SPDATA_ARRAY
            || !GetInput(2)->GetKeywordParam(m_nSignature, kAcnvOperations, 0))
            return false;
        CSPData* y = GetOutput(1)->WaitForConsumers();
        const int rows = x->GetLength(), cols = x->GetColumnCount();
        const int type = m_nSignature == 0 ? y->SetVectorFilled(rows, 0)
            : m_nSignature == 1            ? y->SetVectorFilled(cols, 0)
                                           : y->SetArrayFilled(rows, cols, 0);
        if (type == SPDATA_EMPTY)
            return false;
        m_rows = rows;
        m_cols = cols;
        m_index = -1;
        return true;
    }

    EStep Step(InputSpan, OutputSpan) override
    {
        return RunStep([this](const CSPData** inputs, CSPData& y) {
            const CSPData& x = *inputs[0];
            // Y was made for the shape of preparation; a changed X is not read past.
            if (x.GetType() != SPDATA_ARRAY || x.GetLength() != m_rows || x.GetColumnCount() != m_cols) {
                m_pStepFailure = L"ACNV: the array X changed its shape since preparation";
                return false;
            }
            if (m_nSignature == 2) {
                for (int i = 0; i < m_rows; ++i)
                    for (int j = 0; j < m_cols; ++j)
                        y.GetVector(i)[j] = x.GetVector(j)[i];
                return true;
            }
            m_index = inputs[2] && inputs[2]->GetType() == SPDATA_NUMBER
                ? static_cast<int>(std::trunc(inputs[2]->GetNumber()))
                : m_index + 1;
            const int limit = m_nSignature == 0 ? m_cols : m_rows;
            if (m_index < 0 || m_index >= limit) {
                if (GetOwner())
                    GetOwner()->SetErrorW(L"atom ACNV, index out of range", false);
                return true;
            }
            double* out = y.GetVector(0);
            if (m_nSignature == 0)
                std::copy(x.GetVector(m_index), x.GetVector(m_index) + m_rows, out);
            else
                for (int j = 0; j < m_cols; ++j)
                    out[j] = x.GetVector(j)[m_index];
            return true;
        });
    }

private:
    int m_index = -1;
    int m_rows = 0;
    int m_cols = 0;
};

class CSPAtomUTILDELAY final : public CSPAtom {
public:
    static constexpr SAtomPorts kPorts { kPortsX, kPortsY };

    // Both passes start the delay line with the value X has then.
    bool FirstPass() override { return TakeInput(); }
    bool SecondPass() override { return TakeInput(); }

    EStep Step(InputSpan in, OutputSpan out) override
    {
        out[0]->Assign(&m_previous);
        m_previous.Assign(in[0]);
        return EStep::Done;
    }

private:
    bool TakeInput()
    {
        const CSPData* x = InputData(1);
        GetOutput(1)->WaitForConsumers()->Assign(x);
        m_previous.Assign(x);
        return true;
    }

    CSPData m_previous;
};

constexpr SAtomClass kAveragingClasses[] = {
    { L"MATH", L"AVR", &MakePrototype<CSPAtomMATHAVR>,
        L"Frame averaging: moving or running linear mean, or exponential.",
        { L"AVR X TYP T RS",
            L"X: the frame, read each step; a number, vector or matrix of the shape it had at set-up\n"
            L"TYP=linear: the kind of average, a keyword (or its beginning) or its number {linear: the mean "
            L"of the last T frames, or with T below 1 the running mean of every frame since the start, 0; "
            L"exponential: Y = a Y + (1 - a) X with a the square root of T, 1; minimum: the running minimum, "
            L"2; maximum: the running maximum, 3; power: the running root mean square, 4; dbpower: the "
            L"running mean of levels in dB taken as powers, 5}\n"
            L"T: for linear, the number of frames of the moving mean, read at set-up (default 0, the running "
            L"mean); for exponential, the constant between 0 and 1, read each step when it is a number "
            L"(default 0.5; other values pass X through)\n"
            L"RS=No: whether each start of the run begins the average anew {No: the average goes on; Yes: it "
            L"restarts}\n"
            L"Y: the average, element by element; the shape of X; the first frame after a restart is X "
            L"itself (the moving mean: X / T)\n"
            L"N: the number of frames averaged since the last restart; a number",
            L"101: X has no numeric value, TYP is not a known kind, or T is not a number" } },
    { L"MATH", L"ACNV", &MakePrototype<CSPAtomMATHACNV>,
        L"A column or row of an array per step, or its transpose.",
        { L"ACNV X OP I",
            L"X: the array, read each step; its shape must stay as at set-up\n"
            L"OP=Column: what Y gives, a keyword (or its beginning) or its number {Column: column I, a "
            L"vector of the array's rows, 0; Row: row I, a vector of the array's columns, 1; Transpose: the "
            L"transposed array, 2}\n"
            L"I: the index of the column or row, counted from 0, read each step; left empty (not a number), "
            L"the next index each step, starting from 0; an index out of range sets the unit's error text "
            L"and leaves Y as it was\n"
            L"Y: the column, the row or the transposed array",
            L"101: X is not an array, or OP is not a known operation" } },
    { L"UTIL", L"DELAY", &MakePrototype<CSPAtomUTILDELAY>,
        L"The input of the step before (a delay of one step).",
        { L"DELAY X",
            L"X: the value, of any type, read each step\n"
            L"Y: the value X had one step before; before the first step (and in the first step) the value X "
            L"had at set-up",
            nullptr } },
};

} // namespace

std::span<const SAtomClass> MathAveragingAtoms()
{
    return kAveragingClasses;
}

} // namespace qor
