#include "zelatom/AtomPrototypes.h"

namespace qor {

std::span<const SAtomClass> DspAnalysisAtoms()
{
    return {};
}

} // namespace qor
