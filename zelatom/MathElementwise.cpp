// The element-wise MATH atoms: one output Y computed from the inputs element by element, for
// numbers, or for vectors together with numbers or vectors of the same length.
//
//   ABS TRUNC ROUND             A -> Y           rows: number; vector
//   ADD SUB MUL DIV MOD POW LOG A, B -> Y        rows: numbers; vector A, number B; vectors
//   MIX                         A, KA, B, KB -> Y  rows: numbers; vectors A and B
//   SELECTAB                    A, B, SEL -> Y   as ADD, SEL any (read each step)
//   MASKABC                     A, B, C, COND -> Y  numbers; vector A; vectors A, C; A, B; A, B, C
//
// Y is a number in row 0 and a vector of A's length in the other rows. The single-operation
// atoms also store the row-0 result in preparation, so that Y holds it before the first step.
#include <cmath>
#include <cstdint>
#include <limits>

#include "zelatom/AtomPrototypes.h"
#include "zelatom/MathAtom.h"

namespace qor {

namespace {

// Builds the atoms from small operation structs: two class templates handle the shapes and call a
// struct for each element, while MIX, SELECTAB and MASKABC have classes of their own. Each kPorts
// holds the port names and a signature table, and Step branches on m_nSignature, the row the
// inputs matched, so the order of rows and the branches must agree. Step does its work in a lambda
// handed to RunStep, and returning false from it fails the step. The classes hold no data of their
// own between steps, so a step depends only on its inputs. MathElementwiseAtoms lists the classes
// with their help.
constexpr const wchar_t* kPortsA[] = { L"A", nullptr };
constexpr const wchar_t* kPortsAB[] = { L"A", L"B", nullptr };
constexpr const wchar_t* kPortsY[] = { L"Y", nullptr };
// The order of the names fixes the port numbers. Here KA is inputs[1] inside a step, because that
// array counts from 0, while GetInput and InputData count from 1.
constexpr const wchar_t* kPortsMix[] = { L"A", L"KA", L"B", L"KB", nullptr };
constexpr const wchar_t* kPortsSelect[] = { L"A", L"B", L"SEL", nullptr };
constexpr const wchar_t* kPortsMask[] = { L"A", L"B", L"C", L"COND", nullptr };

// One row for each accepted combination: the input types in port order, then the type of Y. The
// row index is what Step later sees as m_nSignature, so a new row belongs at the end unless the
// branches are changed with it.
constexpr int kUnaryTable[] = {
    SIG_NUMBER, SIG_NUMBER, //
    SIG_VECTOR, SIG_VECTOR, //
};
constexpr int kBinaryTable[] = {
    SIG_NUMBER, SIG_NUMBER, SIG_NUMBER, //
    SIG_VECTOR, SIG_NUMBER, SIG_VECTOR, //
    SIG_VECTOR, SIG_VECTOR, SIG_VECTOR, //
};
// The weights are numbers in both rows, so Step can read KA and KB before it looks at the row. A
// vector A with a number B matches no row.
constexpr int kMixTable[] = {
    SIG_NUMBER, SIG_NUMBER, SIG_NUMBER, SIG_NUMBER, SIG_NUMBER, //
    SIG_VECTOR, SIG_NUMBER, SIG_VECTOR, SIG_NUMBER, SIG_VECTOR, //
};
// SEL is SIG_ANY because it may be a keyword or a number. It plays no part in choosing the row and
// is interpreted inside the step.
constexpr int kSelectTable[] = {
    SIG_NUMBER, SIG_NUMBER, SIG_ANY, SIG_NUMBER, //
    SIG_VECTOR, SIG_NUMBER, SIG_ANY, SIG_VECTOR, //
    SIG_VECTOR, SIG_VECTOR, SIG_ANY, SIG_VECTOR, //
};
// The row order is used arithmetically by Step: B is a vector from row 3 on, and C is a vector in
// rows 2 and 4. Moving a row breaks both tests without a compiler error.
constexpr int kMaskTable[] = {
    SIG_NUMBER, SIG_NUMBER, SIG_NUMBER, SIG_ANY, SIG_NUMBER, //
    SIG_VECTOR, SIG_NUMBER, SIG_NUMBER, SIG_ANY, SIG_VECTOR, //
    SIG_VECTOR, SIG_NUMBER, SIG_VECTOR, SIG_ANY, SIG_VECTOR, //
    SIG_VECTOR, SIG_VECTOR, SIG_NUMBER, SIG_ANY, SIG_VECTOR, //
    SIG_VECTOR, SIG_VECTOR, SIG_VECTOR, SIG_ANY, SIG_VECTOR, //
};

// The position of a keyword is the number that SelectElement switches on: MINIMUM is 2 and MAXIMUM
// is 3. Reordering the list changes what existing numeric SEL values do.
constexpr const wchar_t* kSelectKeywords[] = { L"A", L"B", L"MINIMUM", L"MAXIMUM", nullptr };
// The positions match the cases of MaskElement, with < as 0 and >= as 3.
constexpr const wchar_t* kConditionKeywords[] = { L"<", L">", L"<=", L">=", nullptr };

// Truncation toward zero to a 32-bit integer; values outside its range (and NaN) give the
// integer's smallest value, as the processor's conversion does.
double TruncateToInt32(double x)
{
    // The bounds are exclusive and lie one beyond the integer range, because the fraction is
    // dropped afterwards: -2147483648.9 still fits and becomes -2147483648. The test is written as
    // a negated "inside" so that NaN, which fails both comparisons, is caught too. It must come
    // before the cast, since converting a value that does not fit is undefined in C++.
    if (!(x > -2147483649.0 && x < 2147483648.0))
        return static_cast<double>(std::numeric_limits<std::int32_t>::min());
    // Going through the integer drops the fraction, so 2.9 gives 2 and -2.9 gives -2. It also
    // turns -0.5 into plain 0, where std::trunc would give -0.
    return static_cast<double>(static_cast<std::int32_t>(x));
}

// Power for numbers: a negative base takes the exponent truncated toward zero; 0 to a
// negative power is 0.
double SafePower(double base, double exponent)
{
    // std::pow gives NaN for a negative base with a fractional exponent. Truncating first keeps
    // the result real: -2 to the power 2.7 becomes -2 to the power 2, which is 4.
    if (base < 0)
        exponent = std::trunc(exponent);
    else if (exponent < 0 && base == 0)
        return 0;
    // 0 to the power 0 reaches this line, since only negative exponents are caught above, and
    // std::pow gives 1 for it.
    return std::pow(base, exponent);
}

// --- Operations -----------------------------------------------------------------------------

// kFailureLine: where a row-0 result of preparation that cannot be stored is reported (0:
// it is stored without a check).
struct SAbs {
    static constexpr int kFailureLine = 122;
    // Number serves row 0, both in preparation and in a step, and Vector serves the elements of
    // the other rows. Each operation struct has this pair, which lets an operation treat the two
    // differently.
    static double Number(double x) { return std::fabs(x); }
    static double Vector(double x) { return std::fabs(x); }
};
struct STrunc {
    static constexpr int kFailureLine = 169;
    // The result is a whole number still held as a double, as Y stores doubles.
    static double Number(double x) { return TruncateToInt32(x); }
    static double Vector(double x) { return TruncateToInt32(x); }
};
struct SRound {
    static constexpr int kFailureLine = 0;
    static double Number(double x) { return TruncateToInt32(x + 0.5); }
    static double Vector(double x) { return TruncateToInt32(x + 0.5); }
};

struct SAdd {
    static double Number(double a, double b) { return a + b; }
    static double Vector(double a, double b) { return a + b; }
};
struct SSub {
    static double Number(double a, double b) { return a - b; }
    static double Vector(double a, double b) { return a - b; }
};
struct SMul {
    static double Number(double a, double b) { return a * b; }
    static double Vector(double a, double b) { return a * b; }
};
struct SDiv {
    // A zero divisor is tested first, so the result is 0 where plain division would give an
    // infinity or NaN. Negative zero compares equal to 0 and takes the same way.
    static double Number(double a, double b) { return b == 0 ? 0 : a / b; }
    static double Vector(double a, double b) { return b == 0 ? 0 : a / b; }
};
struct SMod {
    // std::fmod keeps the sign of the dividend: -7 and 3 give -1, and 7 and -3 give 1. A zero
    // divisor would give NaN and is answered with 0 instead.
    static double Number(double a, double b) { return b == 0 ? 0 : std::fmod(a, b); }
    static double Vector(double a, double b) { return b == 0 ? 0 : std::fmod(a, b); }
};
struct SPow {
    // Numbers go through SafePower, while vector elements use std::pow directly, so the rows can
    // differ: -2 and 2.5 give 4 as numbers, but an element -2 with exponent 2.5 gives NaN.
    // Likewise 0 and -1 give 0 as numbers and infinity as an element.
    static double Number(double a, double b) { return SafePower(a, b); }
    static double Vector(double a, double b) { return std::pow(a, b); }
};
struct SLog {
    // The smallest normal float: at or below it (with a valid base) the result is -307.
    static constexpr double kTiny = 1.1754943508222875e-38;
    static double Number(double x, double b)
    {
        // The change of base needs both logarithms, which are finite only for arguments above 0.
        // For x = 8 and b = 2 it gives 2.079 / 0.693 = 3.
        if (x > 0 && b > 0)
            return std::log(x) / std::log(b);
        if (x <= kTiny && b > 0)
            return -307;
        // Reached when the base is not above 0, whatever x is, and also when either value is NaN,
        // because NaN fails the comparisons above.
        return 0;
    }
    // Forwards to Number, so that LOG, unlike POW, gives the same result for an element as for a
    // number.
    static double Vector(double x, double b) { return Number(x, b); }
};

// --- ABS, TRUNC, ROUND ------------------------------------------------------------------------

template <class Op> class CSPAtomMATHUnary final : public CSPAtomMATH {
public:
    // The 2 is the number of rows in kUnaryTable and must be changed along with the table.
    static constexpr SAtomPorts kPorts { kPortsA, kPortsY, kStepAllPorts, MathSignature(kUnaryTable, 2) };

    bool SecondPass() override
    {
        // The computation is passed as a lambda, not as a finished value, so A is read as a number
        // only if StoreFirstResult runs it. Op::Number is the function Step uses in row 0, so the
        // stored value agrees with what a step gives for the same A.
        return StoreFirstResult([this] { return Op::Number(InputData(1)->GetNumber()); }, Op::kFailureLine);
    }

    EStep Step(InputSpan, OutputSpan) override
    {
        // The two parameters of Step stay unnamed because RunStep hands the lambda the input
        // values and Y.
        return RunStep([this](const CSPData** inputs, CSPData& y) {
            const CSPData& a = *inputs[0];
            if (m_nSignature == 0) {
                StoreNumber(y, Op::Number(a.GetNumber()));
            } else {
                // A negative count means that the vectors cannot be used together, and the step
                // fails before any element is written. A count of 0 skips the loop and succeeds.
                const int n = ElementCount(y, { &a });
                if (n < 0)
                    return false;
                double* out = y.GetVector(0);
                const double* in = a.GetVector(0);
                for (int i = 0; i < n; ++i)
                    out[i] = Op::Vector(in[i]);
            }
            return true;
        });
    }
};

// --- ADD, SUB, MUL, DIV, MOD, POW, LOG -------------------------------------------------------

template <class Op> class CSPAtomMATHBinary final : public CSPAtomMATH {
public:
    // All operations of this template share one table, so each accepts the same three
    // combinations. A number A with a vector B is not among them, even for ADD and MUL, where the
    // order of the operands would not matter.
    static constexpr SAtomPorts kPorts { kPortsAB, kPortsY, kStepAllPorts, MathSignature(kBinaryTable, 3) };

    bool SecondPass() override
    {
        // InputData(1) is A and InputData(2) is B, which a step sees as inputs[0] and inputs[1].
        return StoreFirstResult(
            [this] { return Op::Number(InputData(1)->GetNumber(), InputData(2)->GetNumber()); }, 0);
    }

    EStep Step(InputSpan, OutputSpan) override
    {
        return RunStep([this](const CSPData** inputs, CSPData& y) {
            const CSPData& a = *inputs[0];
            const CSPData& b = *inputs[1];
            if (m_nSignature == 0) {
                StoreNumber(y, Op::Number(a.GetNumber(), b.GetNumber()));
            } else if (m_nSignature == 1) {
                // Only A and Y have a length in this row, so B is left out of the count.
                const int n = ElementCount(y, { &a });
                if (n < 0)
                    return false;
                double* out = y.GetVector(0);
                const double* in = a.GetVector(0);
                // B is read once before the loop and used for the whole vector: DIV with A = {2,
                // 4} and B = 2 gives {1, 2}.
                const double k = b.GetNumber();
                for (int i = 0; i < n; ++i)
                    out[i] = Op::Vector(in[i], k);
            } else {
                // B is counted here as well, because the loop reads it at the same index as A.
                // Without it a shorter B would be read past its end.
                const int n = ElementCount(y, { &a, &b });
                if (n < 0)
                    return false;
                double* out = y.GetVector(0);
                const double* in = a.GetVector(0);
                const double* in2 = b.GetVector(0);
                for (int i = 0; i < n; ++i)
                    out[i] = Op::Vector(in[i], in2[i]);
            }
            return true;
        });
    }
};

// --- MIX --------------------------------------------------------------------------------------

class CSPAtomMATHMIX final : public CSPAtomMATH {
public:
    // The table has two rows, so m_nSignature is 0 for numbers and 1 for two vectors, and Step
    // needs just one else branch.
    static constexpr SAtomPorts kPorts { kPortsMix, kPortsY, kStepAllPorts, MathSignature(kMixTable, 2) };

