/*
 * Checks the expression, message and environment commands, and the resolver through which EVAL
 * reads items. Most tests call a handler directly with a variant and a word list, then compare the
 * result text and the code; the threaded tests build an interpreter world and run the evaluator
 * themselves. Items live in the shell, so a test first adds what an expression names, evaluates
 * it, and then finds a result item by its name. In the threaded tests writers hold the lock of a
 * table or output while evaluations read it, and the expressions are chosen so that a partial read
 * changes their value.
 */
#include "interp/commands/CmdEval.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include "base/number/qorNumber.h"
#include "eval/core/ExEval.h"
#include "interp/commands/ShellEvalResolver.h"
#include "runtime/items/NumberItem.h"
#include "runtime/items/ShellTable.h"
#include "runtime/items/ShellValue.h"
#include "runtime/spu/SPOut.h"
#include "tests/support/ShellFixture.h"

namespace qor {
namespace {

using test::SCommandOutcome;
using test::SCommandShell;

// One handler call and what it must give. The variant counts only where a test passes it on; the
// format, message and environment tests call with a fixed 0.
struct SWordsCase {
    int variant;
    const wchar_t* words;
    const wchar_t* text;
    int code;
};

TEST(CmdIntTest, WordsToIntegersAndNumbers)
{
    SCommandShell f;
    // Text that cannot be evaluated gives 442 and an empty INT gives 2, but the check variants
    // answer 299 to both. INT cuts toward zero, so -3.5 becomes -3. NUM prints up to 20
    // significant digits, which is why 0.1 shows the tail of its binary value.
    const SWordsCase cases[] = {
        { kIntVariant, L"3+4", L"7", 0 },
        { kIntVariant, L"2 * 3", L"6", 0 }, // the words are joined into one expression
        { kIntVariant, L"3/2", L"1", 0 }, // "%d" truncates
        { kIntVariant, L"-7/2", L"-3", 0 },
        { kIntVariant, L"abc", L"", 442 },
        { kIntVariant, L"", L"", 2 },
        { kIntCheckVariant, L"10%3", L"1", 0 },
        { kIntCheckVariant, L"abc", L"", 299 },
        { kIntCheckVariant, L"", L"", 299 },
        { kNumVariant, L"1/3", L"0.33333333333333331483", 0 },
        { kNumVariant, L"0.1", L"0.10000000000000000555", 0 },
        { kNumVariant, L"2^10", L"1024", 0 },
        { kNumVariant, L"1 +", L"", 442 },
        { kNumCheckVariant, L"1.5*2", L"3", 0 },
        { kNumCheckVariant, L"x", L"", 299 },
        { kNumCheckVariant, L"", L"", 299 },
    };
    for (const SWordsCase& c : cases) {
        const SCommandOutcome out = f.Call(CmdInt, c.variant, c.words, false);
        EXPECT_EQ(out.result, c.text) << c.variant << " " << c.words;
        EXPECT_EQ(out.code, c.code) << c.variant << " " << c.words;
    }
}

// The statement loop's shortcut gives what the handler gives of the text's words, and takes
// only the texts it reads exactly.
TEST(CmdIntTest, QuickResultAgreesWithTheHandler)
{
    SCommandShell f;
    struct SQuickCase {
        const wchar_t* text;
        bool taken;
    };
    // The taken texts cover chains and precedence, such as 300000 + 17 * 2 = 300034. A refusal
    // does not mean that the text is invalid: parentheses, a fraction, a line break or a sign
    // parted from its digits are merely left to the handler.
    const SQuickCase cases[] = {
        { L"5", true },
        { L"50000 + 3", true },
        { L" -7 - -2 ", true },
        { L"12\t*\t3", true },
        { L"7/2", true },
        { L"-7 % 3", true },
        { L"2^10", true },
        { L"6 & 3", true },
        { L"999999999999999 + 1", true }, // 15 digits
        { L"2147483647 + 1", true }, // INT saturates
        { L"1 + 2 + 3", true },
        { L"300000 + 17 * 2", true },
        { L"2 ^ 3 ^ 2 - 7 % 4", true },
        { L"2 * (3 + 4)", false },
        { L"1234567890123456", false }, // 16 digits: the parser reads it
        { L"1.5", false },
        { L"2 ^", false },
        { L"- 5", false },
        { L"5 +3x", false },
        { L"5\n+ 3", false },
        { L"", false },
    };
    // The same text can print differently per variant, 7/2 being 3 for INT and 3.5 for NUM, so the
    // shortcut is compared with the handler under each of them.
    const int variants[] = { kIntVariant, kNumVariant, kIntCheckVariant, kNumCheckVariant };
    for (const SQuickCase& c : cases) {
        for (const int variant : variants) {
            // The old text makes a shortcut that returns true without writing its result fail the
            // comparison below.
            std::wstring quick = L"previous";
            EXPECT_EQ(CmdIntQuick(c.text, variant, quick), c.taken) << variant << " " << c.text;
            if (!c.taken)
                continue;
            const SCommandOutcome out = f.Call(CmdInt, variant, c.text, false);
            EXPECT_EQ(out.code, 0) << variant << " " << c.text;
            EXPECT_EQ(quick, out.result) << variant << " " << c.text;
        }
    }
}

TEST(CmdFormatTest, FormatsAndFaults)
{
    SCommandShell f;
    // The quotes keep a format with blanks together as one word. Arguments of number conversions
    // are evaluated, so 1+1 and 6/2 fill in 2 and 3, while %s takes its word as it stands. A
    // missing argument gives 121, an unknown conversion 120 and an argument that does not evaluate
    // 442.
    const SWordsCase cases[] = {
        { 0, L"'%d items' 5", L"5 items", 0 },
        { 0, L"%5.2f 3.14159", L" 3.14", 0 },
        { 0, L"%s-%s a b", L"a-b", 0 },
        { 0, L"%x 255", L"ff", 0 },
        { 0, L"'%d of %d' 1+1 6/2", L"2 of 3", 0 },
        { 0, L"%d", L"", 121 },
        { 0, L"%q 1", L"", 120 },
        { 0, L"%d abc", L"", 442 },
    };
    for (const SWordsCase& c : cases) {
        const SCommandOutcome out = f.Call(CmdFormat, 0, c.words, false);
        EXPECT_EQ(out.result, c.text) << c.words;
        EXPECT_EQ(out.code, c.code) << c.words;
    }
}

// The value of the number item that an EVAL result names.
qorNumber NumberItemValue(CShell& s, const std::wstring& name)
{
    // A name without a number item yields a default-built number instead of a null dereference, so
    // a failed lookup shows up in the checks made on the value.
    const qorNumber* number = ItemNumberOf(s.FindItemNode(name, ITEM_NUMBER));
    return number ? *number : qorNumber();
}

TEST(CmdEvalTest, ResultIsANewTemporaryNumberItem)
{
    SCommandShell f;
    const SCommandOutcome out = f.Call(CmdEval, kEvalVariant, L"1 + 2*3", false);
    ASSERT_EQ(out.code, 0);
    // EVAL answers with the name of an item, not with the value. Searching backwards from position
    // 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(out.result.rfind(L"N#", 0), 0u) << out.result;
    const qorNumber value = NumberItemValue(f.s, out.result);
    ASSERT_TRUE(value.IsValid());
    EXPECT_EQ(value.GetRows(), 1);
    EXPECT_EQ(value.GetCols(), 1);
    EXPECT_EQ(value.GetValue(0, 0), 7.0);
    const SIdNode* node = f.s.FindItemNode(out.result, ITEM_NUMBER);
    ASSERT_NE(node, nullptr);
    EXPECT_NE(node->value & ITEM_TEMPORARY, 0u);

    // The item goes with the macro level.
    f.s.ReleaseLevelItems(nullptr, false, nullptr, nullptr, false);
    // Looked up by name again, because the node pointer taken before the release may no longer be
    // used.
    EXPECT_EQ(f.s.FindItemNode(out.result, ITEM_ANY), nullptr);
}

TEST(CmdEvalTest, NamesResolveToNumberAndTableItems)
{
    SCommandShell f;
    qorNumber column(3, 1);
    column.At(0, 0) = 1;
    column.At(1, 0) = 2;
    column.At(2, 0) = 3;
    std::wstring a;
    // The call fills a with the name under which the item was stored; the expressions below are
    // built from that name.
    ASSERT_TRUE(f.s.AddNumberItem(a, qorNumber(column)));

    // A table of one NUMBER field with the entries 2, 4, 6.
    CShellTablePtr table(new CShellTable(&f.s, 1, CShellTable::KIND_EXTENDED, 0, 0));
    table->DefineField(false, nullptr, 0, TFIELD_NUMBER, L"V");
    int first = 0;
    table->AppendEntries(&first, 3);
    for (int e = 0; e < 3; ++e)
        table->SetNumber(e, 0, 2.0 * (e + 1));
    // The shell's item takes the table over, so the smart pointer has to let go of it. The cast
    // matches the way a table is read back from its node, first as CShellItem and then as
    // CShellTable.
    f.s.AddItem(L"T", static_cast<CShellItem*>(table.release()), MakeItemWord(ITEM_TABLE, 0));

    // ?* multiplies element by element: 1*2, 2*4 and 3*6 give a column of 2, 8 and 18. Plain * on
    // the same two columns adds these products up to a single 28.
    const SCommandOutcome product = f.Call(CmdEval, kEvalVariant, a + L" ?* T", false);
    ASSERT_EQ(product.code, 0);
    const qorNumber value = NumberItemValue(f.s, product.result);
    ASSERT_EQ(value.GetRows(), 3);
    ASSERT_EQ(value.GetCols(), 1);
    EXPECT_EQ(value.GetValue(0, 0), 2.0);
    EXPECT_EQ(value.GetValue(1, 0), 8.0);
    EXPECT_EQ(value.GetValue(2, 0), 18.0);

    // The dot product of the two vectors: 2 + 8 + 18.
    const SCommandOutcome dot = f.Call(CmdEval, kEvalVariant, a + L" * T", false);
    ASSERT_EQ(dot.code, 0);
    EXPECT_EQ(NumberItemValue(f.s, dot.result).GetValue(0, 0), 28.0);
}

TEST(CmdEvalTest, FailuresGiveTheEvaluatorsCodeOr299)
{
    SCommandShell f;
    // EVAL hands on the evaluator's own code, which differs by fault, for example 34 for the
    // unfinished sum and 22 for the division by zero. The check variant reduces an unfinished or
    // empty expression to 299.
    const SWordsCase cases[] = {
        { kEvalVariant, L"1 +", L"", 34 },
        { kEvalVariant, L"7/0", L"", 22 },
        { kEvalVariant, L"1 = 1", L"", 17 },
        { kEvalVariant, L"NoSuchFunction(1)", L"", 32 },
        { kEvalCheckVariant, L"1 +", L"", 299 },
        { kEvalCheckVariant, L"", L"", 299 },
    };
    for (const SWordsCase& c : cases) {
        const SCommandOutcome out = f.Call(CmdEval, c.variant, c.words, false);
        EXPECT_EQ(out.result, c.text) << c.words;
        EXPECT_EQ(out.code, c.code) << c.words;
    }
    // No number item was left behind by a failure.
    EXPECT_EQ(f.s.NextItemOfKind(nullptr, ITEM_NUMBER), nullptr);
}

TEST(ShellEvalResolverTest, ReplaceTableKeepsTheNameAndHoldsTheNewValues)
{
    SCommandShell f;
    CShellTablePtr table(new CShellTable(&f.s, 1, 0, 0, 0));
    SIdNode* node
        = f.s.AddItem(L"Hist", static_cast<CShellItem*>(table.release()), MakeItemWord(ITEM_TABLE, 0));
    ASSERT_NE(node, nullptr);
    CShellEvalResolver resolver(f.s);

    qorNumber counts(2, 1);
    counts.At(0, 0) = 5;
    counts.At(1, 0) = 9;
    // The table starts without entries and takes its row count from the number. The node must
    // survive the replacement, since the next check and the source returned by FindTable both
    // compare against this pointer.
    ASSERT_EQ(resolver.ReplaceTable(node, counts), 0);
    EXPECT_EQ(f.s.FindItemNode(L"Hist", ITEM_TABLE), node);

    qorNumber read;
    EvalSource source = nullptr;
    // The lookup ignores case, so hist finds Hist.
    ASSERT_TRUE(resolver.FindTable(L"hist", read, source));
    EXPECT_EQ(source, node);
    ASSERT_EQ(read.GetRows(), 2);
    EXPECT_EQ(read.GetValue(0, 0), 5.0);
    EXPECT_EQ(read.GetValue(1, 0), 9.0);

    EXPECT_FALSE(resolver.FindTable(L"nothing", read, source));
    const qorNumber* item = nullptr;
    // Hist exists, but as a table: a number item lookup must not accept an item of another kind
    // under the same name.
    EXPECT_FALSE(resolver.FindNumberItem(L"Hist", item));
    EXPECT_FALSE(resolver.ReadPort(L"Hist.out", read));
}

TEST(CmdInterpretTest, CompilesTheVariableIntoTheFrame)
{
    // The three scripts share one frame, and the valid one comes last because it leaves the flag
    // set and inline code pending, which the earlier checks expect to be absent.
    SCommandShell f;
    f.s.SetVariable(L"blank", L" \t \r\n ");
    // The word passed is the name of the variable that holds the script, not the script itself. A
    // script of white space alone succeeds without leaving anything to run.
    SCommandOutcome out = f.Call(CmdInterpret, 0, L"blank");
    EXPECT_EQ(out.result, L"");
    EXPECT_EQ(out.code, 0);
    EXPECT_FALSE(f.s.GetInterpretFlag());
    EXPECT_FALSE(f.Frame().IsInlinePending());

    f.s.SetVariable(L"bad", L"  := 1 ");
    // A script that does not compile still gives code 0; the message in the result is what tells
    // it from success, where the result is empty.
    out = f.Call(CmdInterpret, 0, L"bad");
    EXPECT_EQ(out.result, L"invalid assignment - target is empty");
    EXPECT_EQ(out.code, 0);
    EXPECT_FALSE(f.s.GetInterpretFlag());
    EXPECT_FALSE(f.Frame().IsInlinePending());

    f.s.SetVariable(L"good", L"\n x := INT 1+2 \n");
    out = f.Call(CmdInterpret, 0, L"good");
    EXPECT_EQ(out.result, L"");
    EXPECT_EQ(out.code, 0);
    EXPECT_TRUE(f.s.GetInterpretFlag());
    EXPECT_TRUE(f.Frame().IsInlinePending());
}

TEST(CmdInterpretTest, WithoutAFrameNothingIsCompiled)
{
    SCommandShell f;
    // Compiled code is put into the current frame, so removing the fixture's frame makes even a
    // valid script fail, here with 8.
    f.s.PopFrame();
    f.s.SetVariable(L"good", L"x := 1");
    const SCommandOutcome out = f.Call(CmdInterpret, 0, L"good");
    EXPECT_EQ(out.result, L"");
    EXPECT_EQ(out.code, 8);
    EXPECT_FALSE(f.s.GetInterpretFlag());
}

TEST(CmdEmsgTest, TextOfOneCode)
{
    SCommandShell f;
    // The word is evaluated before it is used as a code, so 1+1 asks for the text of 2. A fraction
    // or a word that is neither a number nor a table gives 115.
    const SWordsCase cases[] = {
        { 0, L"2", L"error 2: too few arguments", 0 },
        { 0, L"1+1", L"error 2: too few arguments", 0 },
        { 0, L"299", L"warning 299: string is not an expression", 0 },
        { 0, L"480", L"error 480: Unknown or invalid numerical error code.", 0 },
        { 0, L"abc", L"", 115 },
        { 0, L"2.5", L"", 115 },
    };
    for (const SWordsCase& c : cases) {
        const SCommandOutcome out = f.Call(CmdEmsg, 0, c.words, false);
        EXPECT_EQ(out.result, c.text) << c.words;
        EXPECT_EQ(out.code, c.code) << c.words;
    }
    const SCommandOutcome zero = f.Call(CmdEmsg, 0, L"0", false);
    EXPECT_EQ(zero.result,
        L"warning 0: The error code 0 does not indicate an error having occured. Usually, it even indicates "
        L"an "
        L"error not having occured.");
}

TEST(CmdEmsgTest, FillsATableWithEveryCode)
{
    SCommandShell f;
    auto* table = new CShellTable(&f.s, 1, 0, 0, 0); // plain: one STRING field
    f.s.AddItem(L"Msgs", static_cast<CShellItem*>(table), MakeItemWord(ITEM_TABLE, 0));
    {
        // The block ends the lock before EMSG is called, since the handler has to write to the
        // same table. The two entries and the text "old" show whether the fill replaces what was
        // there; appending would end with 483 entries.
        CShellTableLock hold(*table);
        int first = 0;
        table->AppendEntries(&first, 2);
        table->SetCell(0, 0, L"old");
    }
    const SCommandOutcome out = f.Call(CmdEmsg, 0, L"Msgs", false);
    EXPECT_EQ(out.code, 0);
    EXPECT_EQ(out.result, L"Msgs");
    CShellTableLock hold(*table);
    // One entry for each code from 0 to 480, so the entry index is the code itself.
    ASSERT_EQ(table->GetNumEntries(), 481);
    std::wstring text;
    table->GetText(2, 0, text);
    EXPECT_EQ(text, L"error 2: too few arguments");
    table->GetText(299, 0, text);
    EXPECT_EQ(text, L"warning 299: string is not an expression");
    table->GetText(480, 0, text);
    EXPECT_EQ(text, L"error 480: Unknown or invalid numerical error code.");
}

TEST(CmdEmsgTest, ATableWhoseFirstFieldRefusesTextFails)
{
    SCommandShell f;
    auto* table = new CShellTable(&f.s, 2, CShellTable::KIND_EXTENDED, 0, 0);
    table->DefineField(false, nullptr, 0, TFIELD_NUMBER, L"N");
    f.s.AddItem(L"Nums", static_cast<CShellItem*>(table), MakeItemWord(ITEM_TABLE, 0));
    // The name does find a table, so the failure is the field's 152 and not the 115 for an
    // unusable word.
    const SCommandOutcome out = f.Call(CmdEmsg, 0, L"Nums", false);
    EXPECT_EQ(out.code, 152);
    EXPECT_EQ(out.result, L"");
}

TEST(CmdEnvTest, ExactNameFirstThenWithoutCase)
{
    SCommandShell f;
    ASSERT_EQ(setenv("QOR_ENV_TEST_Mixed", "mixed value", 1), 0);
    // Two names that differ only in case exist together, so that only an exact match tried first
    // gives each its own value.
    ASSERT_EQ(setenv("QOR_ENV_TEST_TWIN", "upper", 1), 0);
    ASSERT_EQ(setenv("qor_env_test_twin", "lower", 1), 0);
    ASSERT_EQ(setenv("QOR_ENV_TEST_EMPTY", "", 1), 0);
    // The test process may have inherited this name, and the missing case relies on its absence.
    unsetenv("QOR_ENV_TEST_MISSING");
    // An empty variable and a missing one both give empty text; only the code, 0 or 240, tells
    // them apart. In the last row the name before the equals sign exists, but the whole word must
    // match.
    const SWordsCase cases[] = {
        { 0, L"QOR_ENV_TEST_Mixed", L"mixed value", 0 },
        { 0, L"qor_env_test_mixed", L"mixed value", 0 },
        { 0, L"QOR_ENV_TEST_MIXED", L"mixed value", 0 },
        { 0, L"QOR_ENV_TEST_TWIN", L"upper", 0 },
        { 0, L"qor_env_test_twin", L"lower", 0 },
        { 0, L"QOR_ENV_TEST_EMPTY", L"", 0 },
        { 0, L"QOR_ENV_TEST_MISSING", L"", 240 },
        { 0, L"QOR_ENV_TEST_Mixed=x", L"", 240 },
    };
    for (const SWordsCase& c : cases) {
        const SCommandOutcome out = f.Call(CmdEnv, 0, c.words, false);
        EXPECT_EQ(out.result, c.text) << c.words;
        EXPECT_EQ(out.code, c.code) << c.words;
    }
    // The environment belongs to the process and outlives the test, so the names are taken out
    // again for the tests that follow.
    unsetenv("QOR_ENV_TEST_Mixed");
    unsetenv("QOR_ENV_TEST_TWIN");
    unsetenv("qor_env_test_twin");
    unsetenv("QOR_ENV_TEST_EMPTY");
}

} // namespace
} // namespace qor

