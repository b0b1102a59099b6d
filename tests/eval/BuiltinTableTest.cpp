// The built-in table and the calling protocol: the 188 rows with their argument counts,
// lookup without regard to case, argument gathering and its limits, handler failures,
// functions that are not available, and the write-back of marked arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/codes/ErrorCodes.h"
#include "base/text/TextUtils.h"
#include "eval/core/BuiltinTable.h"
#include "eval/core/ExEval.h"
#include "eval/math/ElementaryBuiltins.h"
#include "tests/support/EvalFixture.h"

namespace qor {
namespace {

using test::Elements;
using test::Evaluate;
using test::FakeResolver;
using test::Mat;
using test::Vec;

// Pins the built-in table to a written-out copy and then drives calls through the evaluator, first
// with the standard table and then with a small one whose handlers change, mark or refuse their
// arguments. The argument count is checked before the handler runs, and marked arguments go back
// to their tables after it succeeds. Expected error numbers are literal, so renumbering a code
// shows up here. Each row below is compared field by field with the table row at the same index,
// so its place in the list matters as much as its contents.
struct ExpectedRow {
    const wchar_t* name;
    int minArgs;
    int maxArgs;
};

// The order test compares this value directly with the row's maxArgs, so it has to equal what the
// table stores for an open-ended count. It is not the real limit: a call still stops at 64
// arguments.
constexpr int any = -1;

// The script language's functions in their fixed order.
const ExpectedRow kExpected[] = {
    { L"Cols", 1, 1 },
    { L"NCol", 1, 1 },
    { L"Rows", 1, 1 },
    { L"NRow", 1, 1 },
    { L"Min", 1, any },
    { L"AbsMin", 1, any },
    { L"IMin", 1, 1 },
    { L"Max", 1, any },
    { L"AbsMax", 1, any },
    { L"IMax", 1, 1 },
    { L"Sum", 1, 4 },
    { L"WSum", 5, 8 },
    { L"Avr", 1, any },
    { L"Avg", 1, any },
    { L"Var", 1, 2 },
    { L"StdDev", 1, 1 },
    { L"Dev", 1, 1 },
    { L"Corr", 1, 2 },
    { L"Hz2Bark", 1, 1 },
    { L"Bark2Hz", 1, 1 },
    { L"Hz2Mel", 1, 1 },
    { L"Mel2Hz", 1, 1 },
    { L"Hz2ERB", 1, 1 },
    { L"ERB2Hz", 1, 1 },
    { L"Hz2Cent", 1, 3 },
    { L"Cent2Hz", 1, 3 },
    { L"Cent", 1, 3 },
    { L"Lin2Log", 1, 3 },
    { L"Log2Lin", 1, 3 },
    { L"dB", 1, 3 },
    { L"Sin", 1, 1 },
    { L"ASin", 1, 1 },
    { L"Cos", 1, 1 },
    { L"ACos", 1, 1 },
    { L"Tan", 1, 1 },
    { L"ATan", 1, 2 },
    { L"Exp", 1, 2 },
    { L"Log", 1, 2 },
    { L"Ln", 1, 1 },
    { L"Ld", 1, 1 },
    { L"Sqrt", 1, 1 },
    { L"CorrFun", 1, 4 },
    { L"Fill", 1, 3 },
    { L"VSubC", 3, 5 },
    { L"VSubN", 1, 3 },
    { L"Abs", 1, 1 },
    { L"Det", 1, 1 },
    { L"QDet", 1, 1 },
    { L"Absv", 1, 1 },
    { L"Pi", 0, 0 },
    { L"E", 0, 0 },
    { L"True", 0, 0 },
    { L"False", 0, 0 },
    { L"Trn", 1, 1 },
    { L"Mul", 2, 2 },
    { L"Inv", 1, 1 },
    { L"Rand", 0, 3 },
    { L"GRand", 0, 5 },
    { L"Sample", 2, 2 },
    { L"Shuffle", 1, any },
    { L"Int", 1, 2 },
    { L"Floor", 1, 1 },
    { L"Round", 1, 1 },
    { L"Sign", 1, 1 },
    { L"SinX", 1, 1 },
    { L"SinC", 1, 1 },
    { L"VVGet", 1, 4 },
    { L"VVSet", 2, 5 },
    { L"VV", 2, any },
    { L"VVCat", 2, any },
    { L"VMCol", 2, any },
    { L"VMRow", 2, any },
    { L"Interp", 2, any },
    { L"Map2Map", 1, any },
    { L"CR2P", 1, 1 },
    { L"CP2R", 1, 1 },
    { L"CR2Len", 1, 1 },
    { L"CR2Phi", 1, 1 },
    { L"CGet", 2, 2 },
    { L"CSet", 2, 2 },
    { L"CDot", 1, 2 },
    { L"Conj", 1, 1 },
    { L"CTrn", 1, 1 },
    { L"CMul", 2, 2 },
    { L"CMulV", 2, 2 },
    { L"CDiv", 1, 2 },
    { L"Window", 2, 4 },
    { L"WHanning", 1, 3 },
    { L"WHamming", 1, 3 },
    { L"WBartlett", 1, 3 },
    { L"WTapRect", 1, 3 },
    { L"WNutTall", 1, 3 },
    { L"WFlatTop", 1, 3 },
    { L"WBlackman", 1, 3 },
    { L"WKaiser", 1, 3 },
    { L"WGauss", 1, 3 },
    { L"WConvert", 1, 3 },
    { L"NPow2", 1, 1 },
    { L"FFT", 1, any },
    { L"IFFT", 1, any },
    { L"DFT", 1, 2 },
    { L"Cepstrum", 1, 3 },
    { L"LPC", 1, any },
    { L"DCT", 1, 3 },
    { L"Hist", 2, 4 },
    { L"HistLin", 4, 4 },
    { L"HistMap", 1, any },
    { L"Select", 4, 4 },
    { L"Sort", 2, 3 },
    { L"Median", 1, 2 },
    { L"XCut", 3, 4 },
    { L"IPeak", 1, any },
    { L"KPeak", 2, any },
    { L"QInterp", 3, 4 },
    { L"ZCross", 1, 4 },
    { L"Dist", 1, 2 },
    { L"Init", 1, 3 },
    { L"FIR1", 3, any },
    { L"IIR1", 2, any },
    { L"Resample", 2, any },
    { L"HTH", 1, 2 },
    { L"ASeg1", 4, any },
    { L"RPoly", 2, 2 },
    { L"RPolyReg", 2, 3 },
    { L"RLEQS", 2, any },
    { L"CLEQS", 2, any },
    { L"Smooth", 1, any },
    { L"YDiff", 1, any },
    { L"YInt", 1, any },
    { L"Ticks2F1", 3, 5 },
    { L"ASp2OSp", 3, 6 },
    { L"Sig2OSp", 3, 6 },
    { L"OTrack1", 4, 6 },
    { L"ModClust", 1, any },
    { L"HAClust", 1, any },
    { L"EM", 10, 10 },
    { L"Density", 7, 9 },
    { L"SVD", 1, any },
    { L"FORMANTS", 0, any },
    { L"F0AC", 2, any },
    { L"FOTDP", 3, any },
    { L"PGINIT", 1, any },
    { L"PGGET", 1, any },
    { L"PGITEST", 2, any },
    { L"PGILINE", 2, any },
    { L"PGXGRID", 2, any },
    { L"PGSplit", 2, any },
    { L"PGTRANS", 2, any },
    { L"PGHULL", 2, any },
    { L"HCOMB", 1, any },
    { L"OPTMM", 1, any },
    { L"CVPhase", 12, 12 },
    { L"limit", 3, 3 },
    { L"limitlow", 2, 2 },
    { L"limithigh", 2, 2 },
    { L"MAPMIND", 3, any },
    { L"SIGSTAT", 1, any },
    { L"susySet", 1, any },
    { L"susyReset", 0, 0 },
    { L"susyFS", 0, 1 },
    { L"susyF0", 0, 1 },
    { L"susyA0", 0, 1 },
    { L"susyT", 0, 1 },
    { L"susyL", 0, 1 },
    { L"susyRNG", 0, 2 },
    { L"susyEnv", 1, any },
    { L"susyNoise", 1, any },
    { L"susySTone", 1, any },
    { L"susyCTone", 1, any },
    { L"susyETone", 1, any },
    { L"susyRTone", 1, any },
    { L"susyMix", 1, any },
    { L"susyFilter", 1, any },
    { L"susyEcho", 1, any },
    { L"sigICode", 1, any },
    { L"sigIStat", 1, any },
    { L"f0sp", 1, any },
    { L"spenv", 1, any },
    { L"pztf", 1, any },
    { L"rpolyroots", 1, any },
    { L"zplane", 2, any },
    { L"Miau", 1, any },
    { L"AMUD2", 2, any },
    { L"AMUD3", 2, any },
    { L"Entropy", 1, any },
    { L"SpecADesc", 2, any },
    { L"WaveADesc", 2, any },
    { L"PsaMeasure", 1, any },
};

TEST(BuiltinTable, HoldsThe188FunctionsInOrderWithTheirArgumentCounts)
{
    // Guards the expected list itself: a line lost or added there stops the build instead of
    // shifting the comparison.
    static_assert(std::size(kExpected) == 188);
    const auto rows = GetBuiltinRows();
    // The loop indexes kExpected by the table's size, so a difference in length has to end the
    // test before it.
    ASSERT_EQ(rows.size(), std::size(kExpected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        // Compares case as well. Lookup ignores case, so a changed spelling such as "Limit" for
        // "limit" would still be found by name.
        EXPECT_STREQ(rows[i].name, kExpected[i].name);
        EXPECT_EQ(rows[i].minArgs, kExpected[i].minArgs);
        EXPECT_EQ(rows[i].maxArgs, kExpected[i].maxArgs);
    }
}

TEST(BuiltinTable, FindsEveryNameWithoutRegardToCase)
{
    const CBuiltinTable& table = CBuiltinTable::Standard();
    EXPECT_EQ(table.GetCount(), 188);
    for (const ExpectedRow& expected : kExpected) {
        SCOPED_TRACE(expected.name);
        const SBuiltinRow* row = table.Find(expected.name);
        // Ends the test on a missing name, because the next line reads through the pointer.
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->name, expected.name);
        // Compares addresses, not contents: the upper-case spelling has to lead to the very same
        // row.
        EXPECT_EQ(table.Find(UpperText(expected.name)), row);
    }
    // Only a whole name matches: "Sin2" continues a valid name, "Si" is the beginning of one, and
    // the empty text finds nothing.
    EXPECT_EQ(table.Find(L"Sin2"), nullptr);
    EXPECT_EQ(table.Find(L"Si"), nullptr);
    EXPECT_EQ(table.Find(L""), nullptr);
}

// The reference lists each function with the line of description its row holds; a row added
// without one fails here.
TEST(BuiltinTable, EveryRowHasItsDescription)
{
    for (const SBuiltinRow& row : GetBuiltinRows()) {
        SCOPED_TRACE(std::wstring(row.name));
        // Has to end the test on null, since a std::wstring cannot be built from a null pointer.
        ASSERT_NE(row.description, nullptr);
        EXPECT_GT(std::wstring(row.description).size(), 5u);
    }
    // Names outside the table have no row, hence no description.
    for (const wchar_t* name : { L"", L"NoSuchFunction", L"Sqr", L"Sqrtx" })
        EXPECT_EQ(CBuiltinTable::Standard().Find(name), nullptr) << std::wstring(name);
}

TEST(BuiltinTable, RowsThatShareAHandler)
{
    const CBuiltinTable& table = CBuiltinTable::Standard();
    // Reads through the result of Find without a check, so a name listed in the pairs below must
    // exist in the table.
    auto handler = [&table](const wchar_t* name) { return table.Find(name)->handler; };
    const std::pair<const wchar_t*, const wchar_t*> shared[] = {
        { L"Cols", L"NCol" },
        { L"Rows", L"NRow" },
        { L"Cent2Hz", L"Cent" },
        { L"Log2Lin", L"dB" },
        { L"Abs", L"Det" },
        { L"SinX", L"SinC" },
        { L"Avr", L"Avg" },
        { L"StdDev", L"Dev" },
        { L"Median", L"XCut" },
    };
    for (const auto& [a, b] : shared) {
        SCOPED_TRACE(a);
        // Without this, two rows that both lack a handler would compare equal and pass.
        ASSERT_NE(handler(a), nullptr);
        EXPECT_EQ(handler(a), handler(b));
        // The rule is stored in each row beside the handler, so sharing a handler does not make
        // the rules agree. Both names of a pair have to carry the same one.
        EXPECT_EQ(table.Find(a)->rule.unary, table.Find(b)->rule.unary);
        EXPECT_EQ(table.Find(a)->rule.ternary, table.Find(b)->rule.ternary);
        EXPECT_EQ(table.Find(a)->rule.method, table.Find(b)->rule.method);
    }
}

// Every row of the language has its handler now; a row without one (a family missing from a
// build) still fails clearly.
TEST(BuiltinCall, AFunctionThatIsNotAvailableFailsClearly)
{
    // A plain expectation, so that one run names every row without a handler.
    for (const SBuiltinRow& row : GetBuiltinRows())
        EXPECT_NE(row.handler, nullptr) << std::wstring(row.name);
    // A row with a null handler and an empty rule that accepts one or two arguments, which leaves
    // room to call it with too few, a valid number and too many.
    static const SBuiltinRow rows[] = { { L"Absent", 1, 2, nullptr, {} } };
    const CBuiltinTable table(rows);
    // Two arguments pass the count check, so the call gets as far as the missing handler and fails
    // with 157.
    auto out = Evaluate(L"Absent(1,1)", nullptr, table);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error, 157);
    EXPECT_STREQ(GetErrorMessageText(out.error), L"not (yet) supported");
    EXPECT_EQ(out.detail, L"the built-in function \"Absent\" is not (yet) supported");

