// Compiled expressions against the descent: for many generated texts, valid and not, the
// evaluator with a program cache gives the same result, error code, detail and write-backs as
// the evaluator that parses every text, both when it compiles a shape and when it reuses it.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cwctype>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "base/codes/ErrorCodes.h"
#include "eval/core/ExEval.h"
#include "eval/core/ExEvalProgram.h"
#include "tests/support/EvalFixture.h"

namespace qor {
namespace {

using test::Column;
using test::Elements;
using test::FakeResolver;
using test::Vec;

// Marks its first argument for storing back, as argument plus one.
bool Bump(const SBuiltinCall& call)
{
    qorNumber& arg = call.ChangeArg(0);
    if (!arg.IsValid() || !arg.Add(Vec({ 1 })))
        return false;
    arg.SetMark(true);
    call.result = arg;
    return true;
}

bool Refuse(const SBuiltinCall&)
{
    return false;
}

// The rows of the standard table the generated texts call, and a few of the tests' own.
std::vector<SBuiltinRow> TestRows()
{
    std::vector<SBuiltinRow> rows;
    for (const wchar_t* name : { L"Sqrt", L"Abs", L"Max", L"Min", L"Pi", L"Fill", L"Sum", L"Log", L"Exp",
             L"Int", L"Trn", L"Det", L"Mul", L"ATan", L"Cols", L"Sin", L"E" })
        rows.push_back(*CBuiltinTable::Standard().Find(name));
    rows.push_back({ L"Bump", 1, 2, Bump, {} });
    rows.push_back({ L"Refuse", 0, 1, Refuse, {} });
    rows.push_back({ L"Unsup", 0, 1, nullptr, {} });
    return rows;
}

// The shell's resolver in small: a name may be an item's when it, or its part before the
// first point, is an item's or a port's.
class ItemResolver : public FakeResolver {
public:
    ItemResolver()
    {
        AddTable(L"T", Vec({ 1, 2 }));
        AddTable(L"S", Vec({ 4 }));
        AddTable(L"Pi", qorNumber()); // no numbers: the name stays the function's
        numbers[L"n"] = Vec({ 3 });
        numbers[L"V"] = Vec({ 4, 9 });
        ports[L"p.o"] = Vec({ 0.25 });
    }

    bool MayNameItem(std::wstring_view name) override
    {
        auto known = [this](std::wstring_view n) {
            const std::wstring key(n);
            return tables.contains(key) || numbers.contains(key) || ports.contains(key);
        };
        if (known(name))
            return true;
        const std::size_t dot = name.find(L'.');
        return dot != std::wstring_view::npos && dot > 0 && known(name.substr(0, dot));
    }
};

struct SRun {
    bool ok = false;
    int error = 0;
    std::wstring detail;
    qorNumber value;
    std::vector<double> table; // T after the evaluation
    int replaced = 0;
};

SRun Evaluate(const std::wstring& text, const CBuiltinTable& builtins, CEvalProgramCache* cache)
{
    ItemResolver names;
    CExEval eval(&names, builtins);
    eval.SetProgramCache(cache);
    eval.SetExpression(text);
    SRun run;
    run.ok = eval.Evaluate();
    run.error = eval.GetError();
    run.detail = eval.GetErrorDetail();
    if (const qorNumber* result = eval.GetResult())
        run.value = *result;
    run.table = Elements(names.tables[L"T"]->value);
    run.replaced = names.tables[L"T"]->replaced;
    return run;
}

std::vector<std::uint64_t> Bits(const qorNumber& value)
{
    std::vector<std::uint64_t> bits { static_cast<std::uint64_t>(value.GetRows()),
        static_cast<std::uint64_t>(value.GetCols()) };
    for (double d : Elements(value))
        bits.push_back(d != d ? 1 : std::bit_cast<std::uint64_t>(d)); // any NaN alike
    return bits;
}

void ExpectSame(const std::wstring& text, const SRun& parsed, const SRun& compiled, const char* which)
{
    EXPECT_EQ(parsed.ok, compiled.ok) << which << ": " << testing::PrintToString(text);
    EXPECT_EQ(parsed.error, compiled.error) << which << ": " << testing::PrintToString(text);
    EXPECT_EQ(parsed.detail, compiled.detail) << which << ": " << testing::PrintToString(text);
    EXPECT_EQ(Bits(parsed.value), Bits(compiled.value)) << which << ": " << testing::PrintToString(text);
    EXPECT_EQ(parsed.table, compiled.table) << which << ": " << testing::PrintToString(text);
    EXPECT_EQ(parsed.replaced, compiled.replaced) << which << ": " << testing::PrintToString(text);
}

class Generator {
public:
    explicit Generator(unsigned seed)
        : m_random(seed)
    {
    }

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    template <typename T, std::size_t N> const T& Of(const T (&items)[N])
    {
        return items[Pick(static_cast<int>(N))];
    }

