#include "zelatom/AtomMakers.h"
#include "zelatom/AtomPrototypes.h"

namespace qor {

namespace {

const SAtomClass kParAtoms[] = {
    { L"PAR", L"RMSB", MakeRmsbPrototype,
        L"Band levels of an amplitude spectrum (direct, equal-width or constant-ratio bands), one table row "
        L"per step." },
    { L"PAR", L"F0SIFT", MakeF0SiftPrototype,
        L"The fundamental frequency of one frame per step by inverse-filter autocorrelation (SIFT)." },
    { L"PAR", L"F0HGRID", MakeF0HGridPrototype,
        L"The fundamental frequency that best explains a list of spectral peaks." },
    { L"PAR", L"FORMANTS", MakeFormantsPrototype,
        L"Formant tracks linked from per-frame candidates, written into a table when the run stops." },
};

const SAtomClass kDataIOAtoms[] = {
    { L"IO", L"IN2TABLE", MakeIn2TablePrototype,
        L"Stores its inputs into an extended TABLE item: one entry per step, or whole columns." },
    { L"IO", L"TABLE2OUT", MakeTable2OutPrototype,
        L"Delivers numeric cells of a TABLE item as numbers, vectors or an array, or one entry or field per "
        L"step." },
    { L"IO", L"NSEND", MakeNSendPrototype, L"Copies every numeric input to its output in every N-th step." },
    { L"IO", L"NPOST", MakeNPostPrototype,
        L"Every N-th step, writes the numeric inputs as a row into a TABLE item." },
    { L"IO", L"TRIGGER", MakeTriggerPrototype,
        L"A threshold detector with hysteresis that posts ON and OFF events or stops the run." },
};

const SAtomClass kWaveIOAtoms[] = {
    { L"SF", L"RSIGIN", MakeRsiginPrototype, L"A frame of a WAVE item centred on a position." },
    { L"SF", L"ASIGIN", MakeAsiginPrototype, L"Consecutive frames of a WAVE item." },
    { L"SF", L"CSIGIN", MakeCsiginPrototype, L"Frames of a WAVE item, the first centred on its start." },
    { L"SF", L"SSIGIN", MakeSsiginPrototype, L"A frame of a WAVE item that slides by a step." },
    { L"SF", L"RTSIGIN", MakeRtsiginPrototype,
        L"Blocks of a mono or stereo WAVE item as it is recorded or played." },
    { L"SF", L"SIGOUT", MakeSigoutPrototype,
        L"Numbers, vectors or array columns written as channels into a WAVE item." },
    { L"SF", L"RTSIGOUT", MakeRtsigoutPrototype,
        L"Blocks of one or two channels into a mono or stereo WAVE item until it is full." },
    { L"SF", L"RESAMPLE", MakeResamplePrototype,
        L"A mono WAVE item converted to the rate of another by band-limited interpolation." },
    { L"SF", L"MIXALL", MakeMixallPrototype,
        L"The sum, average or weighted sum of vectors and array columns." },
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