namespace qor {
namespace {

// Another thread rewrites a VALUE item with vectors whose elements are all equal while EVAL
// reads it twice: both mentions see the same whole value, never a torn or mixed one.
TEST(ShellEvalResolverTest, ValueItemWrittenByAnotherThreadIsReadWhole)
{
    test::SInterpreterWorld w;
    ASSERT_EQ(w.Command(L"NEW VALUE x").code, 0);
    SIdNode* node = w.shell->FindItemNode(L"x", ITEM_VALUE);
    ASSERT_NE(node, nullptr);
    CSPOut& output = static_cast<CShellValue*>(node->data)->GetOutput();
    constexpr int kLength = 4096;
    {
        // Gives the vector its full length before the writer starts, because the writer assigns
        // elements in place and never resizes.
        CSPData* data = output.Lock();
        ASSERT_NE(data, nullptr);
        data->SetVectorFilled(kLength, 0);
        output.Unlock(false);
    }
    std::atomic<bool> stop { false };
    std::thread writer([&] {
        for (int k = 1; !stop.load(); ++k) {
            if (CSPData* data = output.Lock()) {
                // Element by element, so that a reader without the lock would see a mix.
                for (int i = 0; i < kLength; ++i)
                    data->GetVector(0)[i] = k;
                output.Unlock(false);
            }
        }
    });
    int mixed = 0;
    for (int round = 0; round < 300; ++round) {
        CShellEvalResolver resolver(*w.shell);
        CExEval evaluator(&resolver);
        // Both brackets are 0 for equal elements: with all 4096 at 5, Max - Min is 0 and Sum is
        // 20480 = 5 * 4096. If one mention saw 5 and another 4, the difference would no longer be
        // 0. Several mentions are therefore needed; a single one could not show a mix of two
        // states.
        evaluator.SetExpression(L"(Max(x) - Min(x)) + (Sum(x) - Max(x) * Rows(x))");
        ASSERT_TRUE(evaluator.Evaluate());
        if (evaluator.GetResult()->GetValue(0, 0) != 0)
            ++mixed;
    }
    // The flag has to be set before the join, since the writer's loop has no other end.
    stop = true;
    writer.join();
    EXPECT_EQ(mixed, 0);
}

} // namespace
} // namespace qor