    // The arguments are still checked first.
    EXPECT_EQ(Evaluate(L"Absent", nullptr, table).error, 2);
    // Three arguments exceed the maximum of 2 and give 3, while the bare name above counts as no
    // arguments and gives 2. Neither reaches the 157 of the missing handler.
    EXPECT_EQ(Evaluate(L"Absent(1,2,3)", nullptr, table).error, 3);
}

TEST(BuiltinCall, AnyMeansUpTo64Arguments)
{
    // One argument here and 63 from the loop make 64, so the ",1" added in the last check is the
    // 65th.
    std::wstring call = L"Min(1";
    for (int i = 1; i < 64; ++i)
        call += L",1";
    // One 9 here and 62 from the loop make 63, which leaves the 64th place for the 1 that has to
    // win.
    std::wstring last = L"Min(9";
    for (int i = 1; i < 63; ++i)
        last += L",9";
    auto out = Evaluate(last + L",1)"); // the 64th argument is the smallest
    EXPECT_EQ(out.error, 0);
    // The result is 1 only if the last argument was really gathered; if it were dropped, the
    // minimum would be 9.
    EXPECT_DOUBLE_EQ(out.value.GetValue(0, 0), 1);
    EXPECT_EQ(Evaluate(call + L",1)").error, 3);
}

TEST(BuiltinCall, ArgumentsAreWholeExpressions)
{
    // The arguments evaluate to 5, 1 and 3, and 5 limited to the range from 1 to 3 gives 3. The
    // commas inside the call separate arguments only after a whole conditional or comparison has
    // been read.
    EXPECT_DOUBLE_EQ(Evaluate(L"limit(1 ? 5 : 0, 2 > 1, 2+1)").value.GetValue(0, 0), 3);
    EXPECT_DOUBLE_EQ(Evaluate(L"Sin( 0 )").value.GetValue(0, 0), 0);
}

// Rows of a table made for these tests: handlers that change and mark their arguments.
bool AddOneAndMarkFirst(const SBuiltinCall& call)
{
    // Adds 1 to each element of the writable argument. The mark set next asks for the changed
    // value to be stored back, and the result is copied from the argument after the change, so
    // Bump of [1, 2] both returns and stores [2, 3].
    call.ChangeArg(0).Add(test::Vec({ 1 }));
    call.ChangeArg(0).SetMark(true);
    return call.result.Copy(call.Arg(0));
}

bool MarkSecond(const SBuiltinCall& call)
{
    // Marks only the second argument, so a first argument that is no table must not cause an
    // error.
    call.ChangeArg(1).SetMark(true);
    // A result is needed even though no test reads it, because success without one counts as a
    // failure.
    return call.result.SetFilled(0, 1, 1);
}

bool MarkAll(const SBuiltinCall& call)
{
    // Changes and marks every argument, so the position of the first one that cannot be written
    // back decides the error code.
    for (int i = 0; i < call.count; ++i) {
        call.ChangeArg(i).Negate();
        call.ChangeArg(i).SetMark(true);
    }
    return call.result.SetFilled(call.count, 1, 1);
}

bool Refuse(const SBuiltinCall&)
{
    // Reports failure without setting any code; the evaluator turns this into 33.
    return false;
}

bool SucceedWithoutResult(const SBuiltinCall&)
{
    // Claims success but leaves the result unset, which the evaluator also has to report as 33.
    return true;
}

// Refuse accepts zero or one argument, so both forms of call reach its handler, while a second
// argument is stopped by the count check. MarkAll is open-ended to allow the nine-argument call.
const SBuiltinRow kTestRows[] = {
    { L"Bump", 1, 1, AddOneAndMarkFirst, {} },
    { L"Root", 1, 1, SquareRoot, {} },
    { L"Mark2", 2, 2, MarkSecond, {} },
    { L"MarkAll", 1, kAnyArgs, MarkAll, {} },
    { L"Refuse", 0, 1, Refuse, {} },
    { L"Hollow", 0, 0, SucceedWithoutResult, {} },
};

// Provides two tables, T and U, and a number item n, and evaluates with the small table of
// handlers above. The "replaced" counters tell a real write-back from a result that merely looks
// right.
class WriteBack : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The pointer is kept so that a test can inspect the table after evaluation.
        table = &names.AddTable(L"T", Vec({ 1, 2 }));
        other = &names.AddTable(L"U", Vec({ 5 }));
        names.numbers[L"n"] = Vec({ 3 });
    }

    // Uses the same names for each call, so changes to tables and their counters add up within one
    // test.
    test::Outcome Run(const std::wstring& text) { return Evaluate(text, &names, builtins); }

    FakeResolver names;
    FakeResolver::Table* table = nullptr;
    FakeResolver::Table* other = nullptr;
    CBuiltinTable builtins { kTestRows };
};

