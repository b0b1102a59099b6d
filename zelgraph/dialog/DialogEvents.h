// How a script dialog rewrites the events of its controls before they reach the shell: the
// controls report control ids (item id + 1000), scripts see item ids. GUI thread; pure.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qor {

// Rewrites data (a number) or text (a heap text, may be null) of the shell event message in
// place. Texts are re-read with bounded fields; a text that does not scan stays as it was.
void RewriteDialogEvent(std::uint32_t message, long& data, std::unique_ptr<std::wstring>& text);

} // namespace qor
