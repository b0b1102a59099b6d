// Text form of compiled statements and sections.
#include "runtime/macro/MacroCodeDump.h"

#include "base/shell/CommandRegistry.h"
#include "base/text/TextUtils.h"
#include "platform/WideFormat.h"
#include "runtime/macro/MacroCode.h"

namespace qor {

namespace {

// Indexed by statement kind, so the order has to follow the MST_ values up to MST_EXIT.
constexpr const wchar_t* kKindNames[] = {
    L"COMMAND",
    L"GOTO",
    L"IF_GOTO",
    L"IFNOT_GOTO",
    L"GOTO_LABEL",
    L"EXIT",
};

// Declared ahead because lists and statements call each other: an inline operand holds a whole
// statement.
void AppendStatement(std::wstring& out, const SMacroStatement& statement);

void AppendList(std::wstring& out, const SMacroOperandList& list, bool marked)
{
    out += L'[';
    bool first = true;
    for (const SMacroOperand& operand : list) {
        if (!first)
            out += L' ';
        first = false;
        switch (operand.type) {
        case MOP_TEXT:
            out += L"T\"";
            AppendSourceText(out, operand.text, ESourceForm::compiled);
            out += L'"';
            break;
        case MOP_VARIABLE:
            out += L"V\"";
            AppendSourceText(out, operand.text, ESourceForm::compiled);
            out += L'"';
            break;
        case MOP_INLINE:
            out += L"I{";
            // An inline operand without a statement is written as I{}.
            if (operand.statement)
                AppendStatement(out, *operand.statement);
            out += L'}';
            break;
        default:
            out += FormatW(L"?%d", operand.type);
        }
    }
    out += L']';
    if (marked)
        out += L'*';
}

void AppendStatement(std::wstring& out, const SMacroStatement& statement)
{
    const int kind = statement.Kind();
    // A kind beyond the table is written as "?" and not used as an index.
    out += kind <= MST_EXIT ? kKindNames[kind] : L"?";
    // In a finished section the target is a statement number; before CMacroCompiler::Finish it is
    // still a jump label index.
    if (kind >= MST_GOTO && kind <= MST_IFNOT_GOTO)
        out += FormatW(L" %d", statement.target);
    if (!statement.assign.empty()) {
        out += L' ';
        AppendList(out, statement.assign, statement.HasFlag(MSF_ASSIGN_MARKED));
        out += L" :=";
    }
    if (statement.HasFlag(MSF_BUILTIN)) {
        // The statement keeps the command's data pointer and not its name, so the name is looked
        // up backwards in the registry; "?" stands for a pointer that is not found there.
        const SIdNode* node = GetShellCommandRegistry().FindByData(statement.builtin);
        out += L" builtin ";
        out += node ? std::wstring(node->Name()) : std::wstring(L"?");
    }
    if (!statement.command.empty()) {
        out += L' ';
        AppendList(out, statement.command, statement.HasFlag(MSF_COMMAND_MARKED));
    }
}

} // namespace

std::wstring DumpMacroStatement(const SMacroStatement& statement)
{
    std::wstring out;
    AppendStatement(out, statement);
    return out;
}

std::wstring DumpMacroCode(const CMacroCode& code)
{
    std::wstring out;
    int number = 0;
    for (const SMacroStatement& statement : code.GetStatements()) {
        out += FormatW(L"%d L%d ", number++, statement.line + 1);
        AppendStatement(out, statement);
        out += L'\n';
    }
    // The name is copied into a string because %s needs a terminated text, which a view does not
    // promise. The copy lives until the whole expression has been evaluated.
    for (const SIdNode* node = code.GetPlainLabels().GetHead(); node; node = node->next)
        out += FormatW(L"label %s %d L%d\n", std::wstring(node->Name()).c_str(),
            CMacroCode::LabelStatement(*node), CMacroCode::LabelLine(*node) + 1);
    // Member names are stored without their prefix, so it is fetched by name and printed directly
    // in front, as in "member public_RUN 3 L8".
    for (const SIdNode* node = code.GetMemberLabels().GetHead(); node; node = node->next)
        out += FormatW(L"member %s%s %d L%d\n", code.GetLabelVisibilityName(node->Name()),
            std::wstring(node->Name()).c_str(), CMacroCode::LabelStatement(*node),
            CMacroCode::LabelLine(*node) + 1);
    return out;
}

} // namespace qor
