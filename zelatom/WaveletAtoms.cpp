// The wavelet and time-frequency analysis atoms and the formant synthesiser.
#include "zelatom/AtomMakers.h"
#include "zelatom/AtomPrototypes.h"

namespace qor {

namespace {

const SAtomClass kWaveletAtoms[] = {
    { L"USER", L"MORLET", MakeMorletPrototype,
        L"Wavelet analysis of a signal frame at a grid of frequencies." },
    { L"TEST", L"KLATTSYN", MakeKlattSynPrototype,
        L"Formant synthesis of speech (Klatt), one frame of parameters per step." },
    { L"TEST", L"WLANA", MakeWlanaPrototype,
        L"Wavelet coefficients of a mono WAVE item at a grid, list or table of frequencies." },
    { L"TEST", L"CCANA", MakeCcanaPrototype,
        L"One spectrum of a Wigner-Ville or Choi-Williams distribution per frame." },
};

} // namespace

std::span<const SAtomClass> WaveletAtoms()
{
    return kWaveletAtoms;
}

} // namespace qor