    std::wstring Blank()
    {
        static const wchar_t* const kBlanks[] = { L"", L"", L"", L" ", L"  ", L"\t", L" \t " };
        return Of(kBlanks);
    }

    // A valid expression (as far as the grammar goes) of at most depth levels.
    std::wstring Expression(int depth)
    {
        static const wchar_t* const kNumbers[] = { L"0", L"1", L"2", L"3", L"2.5", L".5", L"1e2", L"0x10",
            L"7.", L"12345678901234567", L"1.25e-3", L"100000", L"0.1", L"1E+1", L"99999.99" };
        static const wchar_t* const kItems[] = { L"T", L"S", L"n", L"V", L"p.o", L"Pi" };
        static const wchar_t* const kOperators[] = { L"+", L"-", L"*", L"/", L"%", L"^", L"==", L"!=", L"<>",
            L"<", L">", L"<=", L">=", L"&&", L"||", L"?*", L"?/", L"?^", L"?+" };
        static const wchar_t* const kCalls[]
            = { L"Sqrt", L"Abs", L"Max", L"Min", L"Pi", L"Fill", L"Sum", L"Log", L"Exp", L"Int", L"Trn",
                  L"Det", L"Mul", L"ATan", L"Cols", L"Sin", L"E", L"Bump", L"Refuse", L"Unsup" };
        const int kind = depth <= 0 ? Pick(3) : Pick(10);
        switch (kind) {
        case 0:
        case 1:
            return Of(kNumbers);
        case 2: {
            // Arrays: a column, a row (no magnitude), square matrices.
            static const wchar_t* const kArrays[] = { L"Fill(3)", L"Mul(Fill(2),Trn(Fill(3)))",
                L"Mul(Fill(2),Trn(Fill(2)))", L"Mul(Fill(2, 1, 2), Trn(Fill(2)))" };
            // A NaN, a signed zero, an infinity, a failure.
            static const wchar_t* const kSpecials[] = { L"(-1)^.5", L"-0", L"(0-0)", L"1e308*10", L"Log(0)",
                L"1/0", L"0^-1", L"-1", L"-2.5", L"0", L"(-3)" };
            const int which = Pick(5);
            return which == 0 ? std::wstring(Of(kItems))
                : which == 1  ? Of(kArrays)
                : which == 2  ? Of(kSpecials)
                              : std::wstring(Of(kNumbers));
        }
        case 3:
        case 4:
        case 5:
            return Expression(depth - 1) + Blank() + Of(kOperators) + Blank() + Expression(depth - 1);
        case 6: {
            std::wstring call = Of(kCalls);
            const int args = Pick(4);
            if (args == 0)
                return call + (Pick(2) ? L"()" : L"");
            call += Blank() + L"(";
            for (int i = 0; i < args; ++i)
                call += (i ? L"," : L"") + Blank() + Expression(depth - 1) + Blank();
            return call + L")";
        }
        case 7: {
            static const wchar_t* const kUnary[] = { L"-", L"!", L"- ", L"--" };
            return Of(kUnary) + Expression(depth - 1);
        }
        case 8:
            return (Pick(2) ? L"(" : L"|") + Blank() + Expression(depth - 1) + Blank()
                + (Pick(2) ? L")" : L"|");
        default:
            return Expression(depth - 1) + Blank() + L"?" + Blank() + Expression(depth - 1) + Blank() + L":"
                + Blank() + Expression(depth - 1);
        }
    }

    // Pieces of texts in any order: mostly no expression at all.
    std::wstring Soup()
    {
        static const wchar_t* const kPieces[] = { L"1", L"2.5", L".5", L"1e", L"0x", L"x", L"Sqrt", L"Pi",
            L"T", L"n", L"p.o", L"a.b", L"#", L".", L"(", L")", L"|", L",", L"?", L":", L"!", L"!=", L"-",
            L"+", L"*", L"^", L"?*", L" ", L"\t", L"2x", L"1.5.3", L"Max(", L"\x01", L"e5", L"==" };
        std::wstring text;
        const int n = 1 + Pick(10);
        for (int i = 0; i < n; ++i)
            text += Of(kPieces);
        return text;
    }

private:
    std::mt19937 m_random;
};

class ExpressionProgram : public ::testing::Test {
protected:
    void Check(const std::wstring& text)
    {
        const SRun parsed = Evaluate(text, builtins, nullptr);
        ExpectSame(text, parsed, Evaluate(text, builtins, &cache), "compiled");
        ExpectSame(text, parsed, Evaluate(text, builtins, &cache), "reused");
    }