namespace qor {
namespace {

// Another thread rewrites every cell of a table under the table's lock while EVAL reads it
// in rounds: each round sees one whole state of the table, and a round after the last write
// sees that write, not numbers kept from before it.
TEST(ShellEvalResolverTest, TableWrittenByAnotherThreadIsReadWholeAndCurrent)
{
    test::SInterpreterWorld w;
    ASSERT_EQ(w.Command(L"NEW TABLE t 1 v /P").code, 0);
    SIdNode* node = w.shell->FindItemNode(L"t", ITEM_TABLE);
    ASSERT_NE(node, nullptr);
    auto& table = *static_cast<CShellTable*>(static_cast<CShellItem*>(node->data));
    constexpr int kLength = 2048;
    {
        CShellTableLock hold(table);
        ASSERT_TRUE(table.AppendEntries(nullptr, kLength));
    }
    std::atomic<bool> stop { false };
    std::atomic<int> last { 0 };
    std::thread writer([&] {
        for (int k = 1; !stop.load(); ++k) {
            // The lock spans the whole pass over the cells, so a reader that takes it finds the
            // same k in every cell.
            CShellTableLock hold(table);
            for (int i = 0; i < kLength; ++i)
                table.SetNumber(i, 0, k);
            // Set after the last cell, and the loop tests stop only between passes, so once the
            // writer is joined this is the value of every cell.
            last = k;
        }
    });
    auto evaluate = [&w](const wchar_t* expression) {
        // Resolver and evaluator are new for each call, so numbers kept from an earlier round
        // could only come from outside them.
        CShellEvalResolver resolver(*w.shell);
        CExEval evaluator(&resolver);
        evaluator.SetExpression(expression);
        EXPECT_TRUE(evaluator.Evaluate());
        return evaluator.GetResult() ? evaluator.GetResult()->GetValue(0, 0) : -1.0;
    };
    int mixed = 0;
    for (int round = 0; round < 300; ++round)
        if (evaluate(L"(Max(t) - Min(t)) + (Sum(t) - Max(t) * Rows(t))") != 0)
            ++mixed;
    stop = true;
    writer.join();
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(evaluate(L"Min(t)"), last.load());
    {
        CShellTableLock hold(table);
        // The writer's values start at 1, so a single cell of -1 must become the minimum. Changing
        // just one cell also shows that a small write is noticed after the whole table was read.
        table.SetNumber(7, 0, -1);
    }
    EXPECT_EQ(evaluate(L"Min(t)"), -1.0);
}

} // namespace
} // namespace qor

