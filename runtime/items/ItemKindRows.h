// The rows of the item kinds whose items live in this folder: TABLE, FILE, VALUE, SPU and
// INSTANCE items, and the number items that carry numeric results between statements. Their
// item commands run the interpreter's statements, so a row comes without its command: the
// interpreter attaches it when it registers the row at start-up.
#pragma once

#include "runtime/items/ItemKind.h"

namespace qor {

SItemKind TableItemKind();
SItemKind FileItemKind();
SItemKind ValueItemKind();
SItemKind SpuItemKind();
SItemKind InstanceItemKind();
SItemKind NumberItemKind();

} // namespace qor
