// The MATH atoms that reduce a vector (or a number) to numbers:
//
//   SUM        A -> Y                    sum of the elements
//   RMS        A -> Y, Z                 RMS value and its level in dB
//   DOT        A, B -> Y                 dot product
//   RANGE      A -> MIN, MAX             extremes
//   STAT       A -> MY, SIGMA            mean and standard deviation (divisor n - 1)
//   LENGTH     A -> Y, NROW, NCOL, N     stored shape, fixed at preparation
//   EXSTAT     X, PX, NORM -> M1 ... M4, N  weighted moments of values X with weights PX
//   ZEROCROSS  X, SR, XMIN, TYPE -> Y    zero-crossing rate with a hysteresis of XMIN
//
// Vectors are read over their current length; one that has become shorter than the atom
// fixed at preparation ends the step with a text instead of being read past.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/number/TargetClones.h"
#include "zelatom/AtomPrototypes.h"
#include "zelatom/MathAtom.h"

namespace qor {

namespace {

// The smallest normal float: the RMS floor of a silent input.
constexpr double kRmsFloor = 1.1754943508222875e-38;

// Each port list ends with a null pointer. The order of the names fixes the positions the atoms
// use: Compute counts inputs and outputs from 0, while InputData, GetInput and GetOutput count
// from 1, so L"PX" is in[1] in a step and InputData(2) in the preparation.
constexpr const wchar_t* kPortsA[] = { L"A", nullptr };
constexpr const wchar_t* kPortsAB[] = { L"A", L"B", nullptr };
constexpr const wchar_t* kPortsY[] = { L"Y", nullptr };
constexpr const wchar_t* kPortsYZ[] = { L"Y", L"Z", nullptr };
constexpr const wchar_t* kPortsRange[] = { L"MIN", L"MAX", nullptr };
constexpr const wchar_t* kPortsStat[] = { L"MY", L"SIGMA", nullptr };
constexpr const wchar_t* kPortsLength[] = { L"Y", L"NROW", L"NCOL", L"N", nullptr };
constexpr const wchar_t* kExstatInputs[] = { L"X", L"PX", L"NORM", nullptr };
constexpr const wchar_t* kExstatOutputs[] = { L"M1", L"M2", L"M3", L"M4", L"N", nullptr };
constexpr const wchar_t* kZeroInputs[] = { L"X", L"SR", L"XMIN", L"TYPE", nullptr };
// The position of a keyword is the value that ends up in m_kind, so this order must match the
// cases of the switch in the ZEROCROSS Compute.
constexpr const wchar_t* kZeroKinds[] = { L"Density", L"Frequency", L"Periode", L"Count", nullptr };

// Signature tables, written row by row with the input types before the output types. Each has two
// rows: row 0 takes numbers and row 1 takes vectors. The Compute methods test m_nSignature == 0
// for the number case, so swapping the rows would send numbers down the vector path.
constexpr int kOneToOne[] = { SIG_NUMBER, SIG_NUMBER, SIG_VECTOR, SIG_NUMBER };
constexpr int kOneToTwo[] = { SIG_NUMBER, SIG_NUMBER, SIG_NUMBER, SIG_VECTOR, SIG_NUMBER, SIG_NUMBER };
constexpr int kTwoToOne[] = { SIG_NUMBER, SIG_NUMBER, SIG_NUMBER, SIG_VECTOR, SIG_VECTOR, SIG_NUMBER };

// A vector input's elements over its current length.
struct SElements {
    const double* data;
    int n;
};
// An input that is not a vector at this moment yields n = 0, so the loops over it do not run and
// the length checks see it as too short. The pointer is only meaningful for indices below n.
SElements Elements(const CSPData& a)
{
    return { a.GetVector(0), a.GetType() == SPDATA_VECTOR ? a.GetLength() : 0 };
}

// The sum of n elements in eight interleaved partial sums, added up in a fixed order at the
// end: the loop runs at the memory's pace instead of one addition's latency per element, and
// the bits are the same at any vector width.
QOR_VECTOR_CLONES double SumOfElements(const double* data, int n)
{
    constexpr int kLanes = 8;
    double lanes[kLanes] = {};
    int i = 0;
    // Only full blocks enter this loop, since i + kLanes must not exceed n; the rest is left to
    // the scalar loop below.
    for (; i + kLanes <= n; i += kLanes) {
#pragma omp simd
        for (int j = 0; j < kLanes; ++j)
            lanes[j] += data[i + j];
    }
    double sum
        = ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) + ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
    for (; i < n; ++i)
        sum += data[i];
    return sum;
}

// The atoms whose preparation is their signature table; a step computes the outputs from the
// fetched inputs and the matched row.
template <class Derived> class CSPAtomMATHReduction : public CSPAtomMATH {
public:
    EStep Step(InputSpan, OutputSpan) override
    {
        return RunStep([this](const CSPData** inputs, CSPData&) {
            return static_cast<Derived*>(this)->Compute(inputs, m_ppOutputValues.get());
        });
    }
};

// A number is its own sum; a vector goes through the lane sum, whose last bits can differ from
// those of a plain left-to-right loop such as the one in STAT.
class CSPAtomMATHSUM final : public CSPAtomMATHReduction<CSPAtomMATHSUM> {
public:
    static constexpr SAtomPorts kPorts { kPortsA, kPortsY, kStepAllPorts, MathSignature(kOneToOne, 2) };
    bool Compute(const CSPData** in, CSPData** out)
    {
        double sum = 0;
        if (m_nSignature == 0) {
            sum = in[0]->GetNumber();
        } else {
            const SElements a = Elements(*in[0]);
            sum = SumOfElements(a.data, a.n);
        }
        return StoreNumber(*out[0], sum);
    }
};

class CSPAtomMATHDOT final : public CSPAtomMATHReduction<CSPAtomMATHDOT> {
public:
    static constexpr SAtomPorts kPorts { kPortsAB, kPortsY, kStepAllPorts, MathSignature(kTwoToOne, 2) };
    bool Compute(const CSPData** in, CSPData** out)
    {
        if (m_nSignature == 0)
            return StoreNumber(*out[0], in[0]->GetNumber() * in[1]->GetNumber());
        const SElements a = Elements(*in[0]);
        const SElements b = Elements(*in[1]);
        // The loop below runs over the length of A, so B must hold at least that many elements. A
        // longer B passes and its extra elements are ignored.
        if (b.n < a.n) {
            m_pStepFailure = kShortInputText;
            return false;
        }
        double sum = 0;
        for (int i = 0; i < a.n; ++i)
            sum += a.data[i] * b.data[i];
        return StoreNumber(*out[0], sum);
    }
};

class CSPAtomMATHRANGE final : public CSPAtomMATHReduction<CSPAtomMATHRANGE> {
public:
    static constexpr SAtomPorts kPorts { kPortsA, kPortsRange, kStepAllPorts, MathSignature(kOneToTwo, 2) };
    bool Compute(const CSPData** in, CSPData** out)
    {
        // Both extremes stay 0 for an empty vector.
        double lo = 0, hi = 0;
        if (m_nSignature == 0) {
            lo = hi = in[0]->GetNumber();
        } else {
            const SElements a = Elements(*in[0]);
            // On an empty range std::minmax_element returns the end pointer twice, and that must
            // not be dereferenced.
            if (a.n > 0) {
                const auto [mn, mx] = std::minmax_element(a.data, a.data + a.n);
                lo = *mn;
                hi = *mx;
            }
        }
        return StoreNumber(*out[0], lo) && StoreNumber(*out[1], hi);
    }
};

// The vector case takes two passes, because the squared deviations need the finished mean. For 1,
// 2, 3, 4 the mean is 2.5, the squares add up to 5 and sigma is sqrt(5 / 3), about 1.29.
class CSPAtomMATHSTAT final : public CSPAtomMATHReduction<CSPAtomMATHSTAT> {
public:
    static constexpr SAtomPorts kPorts { kPortsA, kPortsStat, kStepAllPorts, MathSignature(kOneToTwo, 2) };
    bool Compute(const CSPData** in, CSPData** out)
    {
        double mean = 0, sigma = 0;
        if (m_nSignature == 0) {
            mean = in[0]->GetNumber();
        } else {
            const SElements a = Elements(*in[0]);
            for (int i = 0; i < a.n; ++i)
                mean += a.data[i];
            mean = a.n > 0 ? mean / a.n : 0;
            // The divisor n - 1 would be 0 for a single element, so sigma keeps its initial 0
            // there, as it does for a number.
            if (a.n >= 2) {
                double squares = 0;
                for (int i = 0; i < a.n; ++i)
                    squares += (a.data[i] - mean) * (a.data[i] - mean);
                sigma = std::sqrt(squares / (a.n - 1));
            }
        }
        return StoreNumber(*out[0], mean) && StoreNumber(*out[1], sigma);
    }
};

// This atom has no signature table in kPorts. SecondPass checks the input type itself and sets
// m_nSignature to the same meaning the table atoms use: 0 for a number, 1 for a vector.
class CSPAtomMATHRMS final : public CSPAtomMATHReduction<CSPAtomMATHRMS> {
public:
    static constexpr SAtomPorts kPorts { kPortsA, kPortsYZ };
    // Both outputs already hold a number after the first pass, whatever the input is; the real
    // values come from Compute.
    bool FirstPass() override
    {
        return StoreNumber(*GetOutput(1)->WaitForConsumers(), 0)
            && StoreNumber(*GetOutput(2)->WaitForConsumers(), 0);
    }
    bool SecondPass() override
    {
        const CSPData* a = InputData(1);
        const int type = a ? a->GetType() : SPDATA_EMPTY;
        m_nSignature = type == SPDATA_VECTOR ? 1 : 0;
        return type == SPDATA_NUMBER || type == SPDATA_VECTOR;
    }
    bool Compute(const CSPData** in, CSPData** out)
    {
        double y = 0;
        // The type is tested again because an input prepared as a vector may hold a number in a
        // later step; it is then treated as one.
        if (m_nSignature == 0 || in[0]->GetType() == SPDATA_NUMBER) {
            y = std::fabs(in[0]->GetNumber());
        } else {
            const SElements a = Elements(*in[0]);
            double s = 0;
            for (int i = 0; i < a.n; ++i)
                s += a.data[i] * a.data[i];
            // For 3 and 4, s is 25 and y is sqrt(12.5), about 3.54, which gives a level of about
            // 10.97 dB. The test on s also keeps an empty vector from dividing 0 by 0.
            y = s > 0 ? std::sqrt(s / a.n) : 0;
        }
        // Silence reads as the level of the floor (about -758.6 dB), never as 0 dB.
        return StoreNumber(*out[0], y) && StoreNumber(*out[1], 20 * std::log10(y > 0 ? y : kRmsFloor));
    }
};

// It derives from CSPAtomMATH directly because it has nothing to compute in a step. Both passes
// call Measure, so the outputs keep the shape seen at the last successful measurement.
class CSPAtomMATHLENGTH final : public CSPAtomMATH {
public:
    static constexpr SAtomPorts kPorts { kPortsA, kPortsLength, kStepHandOnly };
    // Pass 1 measures for the atoms that follow, whatever it finds; pass 2 needs a value.
    bool FirstPass() override
    {
        Measure();
        return true;
    }
    bool SecondPass() override { return Measure(); }
    // The lengths are measured in the preparation; a step only hands them on.
    EStep Step(InputSpan, OutputSpan) override { return EStep::Done; }

private:
    bool Measure()
    {
        const CSPData* a = InputData(1);
        const qorNumber* number = a ? a->GetNumeric() : nullptr;
        if (!number)
            return false;
        const int r = number->GetRows(), c = number->GetCols();
        // A 3 by 4 matrix gives 3, 3, 4, 12, in the order of kPortsLength. The product is formed
        // in double, so a large shape cannot overflow int.
        const double values[] = { double(r), double(r), double(c), double(r) * c };
        for (int i = 0; i < 4; ++i)
            if (!StoreNumber(*GetOutput(i + 1)->WaitForConsumers(), values[i]))
                return false;
        return true;
    }
};

// SecondPass decides which side is read from an input and which is generated, and fixes the
// element count. Compute then runs the same two loops for all three modes, with m_axis standing in
// for the generated side.
class CSPAtomMATHEXSTAT final : public CSPAtomMATHReduction<CSPAtomMATHEXSTAT> {
public:
    static constexpr SAtomPorts kPorts { kExstatInputs, kExstatOutputs };

private:
    bool SecondPass() override
    {
        const CSPData* x = InputData(1);
        const int xType = x ? x->GetType() : SPDATA_EMPTY;
        double first = 0;
        if (xType == SPDATA_VECTOR) {
            m_mode = 0;
            // The length of X sets the count in modes 0 and 2; in mode 1 it comes from PX further
            // down.
            m_count = x->GetLength();
        } else if (xType == SPDATA_EMPTY || xType == SPDATA_NUMBER) {
            m_mode = 1;
            first = xType == SPDATA_NUMBER ? x->GetNumber() : 0;
        } else {
            return false;
        }
        const CSPData* px = InputData(2);
        if (px && px->GetType() == SPDATA_VECTOR) {
            // Value and weight are paired by index, so two vectors of different length are
            // refused.
            if (m_mode == 0 && px->GetLength() != m_count)
                return false;
            m_count = px->GetLength();
        } else if (m_mode == 0) {
            // X is a vector and PX is not, so every value gets the weight 1. Without a vector on
            // either side nothing would fix the count, and the preparation fails.
            m_mode = 2;
        } else {
            return false;
        }
        // The vector is emptied first so that a repeated preparation does not append to an earlier
        // axis. In mode 1, a start of 10 with three weights gives 10, 11, 12.
        m_axis.clear();
        if (m_mode == 1)
            for (int i = 0; i < m_count; ++i)
                m_axis.push_back(first + i);
        if (m_mode == 2)
            m_axis.assign(static_cast<std::size_t>(m_count), 1.0);
        if (!GetInput(3)->GetBoolParam(m_normalise, 0))
            return false;
        for (int i = 1; i <= 4; ++i)
            if (!StoreNumber(*GetOutput(i)->WaitForConsumers(), 0))
                return false;
        // N is written only here; Compute updates the four moments and leaves this output alone.
        return StoreNumber(*GetOutput(5)->WaitForConsumers(), m_count);
    }

public:
    bool Compute(const CSPData** in, CSPData** out)
    {
        // Both sides must still hold the count fixed at preparation.
        const SElements x = m_mode == 1 ? SElements { m_axis.data(), m_count } : Elements(*in[0]);
        const SElements p = m_mode == 2 ? SElements { m_axis.data(), m_count } : Elements(*in[1]);
        if (x.n < m_count || p.n < m_count) {
            m_pStepFailure = kShortInputText;
            return false;
        }
        // The first loop finds the total weight and the weighted mean, which the second loop needs
        // for the deviations. For the values 1, 2, 3 with equal weights, w is 3, m1 is 2, m2 is
        // 2/3, m3 is 0 and m4 is 2/3.
        double w = 0, m1 = 0;
        for (int i = 0; i < m_count; ++i) {
            w += p.data[i];
            m1 += p.data[i] * x.data[i];
        }
        m1 /= w;
        double m2 = 0, m3 = 0, m4 = 0;
        for (int i = 0; i < m_count; ++i) {
            const double d = x.data[i] - m1, d2 = d * d;
            m2 += p.data[i] * d2;
            m3 += p.data[i] * d2 * d;
            m4 += p.data[i] * d2 * d2;
        }
        m2 /= w;
        m3 /= w;
        m4 /= w;
        // The order matters: m4 and m3 are divided by powers of the plain variance, so m2 may be
        // overwritten only after them. In the example above m4 becomes (2/3) / (4/9) = 1.5, and
        // then m2 becomes (2/3) / 2 = 1/3.
        if (m_normalise) {
            m4 /= m2 * m2;
            m3 /= std::sqrt(m2 * m2 * m2);
            m2 /= m1;
        }
        const double moments[] = { m1, m2, m3, m4 };
        for (int i = 0; i < 4; ++i)
            out[i]->UpdateNumber(moments[i]);
        return true;
    }

private:
    // Unused and empty in mode 0.
    std::vector<double> m_axis; // the index axis (mode 1) or the equal weights (mode 2)
    int m_count = 0;
    int m_mode = 0; // 0 values and weights, 1 weights over an index axis, 2 values alone
    int m_normalise = 0;
};

class CSPAtomMATHZEROCROSS final : public CSPAtomMATHReduction<CSPAtomMATHZEROCROSS> {
public:
    static constexpr SAtomPorts kPorts { kZeroInputs, kPortsY };
    // The conditions run from left to right, so each parameter is fetched into its member before
    // its range is tested. A rate of 0 must be refused because the Periode case divides by it. The
    // comparisons also refuse a NaN.
    bool SecondPass() override
    {
        const CSPData* x = InputData(1);
        return x && x->GetType() == SPDATA_VECTOR && GetInput(2)->GetNumberParam(m_rate, 1.0) && m_rate > 0
            && GetInput(3)->GetNumberParam(m_threshold, 0.0) && m_threshold >= 0
            && GetInput(4)->GetKeywordParam(m_kind, kZeroKinds, 0)
            && StoreNumber(*GetOutput(1)->WaitForConsumers(), 0);
    }
    bool Compute(const CSPData** in, CSPData** out)
    {
        const SElements x = Elements(*in[0]);
        // These flags record that the signal has reached the threshold on one side and may now
        // cross to the other. They are local, so each step starts unarmed and a crossing needs
        // both its arming sample and its crossing sample in the same vector.
        bool above = false, below = false;
        int count = 0, first = -1, last = -1;
        for (int i = 0; i < x.n; ++i) {
            const double v = x.data[i];
            bool crossed = false;
            // The inner assignment disarms the flag and yields false, so crossed becomes true.
            // With XMIN = 0.5 the samples 1, 0.2, -0.1, -0.8, 0.3 cross at index 2 and index 4:
            // -0.1 already counts as below 0, but only -0.8 arms the way back up.
            if (above && v < 0)
                crossed = !(above = false);
            else if (below && v > 0)
                crossed = !(below = false);
            if (crossed) {
                ++count;
                last = i;
                if (first < 0)
                    first = i;
            }
            // The sample that completes a crossing can also arm the next one, so 1, -1, 1 with
            // XMIN = 0.5 gives two crossings.
            if (v >= m_threshold)
                above = true;
            else if (v <= -m_threshold)
                below = true;
        }
        // The span includes both crossing samples. For crossings at 2 and 4 it is 3; with no
        // crossing first and last are both -1 and it is 1, though the cases below use it only from
        // two crossings on.
        const double span = last - first + 1;
        const double c = count;
        double y = c;
        switch (m_kind) {
        case 0:
            // From two crossings on, the c - 1 gaps between them are related to the span; with
            // fewer, the count is related to the whole vector. One crossing in 8 samples at a rate
            // of 1000 gives 125, and an empty vector gives 0.
            y = count > 1 ? m_rate * (c - 1) / span : (x.n > 0 ? m_rate * c / x.n : 0);
            break;
        case 1:
            // A full oscillation crosses zero twice, hence the factor 0.5.
            y = count < 2 ? 0 : 0.5 * m_rate * (c - 1) / span;
            break;
        case 2:
            // This is the reciprocal of the Frequency case. Fewer than two crossings would make
            // the divisor 0, so they are answered with 0 first.
            y = count < 2 ? 0 : 2 / (m_rate * (c - 1) / span);
            break;
        // Count keeps the plain number of crossings that y was initialised with.
        default:
            break;
        }
        return StoreNumber(*out[0], y);
    }

private:
    double m_rate = 1;
    double m_threshold = 0;
    int m_kind = 0;
};

// Shared by SUM, RMS, RANGE and STAT, which all accept exactly a number or a vector as A.
constexpr const wchar_t* kReductionTypeErrors = L"101: A is neither a number nor a vector";

// Each entry ties the library and atom name to the function that makes its prototype, followed by
// a short description, the call form, the port texts and the error text. The port texts repeat
// defaults, keyword numbers and edge cases from the classes above, so a change in a SecondPass or
// Compute has to be carried over here.
constexpr SAtomClass kReductionClasses[] = {
    { L"MATH", L"SUM", &MakePrototype<CSPAtomMATHSUM>, L"The sum of the elements.",
        { L"SUM A",
            L"A: the values, read each step; a number or a vector\n"
            L"Y: the sum of the elements of A (A itself for a number); a number",
            kReductionTypeErrors } },
    { L"MATH", L"RMS", &MakePrototype<CSPAtomMATHRMS>, L"The root mean square of the elements.",
        { L"RMS A",
            L"A: the values, read each step; a number or a vector\n"
            L"Y: the root mean square of A (the absolute value for a number); a number\n"
            L"Z[dB]: 20 log10 Y; a silent A gives the level of 1.18e-38 (about -758.6 dB)",
            kReductionTypeErrors } },
    { L"MATH", L"DOT", &MakePrototype<CSPAtomMATHDOT>, L"The dot product of A and B.",
        { L"DOT A B",
            L"A: the first vector, read each step; a number or a vector\n"
            L"B: the second vector, read each step; a number when A is one, else a vector as long as A\n"
            L"Y: the sum of the products of the elements (A times B for numbers); a number",
            L"101: A and B are not both numbers or both vectors of the same length" } },
    { L"MATH", L"RANGE", &MakePrototype<CSPAtomMATHRANGE>, L"The smallest and largest element.",
        { L"RANGE A",
            L"A: the values, read each step; a number or a vector\n"
            L"MIN: the smallest element of A (A for a number; 0 for an empty vector); a number\n"
            L"MAX: the largest element of A (A for a number; 0 for an empty vector); a number",
            kReductionTypeErrors } },
    { L"MATH", L"STAT", &MakePrototype<CSPAtomMATHSTAT>, L"The mean and standard deviation of the elements.",
        { L"STAT A",
            L"A: the values, read each step; a number or a vector\n"
            L"MY: the mean of the elements of A (A for a number); a number\n"
            L"SIGMA: the standard deviation of the elements with divisor n - 1; 0 for fewer than 2 "
            L"elements; a number",
            kReductionTypeErrors } },
    { L"MATH", L"LENGTH", &MakePrototype<CSPAtomMATHLENGTH>,
        L"The shape of the input: length, rows, columns and element count.",
        { L"LENGTH A",
            L"A: the value measured, once at set-up; a number, vector or matrix\n"
            L"Y: the number of rows of A (the length of a vector, 1 for a number), fixed at set-up; a "
            L"number\n"
            L"NROW: the number of rows of A, fixed at set-up; a number\n"
            L"NCOL: the number of columns of A, fixed at set-up; a number\n"
            L"N: the number of elements, rows times columns, fixed at set-up; a number",
            L"101: A has no numeric value" } },
    { L"MATH", L"EXSTAT", &MakePrototype<CSPAtomMATHEXSTAT>, L"Weighted moments of values X with weights PX.",
        { L"EXSTAT X PX NORM",
            L"X: the values, read each step; a vector, or a number (or empty, meaning 0) that starts an "
            L"index axis X, X+1, ... as long as PX\n"
            L"PX: the weights, read each step; a vector as long as a vector X; left empty with a vector X, "
            L"every weight is 1\n"
            L"NORM=No: whether M2 to M4 are normalised, set at set-up {No: the central moments; Yes: M2 "
            L"divided by M1, M3 the skewness, M4 the kurtosis}\n"
            L"M1: the weighted mean of X; a number\n"
            L"M2: the weighted variance (with NORM, divided by M1); a number\n"
            L"M3: the weighted third central moment (with NORM, divided by the variance to the power 1.5); a "
            L"number\n"
            L"M4: the weighted fourth central moment (with NORM, divided by the square of the variance); a "
            L"number\n"
            L"N: the number of values, fixed at set-up; a number",
            L"101: X is neither number, vector nor empty, PX is no vector when X is not one, the "
            L"lengths of X and PX differ, or NORM is not a yes/no value" } },
    { L"MATH", L"ZEROCROSS", &MakePrototype<CSPAtomMATHZEROCROSS>,
        L"The zero-crossing rate with a hysteresis of XMIN.",
        { L"ZEROCROSS X SR XMIN TYPE",
            L"X: the signal, read each step; a vector\n"
            L"SR[Hz]=1: the sampling rate, above 0\n"
            L"XMIN=0: the hysteresis, 0 or more; a crossing counts when the signal goes below 0 after "
            L"reaching XMIN or above 0 after reaching -XMIN\n"
            L"TYPE=Density: what Y gives, a keyword (or its beginning) or its number {Density: crossings per "
            L"second, 0; Frequency: half the density, 0 below 2 crossings, 1; Periode: 2 / density in s, 0 "
            L"below 2 crossings, 2; Count: the number of crossings in the step, 3}\n"
            L"Y: the measure of TYPE over the step; a number; the density is taken between the first and "
            L"the last crossing (over the whole vector for fewer than 2)",
            L"101: X is no vector, SR is not above 0, XMIN is negative or TYPE is not a known kind" } },
};

} // namespace

// The span refers to a constant array with static storage, so it stays valid for the whole run and
// the caller has nothing to free.
std::span<const SAtomClass> MathReductionAtoms()
{
    return kReductionClasses;
}

} // namespace qor
