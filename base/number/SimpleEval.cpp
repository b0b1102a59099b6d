#include "base/number/SimpleEval.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <ctime>
#include <iterator>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "base/codes/ErrorCodes.h"
#include "base/shell/PlanSwitch.h"
#include "base/text/KeywordTables.h"
#include "base/text/TextUtils.h"

namespace qor {

namespace {

// Bracket and sign nesting beyond this would only exhaust the stack of the calling thread.
constexpr int kMaxDepth = 256;

std::atomic<std::uint32_t> g_randomState { 0 };

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}
bool IsHexDigit(wchar_t c)
{
    return IsDigit(c) || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}
int HexValue(wchar_t c)
{
    if (IsDigit(c))
        return c - L'0';
    return (c | 0x20) - L'a' + 10;
}
bool IsWordChar(wchar_t c)
{
    return IsDigit(c) || IsLetterChar(c);
}
bool SameLetter(wchar_t a, wchar_t b)
{
    return LowerChar(a) == LowerChar(b);
}

// --- Random numbers -------------------------------------------------------------------

std::uint32_t RandomStep(std::uint32_t v)
{
    return (25173u * v + 13849u) % 65536u;
}

double NextRandom()
{
    const std::uint32_t v = RandomStep(g_randomState.load(std::memory_order_relaxed));
    g_randomState.store(v, std::memory_order_relaxed);
    return v;
}

double Rand(double)
{
    return (NextRandom() / 65536.0 - 0.5) * 2.0;
}
double Lran(double)
{
    return NextRandom() / 65536.0;
}

// 0 seeds from the clock. A seed with a fraction uses the fraction's first 16 bits; a
// whole number uses itself modulo 65536, so that different whole seeds give different
// sequences (taking the fraction of a whole number would map all of them to one seed).
double SetLran(double x)
{
    std::uint32_t seed;
    if (x == 0)
        seed = static_cast<std::uint32_t>(std::time(nullptr));
    else if (!std::isfinite(x))
        seed = 0;
    else if (x != std::trunc(x))
        seed = static_cast<std::uint32_t>(std::fabs(std::fmod(x, 1.0)) * 65536.0);
    else
        seed = static_cast<std::uint32_t>(std::fmod(std::fabs(x), 65536.0));
    const std::uint32_t v = RandomStep(seed % 65536u);
    g_randomState.store(v, std::memory_order_relaxed);
    return v / 65536.0;
}

// --- Functions --------------------------------------------------------------------------

double Sin(double x)
{
    return std::sin(x);
}
double Cos(double x)
{
    return std::cos(x);
}
double Tan(double x)
{
    return std::tan(x);
}
double Asin(double x)
{
    return std::asin(x);
}
double Acos(double x)
{
    return std::acos(x);
}
double Atan(double x)
{
    return std::atan(x);
}
double Exp(double x)
{
    return std::exp(x);
}
double Log(double x)
{
    return std::log10(x);
}
double Ln(double x)
{
    return std::log(x);
}
double Sqrt(double x)
{
    return std::sqrt(x);
}
double Abs(double x)
{
    return std::fabs(x);
}
double Int(double x)
{
    return SaturateToInt32(x);
}
// Half away from zero: -2.5 gives -3 as 2.5 gives 3.
double Round(double x)
{
    return SaturateToInt32(std::round(x));
}
double Floor(double x)
{
    return std::floor(x);
}
double Db(double x)
{
    return std::pow(10.0, x / 20.0);
}
double Sinx(double x)
{
    return x == 0 ? 1.0 : std::sin(x) / x;
}
double Sign(double x)
{
    return x < 0 ? -1.0 : 1.0;
}
double Bit(double x)
{
    const double n = std::trunc(x);
    return n >= 0 && n <= 31 ? static_cast<double>(1u << static_cast<int>(n)) : 0.0;
}
bool IsCodeInRange(double x)
{
    return x > 0 && x < 480;
}
double IsErr(double x)
{
    return IsCodeInRange(x) && IsErrorCode(static_cast<int>(x)) ? 1.0 : 0.0;
}
double IsWarn(double x)
{
    return IsCodeInRange(x) && IsWarningCode(static_cast<int>(x)) ? 1.0 : 0.0;
}
double Npow2(double x)
{
    const double n = std::trunc(x);
    if (!(n > 0))
        return 0;
    if (std::isinf(n))
        return n;
    int exponent;
    const double mantissa = std::frexp(n, &exponent);
    return mantissa == 0.5 ? n : std::ldexp(1.0, exponent);
}
double Cent(double x)
{
    return x > -1000000 ? std::pow(2.0, x / 1200.0) : 0.0;
}

struct FunctionRow {
    int arguments;
    double (*apply)(double);
};

// In the order of the evaluator's keyword table, whose index selects the row.
constexpr FunctionRow kFunctions[] = {
    { 0, Rand }, // RAND
    { 0, Lran }, // LRAN
    { 1, SetLran }, // SETLRAN
    { 1, Sin }, // SIN
    { 1, Cos }, // COS
    { 1, Tan }, // TAN
    { 1, Asin }, // ASIN
    { 1, Acos }, // ACOS
    { 1, Atan }, // ATAN
    { 1, Exp }, // EXP
    { 1, Log }, // LOG
    { 1, Ln }, // LN
    { 1, Sqrt }, // SQRT
    { 1, Abs }, // ABS
    { 1, Int }, // INT
    { 1, Round }, // ROUND
    { 1, Db }, // DB
    { 1, Sinx }, // SINX
    { 1, Sinx }, // SINC
    { 1, Sign }, // SIGN
    { 1, HzToBark }, // HZ2BARK
    { 1, BarkToHz }, // BARK2HZ
    { 1, Bit }, // BIT
    { 1, Floor }, // FLOOR
    { 1, IsErr }, // ISERR
    { 1, IsErr }, // ISERROR
    { 1, IsWarn }, // ISWARNING
    { 1, IsWarn }, // ISWARN
    { 1, Npow2 }, // NPOW2
    { 1, Cent }, // CENT
};

// The row of a function name matched over its whole length without regard to case, by the
// keyword table.
const FunctionRow* FindFunctionInTable(std::wstring_view name)
{
    const CKeywordTable& table = GetKeywordTable(KeywordTableId::EvalFunctions);
    const int index = table.Find(name);
    if (index < 0 || index >= static_cast<int>(std::size(kFunctions))
        || table.GetKeyword(index).size() != name.size())
        return nullptr;
    return &kFunctions[index];
}

// A function name in lower case with the row the keyword table gives for it. Only a name
// equal to a keyword (without regard to case) has a row, so the names of the table are all
// the names there are to know: a word that is none of them (a text compared in a condition,
// say) is told so without the table's search for abbreviations.
constexpr std::size_t kLongestFunctionName = 12;
struct SFunctionName {
    std::array<wchar_t, kLongestFunctionName> lower {};
    std::size_t length = 0;
    const FunctionRow* row = nullptr;
};

// The names by their first (ASCII, lower-case) character.
using FunctionNameIndex = std::array<std::vector<SFunctionName>, 128>;

const FunctionNameIndex& FunctionNames()
{
    static const FunctionNameIndex names = [] {
        FunctionNameIndex found;
        const CKeywordTable& table = GetKeywordTable(KeywordTableId::EvalFunctions);
        for (int i = 0; i < table.GetCount(); ++i) {
            const std::wstring_view keyword = table.GetKeyword(i);
            const FunctionRow* row = FindFunctionInTable(keyword);
            if (!row || keyword.empty() || keyword.size() > kLongestFunctionName)
                continue;
            SFunctionName name;
            name.length = keyword.size();
            name.row = row;
            bool ascii = true;
            for (std::size_t c = 0; c < keyword.size(); ++c) {
                ascii = ascii && keyword[c] >= 0 && keyword[c] < 0x80;
                name.lower[c] = LowerChar(keyword[c]);
            }
            if (ascii)
                found[static_cast<std::size_t>(name.lower[0])].push_back(name);
        }
        return found;
    }();
    return names;
}

const FunctionRow* FindFunction(std::wstring_view name)
{
    if (name.empty() || name.size() > kLongestFunctionName)
        return FindFunctionInTable(name);
    std::array<wchar_t, kLongestFunctionName> lower {};
    for (std::size_t c = 0; c < name.size(); ++c) {
        // Names beyond ASCII take the table's own case mapping.
        if (name[c] < 0 || name[c] >= 0x80)
            return FindFunctionInTable(name);
        lower[c] = LowerChar(name[c]);
    }
    for (const SFunctionName& known : FunctionNames()[static_cast<std::size_t>(lower[0])]) {
        if (known.length == name.size()
            && std::equal(
                lower.begin(), lower.begin() + static_cast<std::ptrdiff_t>(name.size()), known.lower.begin()))
            return known.row;
    }
    return nullptr;
}

// --- Operators --------------------------------------------------------------------------

double Add(double a, double b)
{
    return a + b;
}
double Subtract(double a, double b)
{
    return a - b;
}
double Multiply(double a, double b)
{
    return a * b;
}
double Divide(double a, double b)
{
    return a / b;
}
double Modulus(double a, double b)
{
    return std::fmod(a, b);
}
double BitAnd(double a, double b)
{
    return WrapToUInt32(a) & WrapToUInt32(b);
}
double BitOr(double a, double b)
{
    return WrapToUInt32(a) | WrapToUInt32(b);
}
double Power(double a, double b)
{
    return std::pow(a, b);
}

struct OperatorRow {
    wchar_t symbol;
    int level;
    double (*apply)(double, double);
};

constexpr OperatorRow kOperators[] = {
    { L'+', 1, Add },
    { L'-', 1, Subtract },
    { L'*', 2, Multiply },
    { L'/', 2, Divide },
    { L'%', 2, Modulus },
    { L'&', 2, BitAnd },
    { L'|', 2, BitOr },
    { L'^', 3, Power },
};

// The row of each operator character, indexed by the character (all are ASCII): the parser
// asks after every operand.
constexpr std::array<const OperatorRow*, 128> kOperatorIndex = [] {
    std::array<const OperatorRow*, 128> index {};
    for (const OperatorRow& row : kOperators)
        index[static_cast<std::size_t>(row.symbol)] = &row;
    return index;
}();

const OperatorRow* FindOperator(wchar_t c)
{
    return c >= 0 && c < 128 ? kOperatorIndex[static_cast<std::size_t>(c)] : nullptr;
}

// --- Numbers ----------------------------------------------------------------------------

// A hexadecimal number after "0x" as C's unsigned conversion reads it: without digits
// only the "0" is taken. Saturates at the largest 64-bit value.
double ReadHex(const wchar_t*& cursor)
{
    const wchar_t* p = cursor + 2;
    if (!IsHexDigit(*p)) {
        ++cursor;
        return 0;
    }
    std::uint64_t value = 0;
    bool overflow = false;
    for (; IsHexDigit(*p); ++p) {
        if (value > (std::numeric_limits<std::uint64_t>::max() >> 4))
            overflow = true;
        value = (value << 4) | static_cast<std::uint64_t>(HexValue(*p));
    }
    cursor = p;
    return overflow ? static_cast<double>(std::numeric_limits<std::uint64_t>::max())
                    : static_cast<double>(value);
}

} // namespace

