// The element-wise MATH atoms as a table of inputs and outputs, their signature matching and
// its texts, and the registry that makes them. Expected values are worked out by hand from
// the definitions of the operations.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "AtomHarness.h"
#include "runtime/spu/AtomRegistry.h"
#include "runtime/spu/SPAtom.h"
#include "runtime/spu/SPUnit.h"
#include "zelatom/AtomPrototypes.h"

namespace qor::test {
namespace {

// Equal as numbers, NaN equal to NaN.
bool Same(double a, double b)
{
    // There is no tolerance, so expected values must be the exact doubles that the atom computes.
    // 0 and -0 count as equal.
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// One row of the table: the atom's type, its inputs in port order from input 1, and the result
// after one step.
struct SCase {
    const wchar_t* type;
    // For MASKABC these are A, B, C and the condition. Where the condition holds between A and B,
    // the element comes from C, otherwise from A: { 1, 5, 3 } > 3 with C = 0 gives { 1, 0, 3 }. An
    // empty condition acts as "<".
    std::vector<Value> inputs;
    Value expected; // a number or a vector
};

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Some rows fix results that differ from the usual functions. ROUND adds 0.5 and cuts towards
// zero, so -2.5 gives -2 and -1.7 gives -1. Values beyond a 32-bit integer become -2147483648 in
// TRUNC and ROUND. Dividing by 0 gives 0, in MOD too, and MOD takes the sign of the dividend. The
// power of two numbers is guarded: a negative base with a fractional exponent gives 1, and 0 to a
// negative exponent gives 0. LOG gives -307 at base 10 for zero or negative input, and 0 for a
// base that is not positive.
const SCase kCases[] = {
    { L"ABS", { -3.5 }, 3.5 },
    { L"ABS", { Vector { -1, 2, -3 } }, Vector { 1, 2, 3 } },
    { L"TRUNC", { -1.7 }, -1.0 },
    { L"TRUNC", { Vector { 2.9, -2.9, 3e9 } }, Vector { 2, -2, -2147483648.0 } },
    { L"ROUND", { 2.5 }, 3.0 },
    { L"ROUND", { -2.5 }, -2.0 },
    { L"ROUND", { Vector { -0.4, -1.7, 1e10 } }, Vector { 0, -1, -2147483648.0 } },
    { L"ADD", { 2.0, 3.0 }, 5.0 },
    { L"ADD", { Vector { 1, 2, 3 }, 10.0 }, Vector { 11, 12, 13 } },
    { L"ADD", { Vector { 1, 2 }, Vector { 0.5, -2 } }, Vector { 1.5, 0 } },
    { L"SUB", { Vector { 1, 2 }, 0.5 }, Vector { 0.5, 1.5 } },
    { L"SUB", { Vector { 1, 2 }, Vector { 3, 5 } }, Vector { -2, -3 } },
    { L"MUL", { Vector { 1, -2 }, Vector { 3, 4 } }, Vector { 3, -8 } },
    { L"MUL", { 1.5, 4.0 }, 6.0 },
    { L"DIV", { 7.0, 0.0 }, 0.0 },
    { L"DIV", { Vector { 1, 2 }, 0.0 }, Vector { 0, 0 } },
    { L"DIV", { Vector { 1, 2 }, Vector { 2, 0 } }, Vector { 0.5, 0 } },
    { L"MOD", { -7.0, 3.0 }, -1.0 },
    { L"MOD", { -7.0, 0.0 }, 0.0 },
    { L"MOD", { Vector { 7.5, -7.5 }, 2.0 }, Vector { 1.5, -1.5 } },
    { L"POW", { -8.0, 0.5 }, 1.0 },
    { L"POW", { 0.0, -2.0 }, 0.0 },
    { L"POW", { 2.0, 10.0 }, 1024.0 },
    { L"POW", { -8.0, 1.0 / 3.0 }, 1.0 },
    // Vectors take the plain power: no guards.
    { L"POW", { Vector { -8, 0, 3 }, 0.5 }, Vector { kNaN, 0, std::sqrt(3.0) } },
    { L"POW", { Vector { 0, 2 }, Vector { -1, 3 } }, Vector { kInf, 8 } },
    { L"LOG", { 8.0, 2.0 }, 3.0 },
    { L"LOG", { 0.0, 10.0 }, -307.0 },
    { L"LOG", { 5.0, -2.0 }, 0.0 },
    { L"LOG", { -1.0, 0.0 }, 0.0 },
    { L"LOG", { Vector { 100, 1e-40, 0, -5 }, 10.0 }, Vector { 2, -40, -307, -307 } },
    { L"MIX", { 1.0, 2.0, 3.0, 4.0 }, 14.0 },
    { L"MIX", { Vector { 1, 2 }, 2.0, Vector { 3, 4 }, 10.0 }, Vector { 32, 44 } },
    { L"SELECTAB", { 1.0, 2.0, SEmpty {} }, 1.0 },
    { L"SELECTAB", { 1.0, 2.0, std::wstring(L"b") }, 2.0 },
    { L"SELECTAB", { 4.0, 2.0, std::wstring(L"MIN") }, 2.0 },
    { L"SELECTAB", { 4.0, 2.0, 3.0 }, 4.0 },
    { L"SELECTAB", { Vector { 1, 5 }, 3.0, std::wstring(L"MAX") }, Vector { 3, 5 } },
    { L"SELECTAB", { Vector { 1, 5 }, 3.0, std::wstring(L"MINIMUM") }, Vector { 1, 3 } },
    { L"SELECTAB", { Vector { 1, 5 }, 3.0, 1.0 }, Vector { 3, 3 } },
    { L"SELECTAB", { Vector { 1, 5 }, 3.0, 7.0 }, Vector { 1, 5 } },
    { L"SELECTAB", { Vector { 1, 5 }, 3.0, std::wstring(L"nosuch") }, Vector { 1, 5 } },
    { L"SELECTAB", { Vector { 1, 5 }, Vector { 4, 2 }, std::wstring(L"MAX") }, Vector { 4, 5 } },
    { L"SELECTAB", { Vector { 1, 5 }, Vector { 4, 2 }, std::wstring(L"B") }, Vector { 4, 2 } },
    { L"MASKABC", { 1.0, 3.0, 9.0, SEmpty {} }, 9.0 },
    { L"MASKABC", { Vector { 1, 5, 3 }, 3.0, 0.0, std::wstring(L">") }, Vector { 1, 0, 3 } },
    { L"MASKABC", { Vector { 1, 5, 3 }, 3.0, 0.0, std::wstring(L"<=") }, Vector { 0, 5, 0 } },
    { L"MASKABC", { Vector { 1, 5, 3 }, 3.0, 0.0, 3.0 }, Vector { 1, 0, 0 } },
    { L"MASKABC", { Vector { 1, 5, 3 }, Vector { 2, 2, 9 }, 0.0, SEmpty {} }, Vector { 0, 5, 0 } },
    { L"MASKABC", { Vector { 1, 5, 3 }, 3.0, Vector { 7, 8, 9 }, std::wstring(L"<") }, Vector { 7, 5, 3 } },
    { L"MASKABC", { Vector { 1, 5, 3 }, Vector { 0, 9, 0 }, Vector { 7, 8, 9 }, 1.0 }, Vector { 7, 5, 9 } },
};

// Each row gets a fresh atom, so no state passes from one row to the next. An ASSERT that fails
// ends the whole table, while a wrong value is reported and the loop goes on.
TEST(MathElementwiseTest, TableOfInputsAndOutputs)
{
    for (const SCase& c : kCases) {
        CAtomHarness h(c.type, c.inputs);
        ASSERT_TRUE(h.Prepare()) << c.type << ": " << testing::PrintToString(h.Error());
        ASSERT_TRUE(h.Step()) << c.type;
        const CSPData& y = h.Y();
        // The type held by the expected value also decides the type that the output must have. A
        // row that expects neither a number nor a vector makes std::get throw.
        if (const double* number = std::get_if<double>(&c.expected)) {
            ASSERT_EQ(y.GetType(), SPDATA_NUMBER) << c.type;
            EXPECT_TRUE(Same(y.GetNumber(), *number))
                << c.type << " gave " << y.GetNumber() << ", expected " << *number;
        } else {
            const Vector& expected = std::get<Vector>(c.expected);
            ASSERT_EQ(y.GetType(), SPDATA_VECTOR) << c.type;
            ASSERT_EQ(y.GetLength(), static_cast<int>(expected.size())) << c.type;
            for (std::size_t i = 0; i < expected.size(); ++i)
                EXPECT_TRUE(Same(y.GetVector(0)[i], expected[i]))
                    << c.type << " element " << i << " gave " << y.GetVector(0)[i] << ", expected "
                    << expected[i];
        }
        // Special cases such as division by zero or an unknown selector are results, not errors,
        // so they must leave no error text.
        EXPECT_EQ(h.Error(), L"") << c.type;
    }
}

TEST(MathElementwiseTest, SingleOperationAtomsHoldTheirResultAfterPreparation)
{
    // No step is made here: the 5 was computed during preparation. MIX would give 14 for its
    // inputs but still holds 0 at this point.
    CAtomHarness add(L"ADD", { 2.0, 3.0 });
    ASSERT_TRUE(add.Prepare());
    EXPECT_EQ(add.Y().GetType(), SPDATA_NUMBER);
    EXPECT_EQ(add.Y().GetNumber(), 5.0);
    CAtomHarness mix(L"MIX", { 1.0, 2.0, 3.0, 4.0 });
    ASSERT_TRUE(mix.Prepare());
    EXPECT_EQ(mix.Y().GetNumber(), 0.0) << "MIX computes in its steps only";
    // The output already has its type and length, so whatever reads it can be prepared against
    // them before the first step.
    CAtomHarness abs(L"ABS", { Vector { -1, -2 } });
    ASSERT_TRUE(abs.Prepare());
    EXPECT_EQ(abs.Y().GetType(), SPDATA_VECTOR);
    EXPECT_EQ(abs.Y().GetLength(), 2);
}

TEST(MathElementwiseTest, InputsThatMatchNoRowFailWithTheirTexts)
{
    // The general text appears when the inputs fit no signature, as for a number followed by a
    // vector in ADD, which accepts the two in the other order only. The specific text appears when
    // the vector at input 1 has set the length and a later input does not follow it: 3 elements
    // against 4 in MIX.
    const struct {
        const wchar_t* type;
        std::vector<Value> inputs;
        const wchar_t* error;
    } cases[] = {
        { L"ADD", { 1.0, Vector { 1, 2, 3, 4 } },
            L"not all inputs could be prepared - check them - Lib_spatomMath(85)" },
        { L"ADD", { std::wstring(L"abc"), 1.0 },
            L"not all inputs could be prepared - check them - Lib_spatomMath(85)" },
        { L"ABS", { SEmpty {} }, L"not all inputs could be prepared - check them - Lib_spatomMath(85)" },
        { L"MIX", { Vector { 1, 2, 3, 4 }, 1.0, Vector { 1, 2, 3 }, 1.0 },
            L"input 3 is not a vector, or its length differs from 4" },
        { L"SELECTAB", { Vector { 1, 2 }, 1.0, Vector { 1, 2, 3 } },
            L"input 3 is not a vector, or its length differs from 2" },
    };
    for (const auto& c : cases) {
        CAtomHarness h(c.type, c.inputs);
        EXPECT_FALSE(h.Prepare()) << c.type;
        EXPECT_EQ(h.Error(), c.error) << c.type;
        // A refused atom is left invalid, so it can't be started by mistake as if it were ready.
        EXPECT_EQ(h.atom->GetState(), ATOM_INVALID) << c.type;
        // Preparing again only says that the atom is unusable; the first text stays.
        EXPECT_FALSE(h.atom->Prepare());
        EXPECT_EQ(h.Error(), c.error) << c.type;
    }
}

TEST(MathElementwiseTest, AThirdPreparationChangesNothing)
{
    // The harness has already brought the atom to ready. Preparing again must report success and
    // keep both the state and the output's length.
    CAtomHarness h(L"SUB", { Vector { 4, 5 }, 1.0 });
    ASSERT_TRUE(h.Prepare());
    EXPECT_TRUE(h.atom->Prepare());
    EXPECT_EQ(h.atom->GetState(), ATOM_READY);
    EXPECT_EQ(h.Y().GetLength(), 2);
}

TEST(MathElementwiseTest, TheStepProtocol)
{
    // Walks one atom through its states in order: ready after preparation, running after Start and
    // still running after a step, then ready again after Stop.
    CAtomHarness h(L"ADD", { 1.0, 2.0 });
    ASSERT_TRUE(h.Prepare());
    EXPECT_FALSE(h.atom->Evaluate()) << "no step before Start";
    ASSERT_TRUE(h.atom->Start());
    bool ok = false;
    // The return value and ok say different things. The return value tells whether this call
    // fetched the data, and ok whether the step can go on. The second call therefore returns false
    // but leaves ok true.
    ASSERT_TRUE(h.atom->FetchData(ok, nullptr, nullptr, true));
    EXPECT_TRUE(ok);
    // Fetched already in this step: Evaluate does nothing and goes on.
    EXPECT_FALSE(h.atom->FetchData(ok, nullptr, nullptr, true));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(h.atom->Evaluate());
    EXPECT_TRUE(h.atom->EndStep());
    EXPECT_EQ(h.atom->GetState(), ATOM_RUNNING);
    EXPECT_TRUE(h.atom->Stop());
    EXPECT_EQ(h.atom->GetState(), ATOM_READY);
    EXPECT_FALSE(h.atom->ReleaseData(true, true)) << "nothing fetched";
}

TEST(MathElementwiseTest, PortsByName)
{
    CAtomHarness h(L"MASKABC", { 1.0, 2.0, 3.0 });
    // Ports count from 1, so 0 means that no port has the name. The whole name must match: "CO"
    // does not find the condition port.
    EXPECT_EQ(h.atom->FindInput(L"cond"), 4);
    EXPECT_EQ(h.atom->FindInput(L"CO"), 0);
    EXPECT_EQ(h.atom->FindOutput(L"y"), 1);
    EXPECT_STREQ(h.atom->GetInputName(3), L"C");
    EXPECT_EQ(h.atom->GetOutputName(2), nullptr) << "between the output and the input counts";
    // MASKABC has four inputs, so asking for a fifth gives a null pointer.
    EXPECT_EQ(h.atom->GetInput(5), nullptr);
}

TEST(AtomRegistryTest, TypesAreFoundByTheirWholeNameWithoutRegardToCase)
{
    // Find returns the registered prototype itself, so different spellings must give the same
    // pointer and not just equal atoms.
    const CSPAtom* add = Registry().Find(L"ADD");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(Registry().Find(L"add"), add);
    EXPECT_EQ(Registry().Find(L"Add"), add);
    EXPECT_EQ(Registry().Find(L"AD"), nullptr);
    // One prototype per class of the families, each under its row's type name.
    std::size_t classes = 0;
    for (const auto family : AtomFamilies())
        classes += family.size();
    // The lower bound keeps the count below from passing on empty families, where 0 would equal 0.
    EXPECT_GE(classes, 26u);
    EXPECT_EQ(Registry().GetCount(), static_cast<int>(classes));
    for (const auto family : AtomFamilies())
        for (const SAtomClass& row : family)
            EXPECT_NE(Registry().Find(row.name), nullptr) << std::wstring(row.name);
    // Names from several families, in lower case, show that the registry is not limited to the
    // MATH atoms.
    EXPECT_EQ(Registry().Find(L"DELAY"), Registry().Find(L"delay"));
    EXPECT_NE(Registry().Find(L"irmorvik"), nullptr);
    EXPECT_NE(Registry().Find(L"spectrum"), nullptr);
    EXPECT_NE(Registry().Find(L"mulacrtalog"), nullptr);
    EXPECT_NE(Registry().Find(L"muxout"), nullptr);
    // Prototypes have no ports and state 0; reports of an atom without owner are dropped.
    EXPECT_EQ(add->GetState(), ATOM_INVALID);
    EXPECT_EQ(add->GetInputCount(), 0);
}

} // namespace
} // namespace qor::test