    // This class does not override SecondPass, so it computes no weighted sum before its first
    // step, unlike the two templates above.
    EStep Step(InputSpan, OutputSpan) override
    {
        return RunStep(
            [this](const CSPData** inputs, CSPData& y) {
                const CSPData& a = *inputs[0];
                // The weights are fetched at every step, so they may change while the atom runs,
                // but they are constant within one vector.
                const double ka = inputs[1]->GetNumber();
                const CSPData& b = *inputs[2];
                const double kb = inputs[3]->GetNumber();
                if (m_nSignature == 0) {
                    // With A = 2, KA = 0.5, B = 4 and KB = 0.25 this stores 1 + 1 = 2. A failed
                    // store fails the step.
                    if (!StoreNumber(y, a.GetNumber() * ka + b.GetNumber() * kb))
                        return false;
                } else {
                    const int n = ElementCount(y, { &a, &b });
                    if (n < 0)
                        return false;
                    double* out = y.GetVector(0);
                    const double* in = a.GetVector(0);
                    const double* in2 = b.GetVector(0);
                    for (int i = 0; i < n; ++i)
                        out[i] = in[i] * ka + in2[i] * kb;
                }
                return true;
            },
            L"failed to create first output");
    }
};

// --- SELECTAB ---------------------------------------------------------------------------------

class CSPAtomMATHSELECTAB : public CSPAtomMATH {
public:
    static constexpr SAtomPorts kPorts { kPortsSelect, kPortsY, kStepAllPorts,
        MathSignature(kSelectTable, 3) };

