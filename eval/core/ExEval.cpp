/*
 * Runs one evaluation from text to result or error code. SetExpression stores the text, and
 * Evaluate either runs a cached program of its shape or parses it from m_cursor, then takes the
 * operand's value into m_result. Failing steps record a code in m_error and return false, while
 * exceptions are turned into codes in Evaluate. A text has to be set before Evaluate, and again
 * after ReleaseExpression.
 */
#include "eval/core/ExEval.h"

#include <exception>
#include <new>
#include <string_view>

#include "base/codes/ErrorCodes.h"
#include "eval/core/ExEvalChars.h"
#include "platform/Text.h"
#include "platform/UserPrompt.h"

namespace qor {

CExEval::CExEval(CEvalNameResolver* resolver, const CBuiltinTable& builtins)
    : m_resolver(resolver)
    , m_builtins(builtins)
{
}

void CExEval::OnShellDeath(CShell* /*shell*/)
{
}

bool CExEval::SetExpression(const wchar_t* text)
{
    return SetExpression(text ? std::wstring_view(text) : std::wstring_view());
}

namespace {

// Drops leading and trailing blanks and tabs and makes every inner run of them one blank, in
// place: the text written never overtakes the text read.
void NormalizeBlanks(std::wstring& text)
{
    wchar_t* out = text.data();
    wchar_t* const begin = out;
    bool pendingBlank = false;
    for (const wchar_t c : text) {
        if (c == L' ' || c == L'\t') {
            // A run of blanks counts only once something was written, and is written out only when
            // another character follows, so "  a   b " becomes "a b".
            pendingBlank = out != begin;
            continue;
        }
        if (pendingBlank)
            *out++ = L' ';
        pendingBlank = false;
        *out++ = c;
    }
    text.resize(static_cast<std::size_t>(out - begin));
}

} // namespace

bool CExEval::SetExpression(std::wstring&& text)
{
    ClearResult();
    m_expression = std::move(text);
    // Normalising waits until GetExpression, since a cached program runs on the text as it was
    // given.
    m_normalized = false;
    m_hasExpression = true;
    return true;
}

const std::wstring& CExEval::GetExpression() const
{
    if (!m_normalized) {
        NormalizeBlanks(m_expression);
        m_normalized = true;
    }
    return m_expression;
}

std::wstring CExEval::ReleaseExpression()
{
    // Evaluate fails with kEmptyExpression from here until a new text is set; the last result and
    // error stay readable.
    m_hasExpression = false;
    std::wstring text = std::move(m_expression);
    m_expression.clear();
    m_normalized = true;
    return text;
}

bool CExEval::SetExpression(std::wstring_view text)
{
    ClearResult();
    m_expression.assign(text);
    m_normalized = false;
    m_hasExpression = true;
    return true;
}

void CExEval::ClearResult()
{
    m_result.Free();
    m_error = 0;
    m_errorDetail.clear();
}

bool CExEval::Fail(int code)
{
    m_error = code;
    return false;
}

bool CExEval::Evaluate()
{
    if (!m_hasExpression)
        return Fail(kEmptyExpression);
    m_error = 0;
    m_errorDetail.clear();
    m_cursor = 0;
    m_nesting = 0;
    m_result.Free();

    bool ok = false;
    // Exceptions end the evaluation with a code; one already set by the failing step stays.
    auto failWith = [this](int code) {
        if (m_error == 0)
            m_error = code;
    };
    try {
        CEvalOperand value;
        if (const SEvalProgram* program = nullptr; FindProgram(program)) {
            ok = RunProgram(*program, value);
        } else {
            GetExpression(); // the descent reads the normalised text
            if (m_resolver)
                m_resolver->BeginEvaluation(m_expression);
            EvalSource source = nullptr;
            ok = ParseConditional(value, source);
            if (ok) {
                SkipBlank();
                // A complete expression with text left behind it is an error, not a partial
                // result.
                if (!AtEnd())
                    ok = Fail(kEndOfExpressionExpected);
            }
        }
        // Still inside the try, because a pending chain is computed here and may run out of
        // memory.
        if (ok)
            m_result = value.Take(m_spare);
    } catch (const std::bad_alloc&) {
        failWith(1);
    } catch (const qorNumberAccessError& e) {
        m_errorDetail = e.Text();
        failWith(18);
    } catch (const std::exception& e) {
        m_errorDetail = FromUtf8(e.what());
        failWith(18);
    } catch (...) {
        AskUser(L"Evaluating the EVAL expression \"" + GetExpression()
                + L"\" lead to an unnamed exception. (This message will not be shown in the release version)",
            L"", PromptButtons::Ok);
        failWith(18);
    }
    if (!ok)
        m_result.Free();
    // When Take throws, ok is still true, so validity decides: m_result was freed at the start and
    // never assigned.
    return m_result.IsValid();
}

} // namespace qor