TEST_F(WriteBack, AMarkedTableArgumentReplacesTheTable)
{
    auto out = Run(L"Bump(T)");
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(Elements(out.value), (std::vector<double> { 2, 3 }));
    EXPECT_EQ(table->replaced, 1);
    EXPECT_EQ(Elements(table->value), (std::vector<double> { 2, 3 }));

    // Round brackets keep the operand a table.
    ASSERT_TRUE(Run(L"Bump((T)) + 0").ok);
    // The second call starts from the [2, 3] stored by the first, hence [3, 4].
    EXPECT_EQ(Elements(table->value), (std::vector<double> { 3, 4 }));
}

TEST_F(WriteBack, ChainedElementsAndWriteBackInOneExpression)
{
    // Root(T) reads T as it was; Bump(T) then replaces it. Neither result takes the other's
    // storage: [sqrt 1 + 2, sqrt 2 + 3].
    auto out = Run(L"Root(T) + Bump(T)");
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(Elements(out.value), (std::vector<double> { 3, std::sqrt(2.0) + 3 }));
    EXPECT_EQ(table->replaced, 1);
    EXPECT_EQ(Elements(table->value), (std::vector<double> { 2, 3 }));

    // A table argument that joins a chain is no l-value, and the table stays as it is.
    EXPECT_EQ(Run(L"Bump(Root(T))").error, 36);
    // The product is a computed value even though both of its operands are the table T.
    EXPECT_EQ(Run(L"Bump(T ?* T)").error, 36);
    // Still 1 from the successful Bump above, so neither failed call stored anything.
    EXPECT_EQ(table->replaced, 1);
    EXPECT_EQ(Elements(table->value), (std::vector<double> { 2, 3 }));
}

