// CSPAtomADESC: the base of the audio-descriptor atoms. Their preparation checks everything in
// the second pass and fails without a text of its own (the unit reports the failed step);
// storage that runs out while the buffers are made is reported as such.
#pragma once

#include <new>

#include "zelatom/FilterAtom.h"

namespace qor {

class CSPAtomADESC : public CSPAtomFLT {
public:
    bool Prepare() final
    {
        if (GetState() == ATOM_CREATED) {
            FirstPass();
            return PassDone();
        }
        if (GetState() != ATOM_HALF_PREPARED)
            return false;
        SetInvalid();
        try {
            if (!SecondPass())
                return false;
        } catch (const std::bad_alloc&) {
            return Fail(L"failed to create buffers (short on storage?)", __LINE__);
        }
        return PassDone();
    }

protected:
    CSPAtomADESC()
        : CSPAtomFLT(L"Lib_ADesc")
    {
    }

    // The first pass: outputs a first guess may shape for the atoms that follow.
    virtual void FirstPass() { }
    // The checks and buffers; false fails the preparation silently.
    virtual bool SecondPass() = 0;
};

} // namespace qor
