// The rows of the item kinds whose commands and queries are the interpreter's own: TABLE,
// FILE, VALUE, SPU and INSTANCE items, and the number items that carry numeric results between
// statements.
#pragma once

namespace qor {

class CItemKindRegistry;

// Adds the rows to registry; false when a kind has a row already. At start-up, before the
// first environment exists.
[[nodiscard]] bool RegisterCoreItemKinds(CItemKindRegistry& registry);

} // namespace qor
