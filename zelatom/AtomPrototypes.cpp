#include "zelatom/AtomPrototypes.h"

#include "zellib/base/TextUtils.h"
#include "zellib/core/IdList.h"
#include "zellib/spu/SPAtom.h"

namespace qor {

void RegisterAtomPrototypes(CAtomPrototypeRegistry& registry)
{
    const std::span<const SAtomClass> families[] = { MathElementwiseAtoms(), SpectrumAtoms(),
        MathReductionAtoms(), MathAveragingAtoms(), DspAnalysisAtoms(), DspGeneratorAtoms(),
        DspConversionAtoms(), MathLevelAtoms(), DspTransformAtoms(), DspPoleZeroAtoms(), DenoiseAtoms(),
        XcorrAtoms(), GeneratorAtoms(), IrmorvikAtoms(), SegmentationAtoms(), UserAtoms() };
    for (const SAtomTypeName& type : AtomTypeNames()) {
        for (const std::span<const SAtomClass>& family : families) {
            for (const SAtomClass& atomClass : family) {
                if (EqualIdNames(atomClass.name, type.name))
                    registry.Add(type.name, atomClass.make());
            }
        }
    }
}

} // namespace qor