namespace qor {
namespace {

// Two VALUE items holding 4-element vectors of 1 and of 2, their outputs, and a third one.
struct SThreeValues {
    // The output pointers lead into items of this world, so they are good only as long as this
    // struct lives.
    test::SInterpreterWorld w;
    CSPOut* a = nullptr;
    CSPOut* b = nullptr;
    CSPOut* c = nullptr;

    SThreeValues()
    {
        const wchar_t* names[] = { L"a", L"b", L"c" };
        CSPOut** outputs[] = { &a, &b, &c };
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(w.Command(std::wstring(L"NEW VALUE ") + names[i]).code, 0);
            SIdNode* node = w.shell->FindItemNode(names[i], ITEM_VALUE);
            // Fatal assertions cannot be used in a constructor. A missing item therefore ends the
            // setup with the remaining pointers null, and the tests check these before they use
            // them.
            if (!node)
                return;
            *outputs[i] = &static_cast<CShellValue*>(node->data)->GetOutput();
            CSPData* data = (*outputs[i])->Lock();
            // a gets 1, b gets 2 and c gets 3, hence a + b is 3 and c * 2 is 6 in the tests below.
            data->SetVectorFilled(4, i + 1);
            (*outputs[i])->Unlock(false);
        }
    }
};

// The first element of the expression's value, or NaN when it fails.
double EvaluateFirst(CShell& shell, const wchar_t* expression)
{
    CShellEvalResolver resolver(shell);
    CExEval evaluator(&resolver);
    evaluator.SetExpression(expression);
    // NaN is unequal to every number, so a failed evaluation is counted as a wrong value by
    // callers that compare the result.
    if (!evaluator.Evaluate() || !evaluator.GetResult())
        return std::nan("");
    return evaluator.GetResult()->GetValue(0, 0);
}

// Two evaluations (as two shells' would) name the same outputs in opposite orders, many
// times over: each takes the outputs' locks in one order, so neither waits on the other for
// good. The wait for them is bounded, so that a deadlock fails the test instead of hanging.
TEST(ShellEvalResolverTest, OutputsNamedInOppositeOrdersDoNotDeadlock)
{
    SThreeValues v;
    ASSERT_TRUE(v.a && v.b);
    constexpr int kRounds = 2000;
    std::atomic<int> wrong { 0 };
    auto run = [&](const wchar_t* expression) {
        // The expression is copied because run returns while its thread is still working; the
        // other captures live in the test body. The async policy forces a thread of its own, as a
        // deferred call would not start until someone waited for it without a limit.
        return std::async(std::launch::async, [&, expression] {
            for (int round = 0; round < kRounds; ++round)
                if (EvaluateFirst(*v.w.shell, expression) != 3)
                    ++wrong;
        });
    };
    std::future<void> forward = run(L"a + b");
    std::future<void> backward = run(L"b + a");
    const auto limit = std::chrono::seconds(60);
    const bool done = forward.wait_for(limit) == std::future_status::ready
        && backward.wait_for(limit) == std::future_status::ready;
    // Returning early is no way out, because the destructor of a future from std::async waits for
    // its thread and would hang on the deadlock.
    if (!done) {
        ADD_FAILURE() << "the evaluations wait on each other";
        std::abort(); // the threads cannot be ended; a hang would hide the failure
    }
    EXPECT_EQ(wrong.load(), 0);
}

// An evaluation waiting for an output that a writer holds keeps no other evaluation waiting
// unless it names that output.
TEST(ShellEvalResolverTest, AnEvaluationWaitingOnAnOutputHoldsUpNoOtherOutputsReader)
{
    SThreeValues v;
    ASSERT_TRUE(v.a && v.b && v.c);
    // This thread keeps the lock of b until both waits below are over.
    ASSERT_NE(v.b->Lock(), nullptr); // a long write into b
    std::future<double> blocked
        = std::async(std::launch::async, [&] { return EvaluateFirst(*v.w.shell, L"a + b"); });
    // Give the first evaluation the time to reach its wait on b.
    EXPECT_EQ(blocked.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    std::future<double> other
        = std::async(std::launch::async, [&] { return EvaluateFirst(*v.w.shell, L"c * 2"); });
    // The outcome is kept and checked only after the unlock. Leaving the test with b still locked
    // would make the destructor of blocked wait for good.
    const bool otherDone = other.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    v.b->Unlock(false);
    EXPECT_TRUE(otherDone);
    EXPECT_EQ(other.get(), 6);
    EXPECT_EQ(blocked.get(), 3);
}

} // namespace
} // namespace qor
