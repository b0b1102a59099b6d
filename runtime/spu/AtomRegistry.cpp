#include "runtime/spu/AtomRegistry.h"

#include <iterator>

#include "base/IdList.h"
#include "base/TextUtils.h"
#include "runtime/spu/SPAtom.h"

namespace qor {

namespace {

constexpr SAtomTypeName kAtomTypeNames[] = {
    { L"UTIL", L"DELAY" },
    { L"MATH", L"ABS" },
    { L"MATH", L"TRUNC" },
    { L"MATH", L"ROUND" },
    { L"MATH", L"ADD" },
    { L"MATH", L"SUB" },
    { L"MATH", L"MUL" },
    { L"MATH", L"DIV" },
    { L"MATH", L"MOD" },
    { L"MATH", L"POW" },
    { L"MATH", L"LOG" },
    { L"MATH", L"LENGTH" },
    { L"MATH", L"SUM" },
    { L"MATH", L"RMS" },
    { L"MATH", L"DOT" },
    { L"MATH", L"RANGE" },
    { L"MATH", L"STAT" },
    { L"MATH", L"MIX" },
    { L"MATH", L"AVR" },
    { L"MATH", L"PPM" },
    { L"MATH", L"LIMITER" },
    { L"MATH", L"AGCR" },
    { L"MATH", L"SELECTAB" },
    { L"MATH", L"MASKABC" },
    { L"MATH", L"EXSTAT" },
    { L"MATH", L"ZEROCROSS" },
    { L"MATH", L"ACNV" },
    { L"DSP", L"STEPS" },
    { L"DSP", L"UCONV" },
    { L"DSP", L"NOISE" },
    { L"DSP", L"TONE" },
    { L"DSP", L"VMERGE" },
    { L"DSP", L"VSPLIT" },
    { L"DSP", L"WINDOW" },
    { L"DSP", L"FFTPAR" },
    { L"DSP", L"SPECTRUM" },
    { L"DSP", L"CEPSTRUM" },
    { L"DSP", L"WIGNER" },
    { L"DSP", L"HILBERT" },
    { L"DSP", L"LPCOEFS" },
    { L"DSP", L"LPSPECTRUM" },
    { L"DSP", L"PZTF" },
    { L"DSP", L"CCONV" },
    { L"DSP", L"PEAKS" },
    { L"DSP", L"DCTRANS" },
    { L"DSP", L"AWEIGHTS" },
    { L"RT", L"WAVEIN2" },
    { L"RT", L"WAVEOUT2" },
    { L"RT", L"MUXIN" },
    { L"RT", L"MUXOUT" },
    { L"SF", L"RSIGIN" },
    { L"SF", L"ASIGIN" },
    { L"SF", L"CSIGIN" },
    { L"SF", L"SSIGIN" },
    { L"SF", L"RTSIGIN" },
    { L"SF", L"SIGOUT" },
    { L"SF", L"RTSIGOUT" },
    { L"SF", L"RESAMPLE" },
    { L"SF", L"MIXALL" },
    { L"IO", L"TABLE2OUT" },
    { L"IO", L"IN2TABLE" },
    { L"IO", L"NSEND" },
    { L"IO", L"NPOST" },
    { L"IO", L"TRIGGER" },
    { L"PAR", L"RMSB" },
    { L"PAR", L"F0SIFT" },
    { L"PAR", L"F0HGRID" },
    { L"PAR", L"FORMANTS" },
    { L"PAR", L"SPBCOEFS" },
    { L"ASC", L"ASEG1" },
    { L"FLT", L"FFANA" },
    { L"FLT", L"FFSYN" },
    { L"FLT", L"PVANA" },
    { L"FLT", L"PVSYN" },
    { L"FLT", L"FFTFILTER1" },
    { L"FLT", L"DENOISE1" },
    { L"FLT", L"DENOISE2" },
    { L"FLT", L"XCORR" },
    { L"TG", L"ADDSYN" },
    { L"TG", L"SHEPARD" },
    { L"TG", L"FUNGEN1" },
    { L"PSA", L"IRMORVIK" },
    { L"ADESC", L"ADSET1" },
    { L"ADESC", L"ADSET2" },
    { L"ADESC", L"ADPAR1" },
    { L"ADESC", L"ADASEG" },
    { L"ADESC", L"ADANA1" },
    { L"ADESC", L"ADANA2" },
    { L"ADESC", L"ADANA3" },
    { L"ADESC", L"ADRECORD" },
    { L"TEST", L"WLANA" },
    { L"TEST", L"CCANA" },
    { L"TEST", L"CISIM1" },
    { L"TEST", L"KLATTSYN" },
    { L"NUMAC_", L"CALIBS" },
    { L"NUMAC_", L"MACSM1" },
    { L"NUMAC_", L"MACSM2" },
    { L"NUMAC_", L"MACSM3" },
    { L"NUMAC_", L"MACSMMF" },
    { L"NUMAC_", L"MACSMTEST" },
    { L"NUMAC_", L"MACSMSIMU" },
    { L"NUMAC_", L"FASTDSBF" },
    { L"NUMAC_", L"HRTFR1" },
    { L"FLT", L"MULACGA" },
    { L"FLT", L"MULACGS" },
    { L"FLT", L"MULACRTA" },
    { L"FLT", L"MULACRTS" },
    { L"FLT", L"MULACRTALOG" },
    { L"USER", L"MYATOM" },
    { L"USER", L"MORLET" },
    { L"USER", L"LARGEIN2TABLE" },
    { L"USER", L"LARGETABLE2OUT" },
    { L"USER", L"F0AC" },
    { L"USER", L"PERIODS" },
    { L"USER", L"PERTURBATION" },
    { L"USER", L"IF" },
};

static_assert(std::size(kAtomTypeNames) == 116);

} // namespace

std::span<const SAtomTypeName> AtomTypeNames()
{
    return kAtomTypeNames;
}

bool CAtomPrototypeRegistry::Add(std::wstring_view name, std::unique_ptr<CSPAtom> prototype)
{
    if (!prototype || !prototype->IsPrototype() || name.empty() || Find(name))
        return false;
    m_prototypes.push_back(SEntry { std::wstring(name), std::move(prototype) });
    return true;
}

const CSPAtom* CAtomPrototypeRegistry::Find(std::wstring_view name) const
{
    for (const SEntry& entry : m_prototypes)
        if (EqualIdNames(entry.name, name))
            return entry.prototype.get();
    return nullptr;
}

void CAtomPrototypeRegistry::Clear()
{
    m_prototypes.clear();
}

CAtomPrototypeRegistry& AtomPrototypeRegistry()
{
    static CAtomPrototypeRegistry registry;
    return registry;
}

const CSPAtom* FindAtomPrototype(std::wstring_view name)
{
    return AtomPrototypeRegistry().Find(name);
}

} // namespace qor
