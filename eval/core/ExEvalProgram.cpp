// Shapes of expressions and their compilation: the same reading of the text as the evaluator's
// descent (ExEvalGrammar.cpp), step for step, with steps recorded instead of values computed.
#include "eval/core/ExEvalProgram.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "eval/core/BuiltinAdaptors.h"
#include "eval/core/ExEval.h"
#include "eval/core/ExEvalChars.h"

namespace qor {

namespace {

enum ECharClass : unsigned char { kOther, kLetter, kDigit, kNamePart, kBlank, kRefused };

// The classes of the ASCII characters; every other character is a letter or other.
constexpr auto kCharClasses = [] {
    std::array<unsigned char, 128> classes {};
    for (int c = 'a'; c <= 'z'; ++c)
        classes[static_cast<std::size_t>(c)] = kLetter;
    for (int c = 'A'; c <= 'Z'; ++c)
        classes[static_cast<std::size_t>(c)] = kLetter;
    for (int c = '0'; c <= '9'; ++c)
        classes[static_cast<std::size_t>(c)] = kDigit;
    classes['#'] = kNamePart;
    classes['.'] = kNamePart;
    classes[' '] = kBlank;
    classes['\t'] = kBlank;
    classes[0] = kRefused;
    classes[static_cast<std::size_t>(kShapeDigitNumber)] = kRefused;
    classes[static_cast<std::size_t>(kShapePointNumber)] = kRefused;
    return classes;
}();

ECharClass ClassOf(wchar_t c)
{
    if (c >= 0 && c < 128)
        return static_cast<ECharClass>(kCharClasses[static_cast<std::size_t>(c)]);
    return IsLetterChar(c) ? kLetter : kOther;
}

bool IsNameClass(ECharClass c)
{
    return c == kLetter || c == kDigit || c == kNamePart;
}

// Whether a literal starts at in (a digit, or a point before a digit).
bool StartsLiteral(const wchar_t* in, ECharClass kind)
{
    return kind == kDigit || (*in == L'.' && ClassOf(in[1]) == kDigit);
}

// The literal at in, of a null-terminated text that ends at end: its value, and where it
// ends; null when it is not one token there ("2x", "1.5.3", "0x").
const wchar_t* ReadLiteral(const wchar_t* in, const wchar_t* end, double& value)
{
    // A whole number or decimal fraction of up to 15 digits in all before a character that
    // ends every literal is read here, as ReadEvalNumber reads it (the fraction as a whole
    // number divided by a power of ten, both exact); any other literal by ReadEvalNumber.
    static constexpr double kPowersOfTen[]
        = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15 };
    const wchar_t* digit = in;
    std::uint64_t whole = 0;
    while (static_cast<unsigned>(*digit - L'0') < 10U)
        whole = whole * 10 + static_cast<unsigned>(*digit++ - L'0');
    const auto wholeDigits = digit - in;
    if (wholeDigits > 0 && wholeDigits < 16 && *digit != L'.' && !IsNameClass(ClassOf(*digit))) {
        value = static_cast<double>(whole);
        return digit;
    }
    if (*digit == L'.' && wholeDigits < 16) {
        const wchar_t* point = digit++;
        while (static_cast<unsigned>(*digit - L'0') < 10U)
            whole = whole * 10 + static_cast<unsigned>(*digit++ - L'0');
        const auto digits = digit - in - 1;
        if (digits > 0 && digits < 16 && !IsNameClass(ClassOf(*digit))) {
            value = static_cast<double>(whole) / kPowersOfTen[digit - point - 1];
            return digit;
        }
    }
    digit = in + ReadEvalNumber(in, value);
    if (digit == in || digit > end || (digit < end && IsNameClass(ClassOf(*digit))))
        return nullptr;
    return digit;
}

wchar_t LiteralMark(const wchar_t* in)
{
    return *in == L'.' ? kShapePointNumber : kShapeDigitNumber;
}

} // namespace