    std::vector<SBuiltinRow> rows = TestRows();
    CBuiltinTable builtins { rows };
    CEvalProgramCache cache;
};

TEST_F(ExpressionProgram, GeneratedExpressionsGiveWhatTheDescentGives)
{
    Generator generate(20261214);
    int programs = 0;
    for (int i = 0; i < 20000; ++i) {
        std::wstring text = generate.Blank() + generate.Expression(1 + generate.Pick(3)) + generate.Blank();
        Check(text);
        std::wstring shape;
        std::vector<double> literals;
        if (MakeExpressionShape(text, shape, literals) && CompileExpressionShape(shape, builtins))
            ++programs;
        if (HasFailure())
            return;
    }
    // Most valid texts are compiled: the comparison is not only of the descent with itself.
    EXPECT_GT(programs, 10000);
}

TEST_F(ExpressionProgram, TextsOfAnyPiecesGiveWhatTheDescentGives)
{
    Generator generate(7);
    for (int i = 0; i < 4000 && !HasFailure(); ++i)
        Check(generate.Soup());
}

// A text matches a shape exactly when it has that shape, with the same literals.
TEST_F(ExpressionProgram, MatchingAShapeIsMakingIt)
{
    Generator generate(99);
    static const wchar_t* const kLiterals[] = { L"4", L"0.25", L".5", L"1e3", L"12345678901234567", L"7.",
        L"0x1F", L"5x", L"1.2.3", L"x", L"", L" ", L"\t", L"-1", L"2e", L"a.5" };
    int matched = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::wstring original = i % 2 ? generate.Soup() : generate.Expression(1 + generate.Pick(3));
        // The same text with its blanks changed and some of its digits replaced by other
        // pieces: mostly the same shape, sometimes another.
        std::wstring text;
        for (std::size_t k = 0; k < original.size(); ++k) {
            const wchar_t c = original[k];
            if (c >= L'0' && c <= L'9' && generate.Pick(3) == 0)
                text += generate.Of(kLiterals);
            else if (c == L' ' && generate.Pick(2) == 0)
                text += generate.Blank();
            else
                text += c;
        }
        std::wstring shape;
        std::vector<double> literals;
        if (!MakeExpressionShape(original, shape, literals))
            continue;
        std::wstring made;
        std::vector<double> madeLiterals;
        const bool same = MakeExpressionShape(text, made, madeLiterals) && made == shape;
        std::vector<double> matchedLiterals;
        ASSERT_EQ(MatchExpressionShape(text, shape, matchedLiterals), same)
            << testing::PrintToString(text) << " against " << testing::PrintToString(original);
        if (same) {
            ++matched;
            ASSERT_EQ(Bits(Column(matchedLiterals)), Bits(Column(madeLiterals)))
                << testing::PrintToString(text);
        }
    }
    EXPECT_GT(matched, 5000);
}

// A literal of a shape has the value the evaluator reads: whole numbers and fractions of any
// length, exponents and hexadecimal numbers.
TEST_F(ExpressionProgram, LiteralsAreReadAsTheEvaluatorReadsThem)
{
    Generator generate(5);
    for (int i = 0; i < 20000; ++i) {
        std::wstring literal;
        const int digits = 1 + generate.Pick(22);
        const int point = generate.Pick(digits + 3) - 1; // -1 and beyond the end: none
        for (int k = 0; k < digits; ++k) {
            if (k == point)
                literal += L'.';
            literal += static_cast<wchar_t>(L'0' + generate.Pick(10));
        }
        if (generate.Pick(8) == 0)
            literal += generate.Pick(2) || literal.find(L'.') != std::wstring::npos ? L"e-7" : L".";
        std::wstring shape;
        std::vector<double> literals;
        ASSERT_TRUE(MakeExpressionShape(literal + L" + 1", shape, literals))
            << testing::PrintToString(literal);
        double expected = 0;
        ASSERT_EQ(ReadEvalNumber(literal.c_str(), expected), literal.size())
            << testing::PrintToString(literal);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(literals.front()), std::bit_cast<std::uint64_t>(expected))
            << testing::PrintToString(literal);
    }
}

