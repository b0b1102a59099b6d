// Shapes of expressions and their compilation: the same reading of the text as the evaluator's
// descent (ExEvalGrammar.cpp), step for step, with steps recorded instead of values computed.
#include "eval/ExEvalProgram.h"

#include <algorithm>
#include <array>

#include "eval/ExEval.h"
#include "eval/ExEvalChars.h"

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
        const wchar_t c = *in;
        const ECharClass kind = ClassOf(c);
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
        if (kind == kDigit || (c == L'.' && ClassOf(in[1]) == kDigit)) {
            // A whole number of up to 15 digits before a character that ends every literal is
            // read here; any other literal as the evaluator reads it.
            const wchar_t* digit = in;
            double value = 0;
            while (digit - in < 16 && *digit >= L'0' && *digit <= L'9')
                value = value * 10 + (*digit++ - L'0');
            if (digit == in || digit - in >= 16 || IsNameClass(ClassOf(*digit))) {
                digit = in + ReadEvalNumber(in, value);
                if (digit == in || digit > end)
                    return false;
                // "2x", "1.5.3", "0x": the literal is not one token there.
                if (digit < end && IsNameClass(ClassOf(*digit)))
                    return false;
            }
            in = digit;
            *out++ = c == L'.' ? kShapePointNumber : kShapeDigitNumber;
            literals.push_back(value);
            continue;
        }
        if (kind == kRefused)
            return false;
        *out++ = *in++;
    }
    shape.resize(static_cast<std::size_t>(out - begin));
    return true;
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
        Emit({ .kind = EEvalStep::Call, .count = count, .row = row }, count, 1);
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

std::unique_ptr<SEvalProgram> CompileExpressionShape(std::wstring_view shape, const CBuiltinTable& builtins)
{
    auto program = std::make_unique<SEvalProgram>();
    CShapeCompiler compiler(shape, builtins, *program);
    if (!compiler.Compile())
        return nullptr;
    return program;
}

const SEvalProgram* CEvalProgramCache::Find(const std::wstring& shape, const CBuiltinTable& builtins)
{
    if (m_builtins != &builtins) {
        m_programs.clear();
        m_builtins = &builtins;
    }
    if (const auto found = m_programs.find(shape); found != m_programs.end())
        return found->second.get();
    if (m_programs.size() >= kMaxPrograms)
        m_programs.clear();
    // A shape without program is kept too, so that it is not compiled again.
    return m_programs.emplace(shape, CompileExpressionShape(shape, builtins)).first->second.get();
}

CEvalProgramCache& CEvalProgramCache::ForThisThread()
{
    thread_local CEvalProgramCache cache;
    return cache;
}

} // namespace qor
