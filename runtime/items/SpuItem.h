// SPU items as the item list sees them: the units are made and driven by the interpreter's
// NEW and SPU commands; what only needs the item list is here.
#pragma once

namespace qor {

class CItemHost;
struct SIdNode;

// The release of an SPU item (the kind's row; shell thread): a unit whose thread still runs
// stays (kSpuStillActive); otherwise it leaves the list and goes.
int ReleaseSpuItem(CItemHost& host, SIdNode* node);

} // namespace qor