// A decimal number with optional fraction and exponent, independent of the process locale.
// Overflow gives infinity and underflow 0, as C's conversion does.
bool ReadDecimal(const wchar_t*& cursor, double& value)
{
    const wchar_t* p = cursor;
    {
        // A plain integer of up to 15 digits is exact as a double: no conversion needed.
        const wchar_t* q = p;
        const bool negative = *q == L'-';
        if (*q == L'-' || *q == L'+')
            ++q;
        const wchar_t* first = q;
        std::uint64_t whole = 0;
        while (IsDigit(*q) && q - first < 16)
            whole = whole * 10 + static_cast<std::uint64_t>(*q++ - L'0');
        const std::ptrdiff_t count = q - first;
        if (count > 0 && count <= 15 && *q != L'.' && *q != L'e' && *q != L'E' && !IsDigit(*q)) {
            const double magnitude = static_cast<double>(whole);
            value = negative ? -magnitude : magnitude;
            cursor = q;
            return true;
        }
    }
    std::string digits;
    if (*p == L'-' || *p == L'+')
        digits += static_cast<char>(*p++);
    const wchar_t* mantissaStart = p;
    while (IsDigit(*p))
        digits += static_cast<char>(*p++);
    if (*p == L'.') {
        digits += '.';
        ++p;
        while (IsDigit(*p))
            digits += static_cast<char>(*p++);
    }
    if (p == mantissaStart || (p == mantissaStart + 1 && *mantissaStart == L'.'))
        return false;
    const wchar_t* mantissaEnd = p;
    if (*p == L'e' || *p == L'E') {
        const wchar_t* q = p + 1;
        if (*q == L'+' || *q == L'-')
            ++q;
        if (IsDigit(*q)) {
            digits += 'e';
            for (const wchar_t* r = p + 1; r < q; ++r)
                digits += static_cast<char>(*r);
            while (IsDigit(*q))
                digits += static_cast<char>(*q++);
            p = q;
        }
    }
    const char* first = digits.data();
    if (*first == '+')
        ++first;
    double parsed = 0;
    const auto [end, error] = std::from_chars(first, digits.data() + digits.size(), parsed);
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for a double: decide by the position of the first
        // significant digit and the exponent.
        long long magnitude = 0;
        bool seenPoint = false, seenDigit = false;
        for (const wchar_t* r = mantissaStart; r < mantissaEnd; ++r) {
            if (*r == L'.') {
                seenPoint = true;
            } else if (!seenDigit && *r == L'0') {
                if (seenPoint)
                    --magnitude;
            } else {
                seenDigit = true;
                if (!seenPoint)
                    ++magnitude;
            }
        }
        long long exponent = 0;
        if (mantissaEnd < p) {
            const wchar_t* r = mantissaEnd + 1;
            const bool negative = *r == L'-';
            if (*r == L'+' || *r == L'-')
                ++r;
            for (; r < p; ++r)
                exponent = std::min(exponent * 10 + (*r - L'0'), 1LL << 40);
            if (negative)
                exponent = -exponent;
        }
        parsed = seenDigit && magnitude + exponent > 0 ? HUGE_VAL : 0.0;
        if (digits[0] == '-')
            parsed = -parsed;
    } else if (error != std::errc() || end != digits.data() + digits.size()) {
        return false;
    }
    value = parsed;
    cursor = p;
    return true;
}