TEST_F(WriteBack, AHandlerChangesACopyOfANumberItem)
{
    names.numbers[L"v"] = Vec({ 4, 9 });
    // Bump adds 1 before the missing l-value is noticed, so v keeps [4, 9] only if the handler
    // worked on a copy.
    EXPECT_EQ(Run(L"Bump(v)").error, 36);
    // The unmarked 1 in first place is accepted; the marked second argument gives 37.
    EXPECT_EQ(Run(L"Mark2(1, v)").error, 37);
    EXPECT_EQ(Run(L"MarkAll(v)").error, 36);
    EXPECT_EQ(Elements(names.numbers[L"v"]), (std::vector<double> { 4, 9 }));
    EXPECT_EQ(Elements(names.numbers[L"n"]), (std::vector<double> { 3 }));
    EXPECT_EQ(Elements(Run(L"Root(v)").value), (std::vector<double> { 2, 3 }));
}

TEST_F(WriteBack, AMarkedArgumentThatIsNoTableIsNoLValue)
{
    EXPECT_EQ(Run(L"Bump(T+0)").error, 36);
    EXPECT_EQ(Run(L"Bump(-T)").error, 36);
    EXPECT_EQ(Run(L"Bump(n)").error, 36);
    // A conditional yields a value, not a table, even when both of its branches name T.
    EXPECT_EQ(Run(L"Bump(1 ? T : T)").error, 36);
    EXPECT_EQ(Run(L"Bump(|T|)").error, 36);
    // T is a table but is not marked here. The marked argument is the 1, so the code is the one
    // for the second position.
    EXPECT_EQ(Run(L"Mark2(T, 1)").error, 37);
    EXPECT_STREQ(GetErrorMessageText(37), L"second argument must be an l-value");
    // Covers all the calls above: none of them may have stored into T.
    EXPECT_EQ(table->replaced, 0);
}