TEST_F(ExpressionProgram, NumbersThatChangeShareOneProgram)
{
    // The texts a loop gives: one shape, new literals at every pass.
    for (int i = 0; i < 50; ++i) {
        const std::wstring number = std::to_wstring(i * 37 - 500);
        const SRun run = Evaluate(number + L" * 0.5 + Sqrt(" + std::to_wstring(i) + L")", builtins, &cache);
        ASSERT_TRUE(run.ok);
        EXPECT_EQ(run.value.GetValue(0, 0), (i * 37 - 500) * 0.5 + std::sqrt(static_cast<double>(i)));
    }
    EXPECT_EQ(cache.GetCount(), 2u); // the negative numbers have a minus of their own
}

TEST_F(ExpressionProgram, ASignBeforeAPowerKeepsItsPrecedence)
{
    // "-3^2" is (-3)^2 in this grammar: the sign is a primary of its own, never the literal's.
    EXPECT_EQ(Evaluate(L"-3^2", builtins, &cache).value.GetValue(0, 0), 9);
    EXPECT_EQ(Evaluate(L"3^2", builtins, &cache).value.GetValue(0, 0), 9);
    EXPECT_EQ(Evaluate(L"0-3^2", builtins, &cache).value.GetValue(0, 0), -9);
    EXPECT_EQ(Evaluate(L"2*-3^2", builtins, &cache).value.GetValue(0, 0), 18);
}

TEST_F(ExpressionProgram, ShapesWithoutProgram)
{
    std::wstring shape;
    std::vector<double> literals;
    // A literal running into a name or a point is no token of its own.
    for (const wchar_t* text : { L"2x", L"1.5.3", L"1e", L"0x", L"1 \x01" })
        EXPECT_FALSE(MakeExpressionShape(text, shape, literals))
            << testing::PrintToString(std::wstring(text));
    // Texts that do not parse, unknown functions and names of items only.
    for (const wchar_t* text :
        { L"1 +", L"Sqrt(1,2)", L"Nope(1)", L"a.b", L"T#1", L"(1", L"1 2", L"Pi(1)" }) {
        ASSERT_TRUE(MakeExpressionShape(text, shape, literals));
        EXPECT_EQ(CompileExpressionShape(shape, builtins), nullptr)
            << testing::PrintToString(std::wstring(text));
    }
    ASSERT_TRUE(MakeExpressionShape(L" 1 +\t\t.5 * Max( 2 ,3) ", shape, literals));
    EXPECT_EQ(shape, L"\x01 + \x02 * Max( \x01 ,\x01)");
    EXPECT_EQ(literals, (std::vector<double> { 1, 0.5, 2, 3 }));
}

TEST_F(ExpressionProgram, ANameThatBecomesAnItemIsReadAsTheItem)
{
    ItemResolver names;
    auto run = [&](const std::wstring& text) {
        CExEval eval(&names, builtins);
        eval.SetProgramCache(&cache);
        eval.SetExpression(text);
        EXPECT_TRUE(eval.Evaluate()) << eval.GetError();
        return eval.GetResult() ? eval.GetResult()->GetValue(0, 0) : -1.0;
    };
    EXPECT_EQ(run(L"E + 1"), std::numbers::e + 1);
    names.numbers[L"E"] = Vec({ 10 });
    EXPECT_EQ(run(L"E + 1"), 11);
    names.numbers.erase(L"E");
    EXPECT_EQ(run(L"E + 2"), std::numbers::e + 2);
}

TEST_F(ExpressionProgram, AnErrorThenASuccessOfOneShape)
{
    const SRun failed = Evaluate(L"Sqrt(1) / Refuse(2)", builtins, &cache);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.error, kFunctionFailed);
    const SRun good = Evaluate(L"Sqrt(4) / Sqrt(16)", builtins, &cache);
    ASSERT_TRUE(good.ok);
    EXPECT_EQ(good.value.GetValue(0, 0), 0.5);
    // A failure without a code of its own is the enclosing call's internal failure.
    EXPECT_EQ(Evaluate(L"Sqrt(|Mul(Fill(2),Trn(Fill(3)))|)", builtins, nullptr).error, kInternalParserError);
    EXPECT_EQ(Evaluate(L"Sqrt(|Mul(Fill(2),Trn(Fill(3)))|)", builtins, &cache).error, kInternalParserError);
    EXPECT_EQ(Evaluate(L"1 + |Mul(Fill(2),Trn(Fill(3)))|", builtins, &cache).error, 0);
    EXPECT_EQ(Evaluate(L"Sqrt(4) / Sqrt(-1)", builtins, &cache).ok,
        Evaluate(L"Sqrt(4) / Sqrt(-1)", builtins, nullptr).ok);
}