std::int32_t SaturateToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

std::uint32_t WrapToUInt32(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double whole = std::fmod(std::trunc(value), 4294967296.0);
    const double positive = whole < 0 ? whole + 4294967296.0 : whole;
    return static_cast<std::uint32_t>(positive);
}

std::uint32_t GetRandomState()
{
    return g_randomState.load(std::memory_order_relaxed);
}
void SetRandomState(std::uint32_t state)
{
    g_randomState.store(state, std::memory_order_relaxed);
}

bool MayUseRandomState(std::wstring_view text)
{
    // RAND, LRAN and SETLRAN, matched by their whole names only, all hold "ran".
    for (std::size_t i = 0; i + 3 <= text.size(); ++i)
        if (LowerChar(text[i]) == L'r' && LowerChar(text[i + 1]) == L'a' && LowerChar(text[i + 2]) == L'n')
            return true;
    return false;
}

double HzToBark(double hz)
{
    if (!(hz > 0))
        return 0;
    return 13.0 * std::atan(0.00076 * hz) + 3.5 * std::atan(hz * hz / 56250000.0);
}

double BarkToHz(double bark)
{
    if (bark == 0)
        return 0;
    double low = 0, high = 25000, mid = 0;
    for (int step = 0; step < 24; ++step) {
        mid = (low + high) / 2;
        const double b = HzToBark(mid);
        if (bark > b)
            low = mid;
        if (bark < b)
            high = mid;
        if (std::fabs(bark - b) <= 0.00001)
            break;
    }
    return mid;
}

