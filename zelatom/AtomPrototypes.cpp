/*
 * Gathers the atom families into one list and fills the prototype registry from it. AtomFamilies
 * builds its table on the first call and returns the same one afterwards. RegisterAtomPrototypes
 * walks it family by family and row by row, so the order of the lines here is the order of
 * registration.
 */
#include "zelatom/AtomPrototypes.h"

#include "runtime/spu/SPAtom.h"

namespace qor {

std::span<const std::span<const SAtomClass>> AtomFamilies()
{
    // One line per family.
    static const std::span<const SAtomClass> families[] = {
        MathElementwiseAtoms(),
        SpectrumAtoms(),
        MathReductionAtoms(),
        MathAveragingAtoms(),
        DspAnalysisAtoms(),
        DspGeneratorAtoms(),
        DspConversionAtoms(),
        MathLevelAtoms(),
        DspTransformAtoms(),
        DspPoleZeroAtoms(),
        ParAtoms(),
        DataIOAtoms(),
        WaveIOAtoms(),
        FilterBankAtoms(),
        PhaseVocoderAtoms(),
        MulacAtoms(),
        RealTimeAudioAtoms(),
        MuxAtoms(),
        DenoiseAtoms(),
        XcorrAtoms(),
        GeneratorAtoms(),
        IrmorvikAtoms(),
        SegmentationAtoms(),
        UserAtoms(),
        PitchAtoms(),
        NumacArrayAtoms(),
        NumacSourceAtoms(),
        NumacBeamAtoms(),
        NumacEarAtoms(),
        UserExampleAtoms(),
        CochlearVocoderAtoms(),
        AudioDescriptorAtoms(),
        WaveletAtoms(),
        AudioDescriptorFrameAtoms(),
        AudioEventAtoms(),
    };
    // The span points into the array, which must therefore stay static.
    return families;
}

void RegisterAtomPrototypes(CAtomPrototypeRegistry& registry)
{
    for (const std::span<const SAtomClass>& family : AtomFamilies())
        for (const SAtomClass& atomClass : family)
            registry.Add(atomClass.name, atomClass.make());
}

} // namespace qor