    // a for 0, b for 1, the smaller for 2, the larger for 3, a for anything else.
    virtual double SelectElement(double a, double b, int selection) const
    {
        // The method is called once for each element, with the same selection for the whole step.
        switch (selection) {
        case 1:
            return b;
        case 2:
            // Comparisons with NaN are false, so b is returned here and in the MAXIMUM case when
            // either value is NaN.
            return a < b ? a : b;
        case 3:
            return a > b ? a : b;
        default:
            return a;
        }
    }

    EStep Step(InputSpan, OutputSpan) override
    {
        return RunStep([this](const CSPData** inputs, CSPData& y) {
            int selection = 0;
            // A value of SEL that cannot be read does not fail the step: it selects A, in the same
            // way as a number outside 0 to 3 does in SelectElement.
            if (!GetInput(3)->GetKeywordParam(selection, kSelectKeywords, 0))
                selection = 0;
            const CSPData& a = *inputs[0];
            const CSPData& b = *inputs[1];
            if (m_nSignature == 0) {
                StoreNumber(y, SelectElement(a.GetNumber(), b.GetNumber(), selection));
            } else {
                // Row 2 is the one with a vector B. The flag decides both the length check and
                // where the loop takes B from.
                const bool vectorB = m_nSignature == 2;
                const int n = vectorB ? ElementCount(y, { &a, &b }) : ElementCount(y, { &a });
                if (n < 0)
                    return false;
                double* out = y.GetVector(0);
                const double* in = a.GetVector(0);
                // The pointer is set only when B is a vector, and the loop tests the same flag
                // before using it.
                const double* in2 = vectorB ? b.GetVector(0) : nullptr;
                const double k = b.GetNumber();
                // With A = {1, 5}, B = 3 and MAXIMUM the loop writes {3, 5}. The number k counts
                // only in row 1.
                for (int i = 0; i < n; ++i)
                    out[i] = SelectElement(in[i], vectorB ? in2[i] : k, selection);
            }
            return true;
        });
    }
};

// --- MASKABC ----------------------------------------------------------------------------------

class CSPAtomMATHMASKABC : public CSPAtomMATH {
public:
    // The 5 is the row count of kMaskTable, the longest table here, since B and C may each be a
    // number or a vector independently of the other.
    static constexpr SAtomPorts kPorts { kPortsMask, kPortsY, kStepAllPorts, MathSignature(kMaskTable, 5) };