// --- CSimpleEval ------------------------------------------------------------------------------

CSimpleEval::CSimpleEval(const wchar_t* text, bool functionsAllowed)
    : m_functionsAllowed(functionsAllowed)
    , m_pi(std::acos(-1.0))
{
    if (text)
        SetText(text);
}

CSimpleEval::CSimpleEval(std::wstring_view text, bool functionsAllowed)
    : m_functionsAllowed(functionsAllowed)
    , m_pi(std::acos(-1.0))
{
    SetText(text);
}

namespace {

// Writes the normalised text to out (room for text.size() characters) and returns its
// length.
std::size_t NormalizeInto(std::wstring_view text, wchar_t* out)
{
    std::size_t length = 0;
    bool pendingBlank = false;
    for (wchar_t c : text) {
        if (c == L' ' || c == L'\t') {
            pendingBlank = length != 0;
            continue;
        }
        if (pendingBlank)
            out[length++] = L' ';
        pendingBlank = false;
        out[length++] = c;
    }
    return length;
}

} // namespace

void CSimpleEval::SetText(std::wstring_view text)
{
    // Normalising never lengthens a text.
    if (text.size() <= kShortText) {
        m_length = NormalizeInto(text, m_shortText);
        m_shortText[m_length] = 0;
        m_source = m_shortText;
        return;
    }
    m_longText.resize(text.size());
    m_length = NormalizeInto(text, m_longText.data());
    m_longText.resize(m_length);
    m_source = m_longText.c_str();
}

