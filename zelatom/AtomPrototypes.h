// Registration of the atom classes: each family lists its classes, one row per type (family
// prefix, type name, maker, description); the start-up registers one prototype of each, in
// family order.
#pragma once

#include <memory>
#include <span>

#include "base/text/ArgumentHelp.h"
#include "runtime/spu/AtomRegistry.h"
#include "runtime/spu/SPAtom.h"

namespace qor {

struct SAtomClass {
    const wchar_t* family; // the prefix of the class name ("MATH" of CSPAtomMATHADD)
    const wchar_t* name; // the type name a definition uses; unique without regard to case
    std::unique_ptr<CSPAtom> (*make)();
    const wchar_t* description; // one line for the reference
    SArgumentHelp help {}; // the atom's line in a definition, its ports (inputs and outputs), its codes
};

// The maker of a row: a prototype of T that creates atoms with the ports T declares.
template <class T> std::unique_ptr<CSPAtom> MakePrototype()
{
    return CSPAtom::MakePrototype<T>();
}

// The classes of each family.
std::span<const SAtomClass> MathElementwiseAtoms();
std::span<const SAtomClass> SpectrumAtoms();
std::span<const SAtomClass> MathReductionAtoms();
std::span<const SAtomClass> MathAveragingAtoms();
std::span<const SAtomClass> DspAnalysisAtoms();
std::span<const SAtomClass> DspGeneratorAtoms();
std::span<const SAtomClass> DspConversionAtoms();
std::span<const SAtomClass> MathLevelAtoms();
std::span<const SAtomClass> DspTransformAtoms();
std::span<const SAtomClass> DspPoleZeroAtoms();
std::span<const SAtomClass> DenoiseAtoms();
std::span<const SAtomClass> XcorrAtoms();
std::span<const SAtomClass> GeneratorAtoms();
std::span<const SAtomClass> IrmorvikAtoms();
std::span<const SAtomClass> SegmentationAtoms();
std::span<const SAtomClass> UserAtoms();
std::span<const SAtomClass> ParAtoms();
std::span<const SAtomClass> DataIOAtoms();
std::span<const SAtomClass> WaveIOAtoms();
std::span<const SAtomClass> FilterBankAtoms();
std::span<const SAtomClass> PhaseVocoderAtoms();
std::span<const SAtomClass> MulacAtoms();
std::span<const SAtomClass> RealTimeAudioAtoms();
std::span<const SAtomClass> MuxAtoms();
std::span<const SAtomClass> PitchAtoms();
std::span<const SAtomClass> NumacArrayAtoms();
std::span<const SAtomClass> NumacSourceAtoms();
std::span<const SAtomClass> NumacBeamAtoms();
std::span<const SAtomClass> NumacEarAtoms();
std::span<const SAtomClass> UserExampleAtoms();
std::span<const SAtomClass> CochlearVocoderAtoms();
std::span<const SAtomClass> AudioDescriptorAtoms();
std::span<const SAtomClass> AudioDescriptorFrameAtoms();
std::span<const SAtomClass> AudioEventAtoms();
std::span<const SAtomClass> WaveletAtoms();

// Every family of classes this program has.
std::span<const std::span<const SAtomClass>> AtomFamilies();

// Fills the registry with one prototype of every atom class of the families, under its type
// name. Called once by the start-up; the registry is emptied with
// CAtomPrototypeRegistry::Clear after the last shell has ended.
void RegisterAtomPrototypes(CAtomPrototypeRegistry& registry);

} // namespace qor