TEST_F(WriteBack, ArgumentsBeforeAFailingOneAreWrittenBack)
{
    // Eight tables and then a number: the ninth argument has the general code.
    auto out = Run(L"MarkAll(T,U,T,U,T,U,T,U,1)");
    EXPECT_EQ(out.error, 44);
    // T stands in places 1, 3, 5 and 7 and U in 2, 4, 6 and 8, so each is replaced four times
    // before the ninth argument fails.
    EXPECT_EQ(table->replaced, 4);
    EXPECT_EQ(other->replaced, 4);
    // For these positions the code is 35 plus the argument's place: the eighth gives 43 and the
    // third, below, gives 38.
    EXPECT_EQ(Run(L"MarkAll(T,U,T,U,T,U,T,1)").error, 43);
    EXPECT_EQ(Run(L"MarkAll(T,U,1)").error, 38);
}

TEST_F(WriteBack, AFailedReplacementReportsItsCode)
{
    // Makes the resolver's replacement fail with code 1, which has to come through unchanged, not
    // as a handler failure or a missing l-value.
    names.replaceFailure = 1;
    EXPECT_EQ(Run(L"Bump(T)").error, 1);
}

TEST_F(WriteBack, HandlerFailuresAreEvalFunctionFailed)
{
    EXPECT_EQ(Run(L"Refuse").error, 33);
    EXPECT_EQ(Run(L"Refuse(1)").error, 33);
    EXPECT_EQ(Run(L"Hollow").error, 33);
    // The count is checked first, so this gives 3 and not the handler's 33.
    EXPECT_EQ(Run(L"Refuse(1,2)").error, 3);
}

} // namespace
} // namespace qor
