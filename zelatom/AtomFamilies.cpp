#include "zelatom/AtomMakers.h"
#include "zelatom/AtomPrototypes.h"

namespace qor {

namespace {

const SAtomClass kParAtoms[] = {
    { L"RMSB", MakeRmsbPrototype },
    { L"F0SIFT", MakeF0SiftPrototype },
    { L"F0HGRID", MakeF0HGridPrototype },
    { L"FORMANTS", MakeFormantsPrototype },
};

const SAtomClass kDataIOAtoms[] = {
    { L"IN2TABLE", MakeIn2TablePrototype },
    { L"TABLE2OUT", MakeTable2OutPrototype },
    { L"NSEND", MakeNSendPrototype },
    { L"NPOST", MakeNPostPrototype },
    { L"TRIGGER", MakeTriggerPrototype },
};

const SAtomClass kWaveIOAtoms[] = {
    { L"RSIGIN", MakeRsiginPrototype },
    { L"ASIGIN", MakeAsiginPrototype },
    { L"CSIGIN", MakeCsiginPrototype },
    { L"SSIGIN", MakeSsiginPrototype },
    { L"RTSIGIN", MakeRtsiginPrototype },
    { L"SIGOUT", MakeSigoutPrototype },
    { L"RTSIGOUT", MakeRtsigoutPrototype },
    { L"RESAMPLE", MakeResamplePrototype },
    { L"MIXALL", MakeMixallPrototype },
};

} // namespace

std::span<const SAtomClass> WaveIOAtoms()
{
    return kWaveIOAtoms;
}

std::span<const SAtomClass> ParAtoms()
{
    return kParAtoms;
}

std::span<const SAtomClass> DataIOAtoms()
{
    return kDataIOAtoms;
}

} // namespace qor