bool MakeExpressionShape(const std::wstring& text, std::wstring& shape, std::vector<double>& literals)
{
    literals.clear();
    // The shape is never longer than the text. Blanks and tabs are normalised as the text
    // itself would be: none at either end, one blank for every inner run.
    shape.resize(text.size());
    const wchar_t* in = text.c_str(); // null-terminated: the literal reader may look one past
    const wchar_t* const end = in + text.size();
    wchar_t* const begin = shape.data();
    wchar_t* out = begin;
    bool pendingBlank = false;
    while (in < end) {
        const ECharClass kind = ClassOf(*in);
        if (kind == kBlank) {
            pendingBlank = out != begin;
            ++in;
            continue;
        }
        if (pendingBlank)
            *out++ = L' ';
        pendingBlank = false;
        if (kind == kLetter) {
            // A name with the digits and points in it, as the evaluator takes it.
            do
                *out++ = *in++;
            while (in < end && IsNameClass(ClassOf(*in)));
            continue;
        }
        if (StartsLiteral(in, kind)) {
            double value = 0;
            const wchar_t* after = ReadLiteral(in, end, value);
            if (!after)
                return false;
            *out++ = LiteralMark(in);
            literals.push_back(value);
            in = after;
            continue;
        }
        if (kind == kRefused)
            return false;
        *out++ = *in++;
    }
    shape.resize(static_cast<std::size_t>(out - begin));
    return true;
}

bool MatchExpressionShape(const std::wstring& text, std::wstring_view shape, std::vector<double>& literals)
{
    // What MakeExpressionShape writes, compared with shape as it is written. A mark of shape
    // stands where the text has a literal; every other character of shape stands for itself.
    literals.clear();
    const wchar_t* in = text.c_str();
    const wchar_t* const end = in + text.size();
    const wchar_t* expected = shape.data();
    const wchar_t* const last = expected + shape.size();
    while (in < end && ClassOf(*in) == kBlank)
        ++in;
    while (in < end) {
        const ECharClass kind = ClassOf(*in);
        if (kind == kBlank) {
            while (in < end && ClassOf(*in) == kBlank)
                ++in;
            if (in == end)
                break;
            if (expected == last || *expected++ != L' ')
                return false;
            continue;
        }
        if (expected == last)
            return false;
        if (kind == kLetter) {
            do {
                if (expected == last || *expected++ != *in++)
                    return false;
            } while (in < end && IsNameClass(ClassOf(*in)));
            continue;
        }
        if (StartsLiteral(in, kind)) {
            double value = 0;
            const wchar_t* after = ReadLiteral(in, end, value);
            if (!after || *expected++ != LiteralMark(in))
                return false;
            literals.push_back(value);
            in = after;
            continue;
        }
        if (kind == kRefused || *expected++ != *in++)
            return false;
    }
    return expected == last;
}

namespace {

bool IsShapeNumber(wchar_t c)
{
    return c == kShapeDigitNumber || c == kShapePointNumber;
}

// The evaluator's descent over a shape. Every method returns false where the evaluator would
// fail while reading (the shape then has no program).
class CShapeCompiler {
public:
    CShapeCompiler(std::wstring_view shape, const CBuiltinTable& builtins, SEvalProgram& program)
        : m_shape(shape)
        , m_builtins(builtins)
        , m_program(program)
    {
    }

    bool Compile()
    {
        if (!Conditional())
            return false;
        SkipBlank();
        return AtEnd();
    }

private:
    bool AtEnd() const { return m_cursor >= m_shape.size(); }
    wchar_t Peek(std::size_t ahead = 0) const
    {
        return m_cursor + ahead < m_shape.size() ? m_shape[m_cursor + ahead] : L'\0';
    }
    void SkipBlank()
    {
        if (Peek() == L' ')
            ++m_cursor;
    }
    static bool StartsBranch(wchar_t c) { return c == kShapeDigitNumber || StartsConditionalBranch(c); }

    void Emit(SEvalStep step, int pops, int pushes)
    {
        step.inCall = m_calls > 0;
        m_program.steps.push_back(step);
        m_depth += pushes - pops;
        m_program.stackDepth = std::max(m_program.stackDepth, m_depth);
    }

    bool Conditional()
    {
        if (!Level(kOrLevel))
            return false;
        if (Peek() != L'?' || !StartsBranch(Peek(1)))
            return true;
        ++m_cursor;
        if (!Level(kOrLevel))
            return false;
        SkipBlank();
        const bool colon = Peek() == L':';
        if (!AtEnd())
            ++m_cursor;
        if (!colon || !Level(kOrLevel))
            return false;
        Emit({ .kind = EEvalStep::Conditional }, 3, 1);
        return true;
    }

