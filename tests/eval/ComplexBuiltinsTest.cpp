// The complex-number built-ins on the (real, imaginary) row-pair layout, against products
// worked out with Python's complex numbers.
#include <cmath>

#include "NumericCases.h"

namespace qor {
namespace {

using namespace test;

// Holds the operands for both tests. Each row of complex numbers takes two real rows, the real
// parts above the imaginary parts, so a column of n complex numbers has 2n real rows.
class ComplexBuiltins : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Adds shared operands such as M22, which the cases use but this fixture does not define.
        AddNumericFixtures(names);
        names.numbers[L"cz"] = Vec({ 1, 2, 3, -4 }); // 1+2i, 3-4i
        names.numbers[L"c12"] = Vec({ 1, 2 });
        names.numbers[L"c34"] = Vec({ 3, 4 });
        names.numbers[L"c00"] = Vec({ 0, 0 });
        names.numbers[L"c02"] = Vec({ 0, 2 });
        names.numbers[L"c10"] = Vec({ 1, 0 });
        names.numbers[L"c1101"] = Vec({ 1, 1, 0, 1 });
        names.numbers[L"cb"] = Vec({ 1, 0, 0, 1 }); // 1, i
        names.numbers[L"cz0"] = Vec({ 1, 2, 0, 0 }); // 1+2i, 0
        // Three rows cannot be split into pairs, so this serves as the malformed operand.
        names.numbers[L"odd"] = Vec({ 1, 2, 3 });
        names.numbers[L"c12c34"] = Vec({ 1, 2, 3, 4 }); // 1+2i, 3+4i
        // Complex 2 x 2: (1+3i, 2+4i; 5+7i, 6+8i).
        names.numbers[L"C"] = Mat(4, 2, { 1, 2, 3, 4, 5, 6, 7, 8 });
        // Complex 2 x 3 with imaginary parts 10, 20, ...
        names.numbers[L"C43"] = Mat(4, 3, { 1, 2, 3, 10, 20, 30, 4, 5, 6, 40, 50, 60 });
        // One row of three complex numbers: 3+4i, 2i and -1, whose lengths are 5, 2 and 1.
        names.numbers[L"R23"] = Mat(2, 3, { 3, 0, -1, 4, 2, 0 });
    }
    FakeResolver names;
};

TEST_F(ComplexBuiltins, Values)
{
    const double pi = std::acos(-1.0);
    // Each case gives the expression, the rows and columns of its result, and its elements column
    // by column, whereas Mat takes them row by row. Products use no conjugate: CDot(cz, cb) is
    // (1+2i) * 1 + (3-4i) * i = 5+5i. With one argument CDot multiplies the value by itself and
    // CDiv gives the reciprocal, so 2i becomes -0.5i. CTrn only swaps positions and leaves the
    // signs of the imaginary parts alone.
    ExpectValueCases(names,
        {
            { L"CSet(1, 2)", 2, 1, { 1, 2 } },
            { L"CSet(M22, M22)", 4, 2, { 1, 1, 3, 3, 2, 2, 4, 4 } },
            { L"CR2Len(CSet(1, 2))", 1, 1, { std::sqrt(5.0) } },
            { L"CR2P(c00)", 2, 1, { 0, 0 } },
            { L"CR2P(cz)", 4, 1, { std::sqrt(5.0), std::atan2(2, 1), 5, std::atan2(-4, 3) } },
            { L"CP2R(CR2P(cz))", 4, 1, { 1, 2, 3, -4 } },
            { L"CR2Len(cz)", 2, 1, { std::sqrt(5.0), 5 } },
            { L"CR2Phi(cz)", 2, 1, { std::atan2(2, 1), std::atan2(-4, 3) } },
            { L"CR2Len(R23)", 3, 1, { 5, 2, 1 } }, // a row of complex numbers
            { L"CR2Phi(R23)", 3, 1, { std::atan2(4, 3), pi / 2, pi } },
            { L"CGet(C43, 1)", 2, 3, { 10, 40, 20, 50, 30, 60 } },
            { L"CGet(C43, 0)", 2, 3, { 1, 4, 2, 5, 3, 6 } },
            { L"CMulV(cz, C43)", 6, 1, { 153, 116, 177, 154, 201, 192 } },
            { L"Conj(cz)", 4, 1, { 1, -2, 3, 4 } },
            { L"CMul(c12, c34)", 2, 1, { -5, 10 } },
            { L"CMul(2, c34)", 2, 1, { 6, 8 } },
            { L"CMul(c34, 2)", 2, 1, { 6, 8 } },
            { L"CMul(cz, c34)", 4, 1, { -5, 10, 25, 0 } },
            { L"CMul(cz, cz)", 4, 1, { -3, 4, -7, -24 } },
            { L"CDot(c1101)", 2, 1, { -1, 2 } },
            { L"CDot(cz, cb)", 2, 1, { 5, 5 } },
            { L"CDiv(c02)", 2, 1, { 0, -0.5 } },
            { L"CDiv(c10, c00)", 2, 1, { 0, 0 } },
            { L"CDiv(cz0)", 4, 1, { 0.2, -0.4, 0, 0 } },
            { L"CDiv(cz, c34)", 4, 1, { 0.44, 0.08, -0.28, -0.96 } },
            { L"CDiv(cz, cz0)", 4, 1, { 1, 0, 0, 0 } }, // a zero divisor gives 0
            { L"CTrn(C)", 4, 2, { 1, 3, 2, 4, 5, 7, 6, 8 } },
            { L"CMulV(c12c34, cb)", 4, 2, { 1, 2, 3, 4, -2, 1, -4, 3 } },
            { L"CMulV(C, c12c34)", 4, 1, { -15, 25, -23, 65 } },
            { L"CMulV(c12c34, C)", 4, 1, { -18, 46, -20, 56 } },
            { L"CMulV(C, C)", 4, 2, { -26, 40, -42, 104, -30, 50, -46, 130 } },
        });
}

TEST_F(ComplexBuiltins, Failures)
{
    // The cases cover operands without whole row pairs, such as "odd" and the single number 5, a
    // part selector other than 0 or 1, and shapes that do not fit. CMul(2, 3) fails because a real
    // factor is accepted only beside a complex one. CMulV(C43, C43) would multiply a 2 x 3 matrix
    // by another 2 x 3, where the inner sizes 3 and 2 differ.
    ExpectFailureCases(names,
        {
            { L"CR2P(odd)" },
            { L"CR2Len(5)" },
            { L"Conj(odd)" },
            { L"CGet(C43, 2)" },
            { L"CGet(C43, c12)" },
            { L"CSet(c12, odd)" },
            { L"CMul(2, 3)" },
            { L"CMul(cz, C43)" },
            { L"CMul(odd, cz)" },
            { L"CMulV(c12, cz)" }, // a single complex number
            { L"CMulV(C43, C43)" },
            { L"CTrn(R23)" }, // one complex row
            { L"CTrn(cz)" },
            { L"CDot(C)" },
            { L"CDot(cz, c12)" },
            { L"CDiv(cz, C)" },
            { L"CDiv(odd)" },
        });
}

} // namespace
} // namespace qor