std::wstring CSimpleEval::Normalize(std::wstring_view text)
{
    std::wstring out(text.size(), L'\0');
    out.resize(NormalizeInto(text, out.data()));
    return out;
}

bool CSimpleEval::Evaluate()
{
    m_ok = false;
    m_error = 0;
    m_depth = 0;
    if (!m_source) {
        m_error = kNoExpression;
        return false;
    }
    try {
        const wchar_t* cursor = m_source;
        double value = 0;
        if (Parse(cursor, value, 0)) {
            if (*cursor == L' ')
                ++cursor;
            if (*cursor == 0) {
                m_result = value;
                m_ok = true;
            }
        }
    } catch (const std::bad_alloc&) {
        if (m_error == 0)
            m_error = kOutOfMemory;
    } catch (...) {
        if (m_error == 0)
            m_error = kParseException;
    }
    return m_ok;
}

bool CSimpleEval::Parse(const wchar_t*& cursor, double& value, int level)
{
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d)
            : depth(++d)
        {
        }
        ~DepthGuard() { --depth; }
    } guard(m_depth);
    if (m_depth > kMaxDepth) {
        SetError(kStackOverflow);
        return false;
    }

    for (int i = 0; i < 2 && *cursor == L' '; ++i)
        ++cursor;
    if (*cursor == 0) {
        SetError(kUnexpectedEnd);
        return false;
    }
    if (!ParseOperand(cursor, value))
        return false;

    for (;;) {
        if (*cursor == L' ')
            ++cursor;
        const OperatorRow* op = FindOperator(*cursor);
        // An operator that binds no tighter than this level belongs to the caller, which
        // makes every operator associate to the left.
        if (!op || op->level <= level)
            return true;
        ++cursor;
        double right = 0;
        if (!Parse(cursor, right, op->level))
            return false;
        value = op->apply(value, right);
    }
}

bool CSimpleEval::ParseOperand(const wchar_t*& cursor, double& value)
{
    const wchar_t c = cursor[0];
    if (c == L'0' && (cursor[1] == L'x' || cursor[1] == L'X')) {
        value = ReadHex(cursor);
        return true;
    }
    if (IsDigit(c) || (c == L'.' && IsDigit(cursor[1]))) {
        if (ReadDecimal(cursor, value))
            return true;
    }

    SetError(kConstantExpected);
    if (m_functionsAllowed) {
        if (SameLetter(c, L'p') && SameLetter(cursor[1], L'i') && !IsWordChar(cursor[2])) {
            cursor += 2;
            value = m_pi;
            return true;
        }
        if (SameLetter(c, L'e') && !IsWordChar(cursor[1])) {
            ++cursor;
            value = std::exp(1.0);
            return true;
        }
    }
    if (c == L'(') {
        ++cursor;
        if (!Parse(cursor, value, 0))
            return false;
        if (*cursor == L' ')
            ++cursor;
        if (*cursor != L')') {
            SetError(kBracketExpected);
            return false;
        }
        ++cursor;
        return true;
    }
    if (c == L'-' || c == L'!') {
        ++cursor;
        double operand = 0;
        if (!Parse(cursor, operand, 10))
            return false;
        value = c == L'-' ? -operand : static_cast<double>(~WrapToUInt32(operand));
        return true;
    }
    if (!m_functionsAllowed) {
        SetError(kUnknownFunction);
        return false;
    }
    return ParseFunction(cursor, value);
}

