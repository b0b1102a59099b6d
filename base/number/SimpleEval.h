// The small evaluator behind every numeric command argument: a scalar double-precision
// language with + - * / % ^ & |, unary - and !, brackets, the constants pi and e and 30
// functions. It keeps one normalised copy of the text per evaluation, inside the object for
// the short texts of command arguments and on the heap only for longer ones, and runs on the
// calling thread; the evaluator object lives on the caller's stack.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/text/TextUtils.h"

namespace qor {

class CSimpleEval {
public:
    // Keeps a normalised copy of text: no blanks or tabs at either end, every inner run of
    // them one blank. A null text leaves no text, and Evaluate then fails with 238.
    CSimpleEval(const wchar_t* text, bool functionsAllowed);
    CSimpleEval(std::wstring_view text, bool functionsAllowed);
    // The copy may live inside the object, which therefore stays where it was made.
    CSimpleEval(const CSimpleEval&) = delete;
    CSimpleEval& operator=(const CSimpleEval&) = delete;

    // Evaluates the whole text; true when it parsed completely.
    bool Evaluate();

    double GetResult() const { return m_result; }
    bool IsOk() const { return m_ok; }
    // The code of the last failure, 0 when none was recorded (a text with characters left
    // over after a complete expression fails without a code).
    int GetError() const { return m_error; }
    // The normalised text; empty when there is none.
    std::wstring_view GetText() const { return { m_source ? m_source : L"", m_length }; }
    bool HasText() const { return m_source != nullptr; }

    // The text after normalisation (exposed for the readers of positions, which cut terms
    // the same way).
    static std::wstring Normalize(std::wstring_view text);

private:
    // Texts up to this length are kept in the object.
    static constexpr std::size_t kShortText = 95;

    void SetText(std::wstring_view text);
    // Precedence climbing over the text from cursor: an operand, then every operator whose
    // level is above level. Leaves cursor on the first character it did not use.
    bool Parse(const wchar_t*& cursor, double& value, int level);
    bool ParseOperand(const wchar_t*& cursor, double& value);
    bool ParseFunction(const wchar_t*& cursor, double& value);
    void SetError(int code) { m_error = code; }

    const wchar_t* m_source = nullptr; // the normalised text, 0-terminated; null for none
    std::size_t m_length = 0;
    wchar_t m_shortText[kShortText + 1];
    std::wstring m_longText;
    double m_result = 0;
    bool m_ok = false;
    bool m_functionsAllowed;
    int m_error = 0;
    double m_pi;
    int m_depth = 0;
};

// Numbers, operators and brackets only. True when the value is integral: it is stored in
// value. A value with a fraction stores the truncated value, sets 154 and gives false; a
// failed parse sets the evaluator's code. Values beyond the int range are not integral here:
// they store the nearest int and give 154.
bool EvaluateInteger(std::wstring_view text, int& value, int* code = nullptr);
bool EvaluateInteger(const wchar_t* text, int& value, int* code = nullptr);

// With constants and functions. True with the value, or false with the evaluator's code.
bool EvaluateDouble(std::wstring_view text, double& value, int* code = nullptr);
bool EvaluateDouble(const wchar_t* text, double& value, int* code = nullptr);
// EvaluateDouble of the words joined as JoinArguments shows them (INT, NUM).
bool EvaluateDouble(std::span<const tARGV_EX> words, double& value, int* code = nullptr);
// The commonest arguments, whole numbers joined by operators ("12", "12 + 1", "3 + 4 * 2",
// blanks and tabs between them), read in place: true with the value EvaluateDouble gives,
// false for any other text, which is then left to EvaluateDouble.
bool EvaluateShortExpression(std::wstring_view text, double& value);
// A command's number argument: EvaluateDouble or EvaluateInteger, false for the empty text
// (an argument left out) as for an invalid one.
bool ReadNumber(std::wstring_view text, double& value);
bool ReadInteger(std::wstring_view text, int& value);
// The operators and whole numbers that follow a short expression's first operand (" * 2 + 1"
// after "$x"), read once and kept: the text then needs no reading when only that first
// operand changes.
struct SShortTail {
    static constexpr std::size_t kMaxSteps = 8;
    std::size_t count = 0;
    std::array<wchar_t, kMaxSteps> operators {};
    std::array<double, kMaxSteps> operands {};
};
// True when tail, put right after a whole number, reads with it as EvaluateShortExpression
// reads the joined text (the tail is empty or begins with a blank, a tab or an operator, and
// holds no more than SShortTail::kMaxSteps operators): its steps are then in steps.
bool ReadShortTail(std::wstring_view tail, SShortTail& steps);
// The value EvaluateShortExpression gives of a whole number first followed by the tail read
// into steps.
double EvaluateShortTail(double first, const SShortTail& steps);
// The word is one whole number of up to 15 digits with an optional minus sign and nothing
// else: true with the value EvaluateDouble gives of it. Inline: conditions and the quick
// commands ask it of nearly every operand.
inline bool IsShortInteger(std::wstring_view word, double& value)
{
    const bool negative = !word.empty() && word.front() == L'-';
    const std::size_t first = negative ? 1 : 0;
    const std::size_t digits = word.size() - first;
    if (digits == 0 || digits > 15)
        return false;
    std::uint64_t whole = 0;
    for (std::size_t i = first; i < word.size(); ++i) {
        const auto digit = static_cast<std::uint32_t>(word[i]) - static_cast<std::uint32_t>(L'0');
        if (digit > 9)
            return false;
        whole = whole * 10 + digit;
    }
    const auto magnitude = static_cast<double>(whole);
    value = negative ? -magnitude : magnitude;
    return true;
}

// The process-wide state of RAND, LRAN and SETLRAN (0 at start). Shared by all shells without
// a lock: concurrent use only mixes the sequence.
std::uint32_t GetRandomState();
void SetRandomState(std::uint32_t state);
// Whether evaluating the text may use or change that state (it may call one of those
// functions): otherwise the text has the same value, or fails the same way, every time.
bool MayUseRandomState(std::wstring_view text);

// Reads a decimal number (optional sign, digits with an optional fraction, optional
// exponent) at cursor, independent of the process locale, and moves cursor past it. False,
// with cursor unchanged, when no digit stands there. Overflow gives an infinity.
bool ReadDecimal(const wchar_t*& cursor, double& value);

// The Bark scale of a frequency in Hz (0 at and below 0 Hz) and its inverse by bisection.
double HzToBark(double hz);
double BarkToHz(double bark);

// Conversions to 32-bit integers of the functions and bit operators. Truncation toward zero;
// values beyond the range saturate and NaN gives 0.
std::int32_t SaturateToInt32(double value);
// Bit operators: the integer part taken modulo 2^32 (so -1 is 0xFFFFFFFF); NaN and
// infinities give 0.
std::uint32_t WrapToUInt32(double value);

} // namespace qor