// Templates, as a statement's variables make them: each placeholder given a text as a
// variable would hold it. Where every text reads as a placeholder's number, the scalar
// program over those numbers gives what the descent gives of the text with the texts in
// place, and that text has the template's shape.
TEST_F(ExpressionProgram, TemplatesGiveWhatTheDescentGivesOfTheirTexts)
{
    Generator generate(1214);
    static const wchar_t* const kValues[] = { L"4", L"0", L"2.5", L"1e5", L"2E-3", L"7.", L"0x1F",
        L"12345678901234567890", L"1.4142135623730951455", L"100000", L"-3", L".5", L"x", L"", L"3 4", L"2x",
        L"1.5.3", L" 7", L"Pi" };
    int runs = 0;
    int refused = 0;
    for (int i = 0; i < 20000 && !HasFailure(); ++i) {
        // Some standalone digits of a generated text become placeholders.
        std::wstring text = generate.Expression(1 + generate.Pick(3));
        auto joins = [&](std::size_t k) {
            return k < text.size() && (std::iswalnum(text[k]) || text[k] == L'.' || text[k] == L'#');
        };
        for (std::size_t k = 0; k < text.size(); ++k)
            if (std::iswdigit(text[k]) && (k == 0 || !joins(k - 1)) && !joins(k + 1) && generate.Pick(2) == 0)
                text[k] = kExpressionPlaceholder;
        const auto compiled = CompileExpressionTemplate(text, builtins);
        if (!compiled || !compiled->program->scalar)
            continue;
        std::vector<double> literals = compiled->literals;
        std::wstring full;
        bool read = true;
        std::size_t placeholder = 0;
        for (const wchar_t c : text) {
            if (c != kExpressionPlaceholder) {
                full += c;
                continue;
            }
            const std::wstring value = generate.Of(kValues);
            full += value;
            read = ReadPlaceholderNumber(value, literals[compiled->placeholders[placeholder++]]) && read;
        }
        if (!read) {
            ++refused;
            continue;
        }
        ++runs;
        std::wstring shape;
        std::vector<double> fullLiterals;
        ASSERT_TRUE(MakeExpressionShape(full, shape, fullLiterals)) << testing::PrintToString(full);
        EXPECT_EQ(Bits(Column(fullLiterals)), Bits(Column(literals))) << testing::PrintToString(full);
        const SRun parsed = Evaluate(full, builtins, nullptr);
        double value = 0;
        int error = 0;
        const bool ok = RunScalarProgram(*compiled->program, literals.data(), value, error);
        EXPECT_EQ(parsed.ok, ok) << testing::PrintToString(full);
        if (ok && parsed.ok) {
            EXPECT_EQ(Bits(parsed.value), Bits(Vec({ value }))) << testing::PrintToString(full);
        } else if (!ok && !parsed.ok) {
            EXPECT_EQ(parsed.error, error) << testing::PrintToString(full);
        }
    }
    EXPECT_GT(runs, 2000);
    EXPECT_GT(refused, 1000);
}

TEST_F(ExpressionProgram, PlaceholdersThatJoinTheirNeighboursHaveNoTemplate)
{
    for (const wchar_t* text :
        { L"2\x01", L"\x01x", L".\x01", L"\x01.5", L"x\x01", L"\x01\x01", L"1e+\x01", L"#\x01" })
        EXPECT_EQ(CompileExpressionTemplate(text, builtins), nullptr)
            << testing::PrintToString(std::wstring(text));
    const auto compiled = CompileExpressionTemplate(L"\x01 * 0.5 + Sqrt(\x01)", builtins);
    ASSERT_NE(compiled, nullptr);
    EXPECT_TRUE(compiled->program->scalar);
    EXPECT_EQ(compiled->placeholders, (std::vector<std::size_t> { 0, 2 }));
    EXPECT_EQ(compiled->literals, (std::vector<double> { 1, 0.5, 1 }));
}

} // namespace
} // namespace qor
