// The texts of printouts and the printer's failure, shared by graphs and displays.
#pragma once

namespace qor {

// The document of a printout a script asks for (a graph's or a display's PRINT request).
inline constexpr wchar_t kPrintDocumentName[] = L"QOr Graphics Printout";
// The document of a printout chosen in a graph's Copy/Print dialog.
inline constexpr wchar_t kDialogPrintDocumentName[] = L"QOr Graphics Print";
inline constexpr wchar_t kNoPrinterText[] = L"Could not open default printer";

} // namespace qor
