// errors.md: every result code with its message text, from the message table.
#include "base/codes/ErrorCodes.h"
#include "base/codes/ErrorMessages.h"
#include "tools/qor-reference/Reference.h"

namespace qor::reference {

// Success, the numbered codes and the text for unknown codes come from three sources, so they are
// written in three steps.
std::string MakeErrorsPage()
{
    std::string page = "# Result codes\n\n"
                       "Every command and item command gives a result code in `RC`: 0 for success, "
                       "otherwise one of the codes below. A code with 32768 (0x8000) added is the "
                       "warning form of the same code: it reads like the code but does not fail the "
                       "statement. EMSG gives the text of a code. Codes that count as warnings on their "
                       "own are marked.\n\n";
    page += "| code | text | warning |\n|---|---|---|\n";
    // Code 0 has its own constant and lies outside the range of the loop below.
    page += "| 0 | " + MarkdownCell(kSuccessMessage) + " | |\n";
    // The count is also the highest code, so the upper bound is included. Codes without the
    // warning mark get an empty last cell.
    for (int code = 1; code <= kErrorMessageCount; ++code)
        page += "| " + std::to_string(code) + " | " + MarkdownCell(GetErrorMessageText(code)) + " | "
            + (IsWarningCode(code) ? "yes" : "") + " |\n";
    page += "\nAny other code: " + MarkdownCell(kUnknownCodeMessage) + "\n";
    return page;
}

} // namespace qor::reference
