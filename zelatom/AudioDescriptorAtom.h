// CSPAtomADESC: the base of the audio-descriptor atoms. Their second preparation pass checks
// everything and fails without a text of its own (the unit reports the failed pass); storage
// that runs out while the buffers are made is reported as such.
#pragma once

#include <new>

#include "zelatom/FilterAtom.h"

namespace qor {

class CSPAtomADESC : public CSPAtomFLT {
protected:
    CSPAtomADESC()
        : CSPAtomFLT(L"Lib_ADesc")
    {
    }

    // The checks and buffers of the second pass; false fails it silently.
    virtual bool Configure() = 0;

private:
    bool SecondPass() final
    {
        try {
            return Configure();
        } catch (const std::bad_alloc&) {
            return Fail(L"failed to create buffers (short on storage?)", __LINE__);
        }
    }
};

} // namespace qor