    bool Level(int level)
    {
        if (level >= kPrimaryLevel)
            return Primary();
        if (!Primary())
            return false;
        for (;;) {
            SkipBlank();
            int found = 0;
            bool dot = false;
            const SEvalOperator* op = MatchEvalOperator(m_shape, m_cursor, level, found, dot);
            if (!op)
                return true;
            if (!Level(found + 1))
                return false;
            Emit({ .kind = EEvalStep::Binary, .dot = dot, .op = op }, 2, 1);
        }
    }

    bool Primary()
    {
        if (++m_nesting > CExEval::kMaxNesting)
            return false;
        const bool ok = PrimaryBody();
        --m_nesting;
        return ok;
    }

    bool PrimaryBody()
    {
        SkipBlank();
        if (AtEnd())
            return false;
        const wchar_t c = Peek();
        if (c == L'!' && Peek(1) != L'=') {
            ++m_cursor;
            if (!Primary())
                return false;
            Emit({ .kind = EEvalStep::Not }, 1, 1);
            return true;
        }
        if (c == L'-') {
            ++m_cursor;
            if (!Primary())
                return false;
            Emit({ .kind = EEvalStep::Negate }, 1, 1);
            return true;
        }
        if (c == L'(' || c == L'|') {
            const wchar_t close = c == L'(' ? L')' : L'|';
            ++m_cursor;
            if (!Conditional())
                return false;
            SkipBlank();
            if (Peek() != close)
                return false;
            ++m_cursor;
            if (c == L'|')
                Emit({ .kind = EEvalStep::Magnitude }, 1, 1);
            return true;
        }
        if (IsShapeNumber(c)) {
            ++m_cursor;
            Emit({ .kind = EEvalStep::Number, .count = m_program.literals++ }, 0, 1);
            return true;
        }
        if (IsLetterChar(c))
            return Call();
        return false;
    }

    bool Call()
    {
        const std::size_t start = m_cursor;
        std::size_t end = start + 1;
        while (end < m_shape.size() && IsEvalNameChar(m_shape[end]))
            ++end;
        const std::wstring_view name = m_shape.substr(start, end - start);
        // A name with "#" or "." can only be an item's (or be read differently when it is not).
        if (!std::all_of(name.begin(), name.end(), IsEvalFunctionNameChar))
            return false;
        const SBuiltinRow* row = m_builtins.Find(name);
        if (!row)
            return false;
        if (std::find(m_program.names.begin(), m_program.names.end(), name) == m_program.names.end())
            m_program.names.emplace_back(name);
        m_cursor = end;

        SkipBlank();
        const int slots = row->SlotCount();
        int count = 0;
        if (Peek() == L'(') {
            ++m_cursor;
            SkipBlank();
            if (Peek() == L')') {
                ++m_cursor;
            } else {
                if (slots == 0)
                    return false;
                ++m_calls;
                for (;;) {
                    if (!Conditional())
                        return false;
                    ++count;
                    SkipBlank();
                    const wchar_t c = Peek();
                    if (c == L')') {
                        ++m_cursor;
                        break;
                    }
                    if (c != L',' || count == slots)
                        return false;
                    ++m_cursor;
                }
                --m_calls;
            }
        }
        // The call's slots are all on the stack while it runs.
        m_program.stackDepth = std::max(m_program.stackDepth, m_depth - count + slots);
        Emit({ .kind = EEvalStep::Call,
                 .count = count,
                 .row = row,
                 .unary = count == 1 ? GetScalarForm(*row) : nullptr },
            count, 1);
        return true;
    }

    std::wstring_view m_shape;
    const CBuiltinTable& m_builtins;
    SEvalProgram& m_program;
    std::size_t m_cursor = 0;
    int m_nesting = 0;
    int m_calls = 0; // calls whose arguments are being read
    int m_depth = 0; // operands on the stack
};

} // namespace

namespace {

bool HasScalarForm(const SEvalStep& step)
{
    switch (step.kind) {
    case EEvalStep::Number:
    case EEvalStep::Negate:
    case EEvalStep::Not:
    case EEvalStep::Magnitude:
        return true;
    case EEvalStep::Binary:
        return step.op->scalar != nullptr;
    case EEvalStep::Call:
        return step.unary != nullptr && step.count >= step.row->minArgs;
    case EEvalStep::Conditional:
        return false;
    }
    return false;
}

} // namespace