bool CSimpleEval::ParseFunction(const wchar_t*& cursor, double& value)
{
    if (*cursor == L' ')
        ++cursor;
    const wchar_t* nameStart = cursor;
    while (IsWordChar(*cursor))
        ++cursor;
    const FunctionRow* function = FindFunction(std::wstring_view(nameStart, cursor - nameStart));
    if (!function) {
        SetError(kUnknownFunction);
        return false;
    }

    int arguments = 0;
    double argument = 0;
    if (cursor[0] == L' ' && cursor[1] == L'(')
        ++cursor;
    if (*cursor == L'(') {
        ++cursor;
        if (*cursor == L' ')
            ++cursor;
        if (*cursor != L')') {
            if (!Parse(cursor, argument, 0))
                return false;
            arguments = 1;
            if (*cursor == L' ')
                ++cursor;
            if (*cursor != L')') {
                SetError(kBracketExpected);
                return false;
            }
        }
        ++cursor;
    }
    if (arguments != function->arguments) {
        SetError(arguments > function->arguments ? kTooManyArguments : kTooFewArguments);
        return false;
    }
    value = function->apply(argument);
    return true;
}

// --- Entry points ------------------------------------------------------------------------------

namespace {

bool IsBlankOrTab(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

// A whole number of up to 15 digits (exact as a double), negated when a minus sign stands
// right before it, as an operand of the parser reads it. The character after the digits
// must end the operand: the end, a blank or an operator.
inline bool ReadShortInteger(const wchar_t*& p, const wchar_t* end, double& value)
{
    const wchar_t* q = p;
    const bool negative = q < end && *q == L'-';
    q += negative;
    const wchar_t* const first = q;
    std::uint64_t whole = 0;
    for (; q < end; ++q) {
        const auto digit = static_cast<std::uint32_t>(*q) - static_cast<std::uint32_t>(L'0');
        if (digit > 9)
            break;
        whole = whole * 10 + digit;
    }
    const auto digits = q - first;
    if (digits == 0 || digits > 15 || (q < end && !IsBlankOrTab(*q) && !FindOperator(*q)))
        return false;
    const auto magnitude = static_cast<double>(whole);
    value = negative ? -magnitude : magnitude;
    p = q;
    return true;
}

inline void SkipBlanksAndTabs(const wchar_t*& p, const wchar_t* end)
{
    while (p < end && IsBlankOrTab(*p))
        ++p;
}

inline double ApplyOperator(const OperatorRow& op, double left, double right)
{
    // The two commonest operators without the call through the table.
    if (op.symbol == L'+')
        return left + right;
    if (op.symbol == L'-')
        return left - right;
    return op.apply(left, right);
}

// Whole numbers joined by operators from p on, read as CSimpleEval::Parse reads them at the
// given level: an operator that binds no tighter than the level is left to the caller, so
// every operator associates to the left. False at anything else (brackets, fractions,
// functions, a lone minus), which the parser then reads. The recursion is at most as deep as
// there are operator levels.
bool ReadShortChain(const wchar_t*& p, const wchar_t* end, double& value, int level)
{
    if (!ReadShortInteger(p, end, value))
        return false;
    for (;;) {
        SkipBlanksAndTabs(p, end);
        if (p == end)
            return true;
        const OperatorRow* op = FindOperator(*p);
        if (!op)
            return false;
        if (op->level <= level)
            return true;
        ++p;
        SkipBlanksAndTabs(p, end);
        double right = 0;
        if (!ReadShortChain(p, end, right, op->level))
            return false;
        value = ApplyOperator(*op, value, right);
    }
}

// The commonest numeric arguments, whole numbers joined by operators ("12", "12 + 1",
// "$x + $i * 2"), read without copying or normalising the text. The value is the one the
// parser computes: a unary minus binds tighter than any operator, operators of one level
// group to the left, and the same operator functions are applied in the same order. False
// for anything else, which the parser then reads.
bool ReadShortExpression(std::wstring_view text, double& value)
{
    const wchar_t* p = text.data();
    const wchar_t* const end = p + text.size();
    SkipBlanksAndTabs(p, end);
    return ReadShortChain(p, end, value, 0) && p == end;
}

bool StoreIntegerResult(double result, int& value, int* code)
{
    value = SaturateToInt32(result);
    if (result != std::trunc(result) || result != static_cast<double>(value)) {
        if (code)
            *code = kIntegerExpected;
        return false;
    }
    return true;
}

bool StoreInteger(CSimpleEval& eval, int& value, int* code)
{
    if (!eval.Evaluate()) {
        if (code)
            *code = eval.GetError();
        return false;
    }
    return StoreIntegerResult(eval.GetResult(), value, code);
}

bool StoreDouble(CSimpleEval& eval, double& value, int* code)
{
    if (!eval.Evaluate()) {
        if (code)
            *code = eval.GetError();
        return false;
    }
    value = eval.GetResult();
    return true;
}

} // namespace

bool EvaluateInteger(std::wstring_view text, int& value, int* code)
{
    if (double result = 0; PlansOn() && ReadShortExpression(text, result))
        return StoreIntegerResult(result, value, code);
    CSimpleEval eval(text, false);
    return StoreInteger(eval, value, code);
}

bool EvaluateInteger(const wchar_t* text, int& value, int* code)
{
    if (!text) {
        CSimpleEval eval(text, false);
        return StoreInteger(eval, value, code);
    }
    return EvaluateInteger(std::wstring_view(text), value, code);
}

bool EvaluateDouble(std::wstring_view text, double& value, int* code)
{
    if (double result = 0; PlansOn() && ReadShortExpression(text, result)) {
        value = result;
        return true;
    }
    CSimpleEval eval(text, true);
    return StoreDouble(eval, value, code);
}

bool EvaluateDouble(const wchar_t* text, double& value, int* code)
{
    if (!text) {
        CSimpleEval eval(text, true);
        return StoreDouble(eval, value, code);
    }
    return EvaluateDouble(std::wstring_view(text), value, code);
}

bool ReadNumber(std::wstring_view text, double& value)
{
    return !text.empty() && EvaluateDouble(text, value);
}

bool ReadInteger(std::wstring_view text, int& value)
{
    return !text.empty() && EvaluateInteger(text, value);
}

bool EvaluateShortExpression(std::wstring_view text, double& value)
{
    return ReadShortExpression(text, value);
}

namespace {

// ReadShortChain over steps already read: from step i on, at the given level.
double ShortTailChain(double value, const SShortTail& steps, std::size_t& i, int level)
{
    while (i < steps.count) {
        const OperatorRow& op = *FindOperator(steps.operators[i]);
        if (op.level <= level)
            break;
        double right = steps.operands[i++];
        right = ShortTailChain(right, steps, i, op.level);
        value = ApplyOperator(op, value, right);
    }
    return value;
}

} // namespace

bool ReadShortTail(std::wstring_view tail, SShortTail& steps)
{
    steps.count = 0;
    const wchar_t* p = tail.data();
    const wchar_t* const end = p + tail.size();
    // What may stand after a whole number's digits (ReadShortInteger).
    if (p < end && !IsBlankOrTab(*p) && !FindOperator(*p))
        return false;
    for (;;) {
        SkipBlanksAndTabs(p, end);
        if (p == end)
            return true;
        const OperatorRow* op = FindOperator(*p);
        if (!op || steps.count == SShortTail::kMaxSteps)
            return false;
        ++p;
        SkipBlanksAndTabs(p, end);
        double operand = 0;
        if (!ReadShortInteger(p, end, operand))
            return false;
        steps.operators[steps.count] = op->symbol;
        steps.operands[steps.count] = operand;
        ++steps.count;
    }
}

double EvaluateShortTail(double first, const SShortTail& steps)
{
    // Every operator binds tighter than level 0: the chain takes all the steps.
    std::size_t i = 0;
    return ShortTailChain(first, steps, i, 0);
}

bool EvaluateDouble(std::span<const tARGV_EX> words, double& value, int* code)
{
    if (!PlansOn())
        return EvaluateDouble(JoinArguments(words, true), value, code);
    // One plain word is its own text.
    if (words.size() == 1 && words[0].IsPlain())
        return EvaluateDouble(words[0].text, value, code);
    // Otherwise the joined text (which EvaluateDouble first reads in place when it is whole
    // numbers and operators); a command line of ordinary length is joined on the stack.
    constexpr std::size_t kStackText = 128;
    wchar_t text[kStackText];
    std::size_t length = 0;
    bool previousPlain = false;
    for (const tARGV_EX& word : words) {
        const bool blank = word.IsPlain() && previousPlain;
        if (length + blank + word.text.size() > kStackText)
            return EvaluateDouble(JoinArguments(words, true), value, code);
        if (blank)
            text[length++] = L' ';
        for (wchar_t c : word.text)
            text[length++] = c;
        previousPlain = word.IsPlain();
    }
    return EvaluateDouble(std::wstring_view(text, length), value, code);
}

} // namespace qor
