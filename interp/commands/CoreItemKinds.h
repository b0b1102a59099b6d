// The registration of the item kinds whose item commands are the interpreter's own: TABLE,
// FILE, VALUE, SPU and INSTANCE items, and the number items that carry numeric results between
// statements. Their rows live beside the items (runtime/items/ItemKindRows.h).
#pragma once

namespace qor {

class CItemKindRegistry;

// Adds the rows, with the interpreter's item commands attached, to registry; false when a kind has a row
// already. At start-up, before the first environment exists.
[[nodiscard]] bool RegisterCoreItemKinds(CItemKindRegistry& registry);

} // namespace qor