std::unique_ptr<SEvalProgram> CompileExpressionShape(std::wstring_view shape, const CBuiltinTable& builtins)
{
    auto program = std::make_unique<SEvalProgram>();
    CShapeCompiler compiler(shape, builtins, *program);
    if (!compiler.Compile())
        return nullptr;
    program->scalar = program->stackDepth <= SEvalProgram::kMaxScalarDepth
        && std::all_of(program->steps.begin(), program->steps.end(), HasScalarForm);
    return program;
}

std::unique_ptr<SEvalTemplate> CompileExpressionTemplate(
    std::wstring_view text, const CBuiltinTable& builtins)
{
    // The text with every placeholder a 1, and again a 2: the two shapes must be one, and
    // their literals differ exactly in the placeholders', which must read as 1 and 2 (no
    // neighbouring character joins a placeholder into a longer literal or a name).
    std::wstring ones(text);
    std::wstring twos(text);
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == kExpressionPlaceholder) {
            ones[i] = L'1';
            twos[i] = L'2';
            ++count;
        }
    }
    auto result = std::make_unique<SEvalTemplate>();
    std::wstring shape;
    std::wstring otherShape;
    std::vector<double> others;
    if (!MakeExpressionShape(ones, shape, result->literals) || !MakeExpressionShape(twos, otherShape, others)
        || shape != otherShape || others.size() != result->literals.size())
        return nullptr;
    for (std::size_t i = 0; i < others.size(); ++i) {
        if (others[i] == result->literals[i])
            continue;
        if (result->literals[i] != 1 || others[i] != 2)
            return nullptr;
        result->placeholders.push_back(i);
    }
    if (result->placeholders.size() != count)
        return nullptr;
    result->program = CompileExpressionShape(shape, builtins);
    if (!result->program)
        return nullptr;
    return result;
}

bool ReadPlaceholderNumber(const std::wstring& text, double& value)
{
    // In the placeholder's place, between characters that end every literal, the literal is
    // read as it is read alone.
    const wchar_t* const begin = text.c_str();
    const wchar_t* const end = begin + text.size();
    // The commonest number, a whole one of up to 15 digits, as ReadLiteral reads it.
    if (text.size() < 16) {
        std::uint64_t whole = 0;
        const wchar_t* digit = begin;
        while (digit < end && static_cast<unsigned>(*digit - L'0') < 10U)
            whole = whole * 10 + static_cast<unsigned>(*digit++ - L'0');
        if (digit == end && digit != begin) {
            value = static_cast<double>(whole);
            return true;
        }
    }
    if (text.empty() || ClassOf(*begin) != kDigit)
        return false;
    return ReadLiteral(begin, end, value) == end;
}

const SEvalProgram* CEvalProgramCache::Find(const std::wstring& shapeText, const CBuiltinTable& builtins)
{
    if (m_builtins != &builtins) {
        m_programs.clear();
        m_last = nullptr;
        m_builtins = &builtins;
    }
    auto found = m_programs.find(shapeText);
    if (found == m_programs.end()) {
        if (m_programs.size() >= kMaxPrograms) {
            m_programs.clear();
            m_last = nullptr;
        }
        // A shape without program is kept too, so that it is not compiled again.
        found = m_programs.emplace(shapeText, CompileExpressionShape(shapeText, builtins)).first;
    }
    m_last = found->second ? &*found : nullptr;
    return found->second.get();
}

const SEvalProgram* CEvalProgramCache::FindText(const std::wstring& text, const CBuiltinTable& builtins)
{
    // The shape found last, matched without being made: a loop's texts are all of it.
    if (m_last && m_builtins == &builtins && MatchExpressionShape(text, m_last->first, literals))
        return m_last->second.get();
    if (!MakeExpressionShape(text, shape, literals))
        return nullptr;
    return Find(shape, builtins);
}

const SEvalTemplate* CEvalProgramCache::FindOtherTemplate(
    const std::wstring& text, const CBuiltinTable& builtins)
{
    if (m_templateBuiltins != &builtins || m_templates.size() >= kMaxPrograms) {
        m_templates.clear();
        m_templateBuiltins = &builtins;
    }
    auto found = m_templates.find(text);
    if (found == m_templates.end())
        found = m_templates.emplace(text, CompileExpressionTemplate(text, builtins)).first;
    m_lastTemplate = &*found;
    return found->second.get();
}

CEvalProgramCache& CEvalProgramCache::ForThisThread()
{
    thread_local CEvalProgramCache cache;
    return cache;
}

} // namespace qor