    // c when the comparison of a with b holds (0 <, 1 >, 2 <=, 3 >=; others as 0), else a.
    virtual double MaskElement(double a, double b, double c, int condition) const
    {
        // A NaN in a or b makes each of the four comparisons false, so such an element keeps a.
        bool holds = false;
        switch (condition) {
        case 1:
            holds = a > b;
            break;
        case 2:
            holds = a <= b;
            break;
        case 3:
            holds = a >= b;
            break;
        default:
            holds = a < b;
            break;
        }
        // With C equal to B the atom clips: for A = {1, 5}, B = C = 3 and the condition > the
        // result is {1, 3}. Elements that fail the comparison pass through unchanged.
        return holds ? c : a;
    }

    EStep Step(InputSpan, OutputSpan) override
    {
        return RunStep([this](const CSPData** inputs, CSPData& y) {
            int condition = 0;
            // COND is read anew at each step, and an unreadable value falls back to < without
            // failing the step.
            if (!GetInput(4)->GetKeywordParam(condition, kConditionKeywords, 0))
                condition = 0;
            const CSPData& a = *inputs[0];
            const CSPData& b = *inputs[1];
            const CSPData& c = *inputs[2];
            if (m_nSignature == 0) {
                StoreNumber(y, MaskElement(a.GetNumber(), b.GetNumber(), c.GetNumber(), condition));
            } else {
                // These two flags translate the row number back into the shapes of B and C,
                // following the order of kMaskTable.
                const bool vectorB = m_nSignature >= 3;
                const bool vectorC = m_nSignature == 2 || m_nSignature == 4;
                // The count starts with A, and the vectors among B and C can only lower it. As a
                // failure is negative, the minimum carries it through, and the single test below
                // covers all the inputs.
                int n = ElementCount(y, { &a });
                if (vectorB)
                    n = std::min(n, ElementCount(y, { &b }));
                if (vectorC)
                    n = std::min(n, ElementCount(y, { &c }));
                if (n < 0)
                    return false;
                double* out = y.GetVector(0);
                const double* in = a.GetVector(0);
                // A null pointer marks an input that is a number. The loop tests it and takes kb
                // or kc in its place.
                const double* inB = vectorB ? b.GetVector(0) : nullptr;
                const double* inC = vectorC ? c.GetVector(0) : nullptr;
                const double kb = b.GetNumber();
                const double kc = c.GetNumber();
                // B and C are chosen separately for each element, so this one loop serves all four
                // vector rows.
                for (int i = 0; i < n; ++i)
                    out[i] = MaskElement(in[i], inB ? inB[i] : kb, inC ? inC[i] : kc, condition);
            }
            return true;
        });
    }
};

} // namespace

using CSPAtomMATHABS = CSPAtomMATHUnary<SAbs>;
using CSPAtomMATHTRUNC = CSPAtomMATHUnary<STrunc>;
using CSPAtomMATHROUND = CSPAtomMATHUnary<SRound>;
using CSPAtomMATHADD = CSPAtomMATHBinary<SAdd>;
using CSPAtomMATHSUB = CSPAtomMATHBinary<SSub>;
using CSPAtomMATHMUL = CSPAtomMATHBinary<SMul>;
using CSPAtomMATHDIV = CSPAtomMATHBinary<SDiv>;
using CSPAtomMATHMOD = CSPAtomMATHBinary<SMod>;
using CSPAtomMATHPOW = CSPAtomMATHBinary<SPow>;
using CSPAtomMATHLOG = CSPAtomMATHBinary<SLog>;

// clang-format off
// The lines shared by the help of the atoms below.
#define QOR_OPERAND_LINE                                                                                 \
    L"A: the operand, read each step; a number or a vector\n"

// The macro stands directly before another string literal, and the compiler joins the two. Its
// last line must therefore keep the newline, or the text for Y would run on in the line for B.
#define QOR_DIVISION_LINES                                                                               \
    L"A: the dividend, read each step; a number or a vector\n"                                           \
    L"B: the divisor, read each step; a number, or with a vector A a number or a vector as long "        \
    L"as A\n"

std::span<const SAtomClass> MathElementwiseAtoms()
{
    // The help shared by the one-input and the two-input atoms.
    constexpr const wchar_t* kUnaryArguments
        = QOR_OPERAND_LINE
          L"Y: the result; a number for a number A (stored at set-up already), else a vector as long as A";
    // The argument texts are plain local pointers. That is enough because string literals live as
    // long as the program, and the table below takes only the pointers.
    constexpr const wchar_t* kBinaryArguments
        = L"A: the first operand, read each step; a number or a vector\n"
          L"B: the second operand, read each step; a number, or with a vector A a number (used for every "
          L"element) or a vector as long as A\n"
          L"Y: the result; a number when A and B are numbers (stored at set-up already), else a vector as "
          L"long as A";
    // Used by all the atoms of this table, as they reject inputs in the same way, through the
    // signature table and the vector lengths.
    constexpr const wchar_t* kTypeErrors = L"101: the inputs match none of the accepted type combinations, "
                                           L"or a vector differs in length from A";
    // The array must stay static: the function returns a view of it, which would dangle if the
    // array ended with the call. Each entry ties a group and atom name to the function that makes
    // its prototype, then gives the summary, the call form, the argument lines and the errors.
    static constexpr SAtomClass kClasses[] = {
        { L"MATH", L"ABS", &MakePrototype<CSPAtomMATHABS>,
            L"The absolute value of a number, vector or array, element by element.",
            { L"ABS A", kUnaryArguments, kTypeErrors } },
        { L"MATH", L"TRUNC", &MakePrototype<CSPAtomMATHTRUNC>, L"Each element truncated toward zero.",
            { L"TRUNC A",
                QOR_OPERAND_LINE
                L"Y: A truncated toward zero as a 32-bit integer (values outside its range give "
                L"-2147483648); a number for a number A (stored at set-up already), else a vector as long "
                L"as A",
                kTypeErrors } },
        { L"MATH", L"ROUND", &MakePrototype<CSPAtomMATHROUND>,
            L"Each element rounded to the nearest whole number.",
            { L"ROUND A",
                QOR_OPERAND_LINE
                L"Y: A + 0.5 truncated toward zero as a 32-bit integer (so negative halves round up); a "
                L"number for a number A (stored at set-up already), else a vector as long as A",
                kTypeErrors } },
        { L"MATH", L"ADD", &MakePrototype<CSPAtomMATHADD>, L"A + B, element by element.",
            { L"ADD A B", kBinaryArguments, kTypeErrors } },
        { L"MATH", L"SUB", &MakePrototype<CSPAtomMATHSUB>, L"A - B, element by element.",
            { L"SUB A B", kBinaryArguments, kTypeErrors } },
        { L"MATH", L"MUL", &MakePrototype<CSPAtomMATHMUL>, L"A times B, element by element.",
            { L"MUL A B", kBinaryArguments, kTypeErrors } },
        { L"MATH", L"DIV", &MakePrototype<CSPAtomMATHDIV>, L"A divided by B, element by element.",
            { L"DIV A B",
                QOR_DIVISION_LINES
                L"Y: A / B, 0 where B is 0; a number when A and B are numbers (stored at set-up already), "
                L"else a vector as long as A",
                kTypeErrors } },
        { L"MATH", L"MOD", &MakePrototype<CSPAtomMATHMOD>,
            L"The remainder of A divided by B, element by element.",
            { L"MOD A B",
                QOR_DIVISION_LINES
                L"Y: the remainder of A / B with the sign of A, 0 where B is 0; a number when A and B are "
                L"numbers (stored at set-up already), else a vector as long as A",
                kTypeErrors } },
        { L"MATH", L"POW", &MakePrototype<CSPAtomMATHPOW>, L"A to the power B, element by element.",
            { L"POW A B",
                L"A: the base, read each step; a number or a vector\n"
                L"B: the exponent, read each step; a number, or with a vector A a number or a vector as long "
                L"as A\n"
                L"Y: A to the power B; for numbers a negative A takes B truncated toward zero and 0 to a "
                L"negative power gives 0; a number when A and B are numbers (stored at set-up already), "
                L"else a vector as long as A",
                kTypeErrors } },
        { L"MATH", L"LOG", &MakePrototype<CSPAtomMATHLOG>,
            L"The logarithm of A to the base B, element by element.",
            { L"LOG A B",
                L"A: the argument, read each step; a number or a vector\n"
                L"B: the base, read each step; a number, or with a vector A a number or a vector as long as "
                L"A\n"
                L"Y: ln A / ln B; -307 where A is at most 1.18e-38 and B above 0, 0 where B is not above 0; "
                L"a number when A and B are numbers (stored at set-up already), else a vector as long as A",
                kTypeErrors } },
        { L"MATH", L"MIX", &MakePrototype<CSPAtomMATHMIX>, L"The weighted sum KA A + KB B.",
            { L"MIX A KA B KB",
                L"A: the first signal, read each step; a number, or a vector\n"
                L"KA: the weight of A, read each step; a number\n"
                L"B: the second signal, read each step; a number when A is one, else a vector as long as A\n"
                L"KB: the weight of B, read each step; a number\n"
                L"Y: KA A + KB B; a number for numbers, else a vector as long as A",
                kTypeErrors } },
        { L"MATH", L"SELECTAB", &MakePrototype<CSPAtomMATHSELECTAB>, L"A or B, as SEL chooses at every step.",
            { L"SELECTAB A B SEL",
                L"A: the first choice, read each step; a number or a vector\n"
                L"B: the second choice, read each step; a number, or with a vector A a number or a vector as "
                L"long as A\n"
                L"SEL=A: the choice, read each step; a keyword (or its beginning) or its number; other "
                L"values choose A {A: A, number 0; B: B, number 1; MINIMUM: the smaller, element by element, "
                L"number 2; MAXIMUM: the larger, number 3}\n"
                L"Y: the chosen values; a number when A and B are numbers, else a vector as long as A",
                kTypeErrors } },
        { L"MATH", L"MASKABC", &MakePrototype<CSPAtomMATHMASKABC>,
            L"A, B or C element by element, as the condition COND chooses.",
            { L"MASKABC A B C COND",
                L"A: the values kept where the condition fails, read each step; a number or a vector\n"
                L"B: the values A is compared with, read each step; a number, or with a vector A a number or "
                L"a vector as long as A\n"
                L"C: the values taken where the condition holds, read each step; a number, or with a vector "
                L"A a number or a vector as long as A\n"
                L"COND=<: the comparison of A with B, read each step; a keyword or its number; other values "
                L"act as < {<: A below B, number 0; >: A above B, number 1; <=: number 2; >=: number 3}\n"
                L"Y: C where the comparison holds, else A; a number when A, B and C are numbers, else a "
                L"vector as long as A",
                kTypeErrors } },
    };
    return kClasses;
}

#undef QOR_OPERAND_LINE
#undef QOR_DIVISION_LINES
// clang-format on

} // namespace qor
