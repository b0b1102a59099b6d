// The wavelet and time-frequency analysis atoms and the formant synthesiser.
#include "zelatom/AtomMakers.h"
#include "zelatom/AtomPrototypes.h"

namespace qor {

namespace {

const SAtomClass kWaveletAtoms[] = {
    { L"MORLET", MakeMorletPrototype },
    { L"KLATTSYN", MakeKlattSynPrototype },
    { L"WLANA", MakeWlanaPrototype },
    { L"CCANA", MakeCcanaPrototype },
};

} // namespace

std::span<const SAtomClass> WaveletAtoms()
{
    return kWaveletAtoms;
}

} // namespace qor
