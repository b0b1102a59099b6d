// The prototype makers of the atoms whose classes live in files of their own; the family
// lists (AtomFamilies.cpp) register them by type name.
#pragma once

#include <memory>

namespace qor {

class CSPAtom;

// PAR family
std::unique_ptr<CSPAtom> MakeRmsbPrototype();
std::unique_ptr<CSPAtom> MakeF0SiftPrototype();
std::unique_ptr<CSPAtom> MakeF0HGridPrototype();
std::unique_ptr<CSPAtom> MakeFormantsPrototype();
// USER family
std::unique_ptr<CSPAtom> MakePeriodsPrototype();
// Where the texts of the pitch, period and perturbation atoms say they come from.
inline constexpr const wchar_t* kBredanSource = L"lib_spatomBredan";
// IO family
std::unique_ptr<CSPAtom> MakeIn2TablePrototype();
std::unique_ptr<CSPAtom> MakeTable2OutPrototype();
std::unique_ptr<CSPAtom> MakeNSendPrototype();
std::unique_ptr<CSPAtom> MakeNPostPrototype();
std::unique_ptr<CSPAtom> MakeTriggerPrototype();
// SF family
std::unique_ptr<CSPAtom> MakeAsiginPrototype();
std::unique_ptr<CSPAtom> MakeSsiginPrototype();
std::unique_ptr<CSPAtom> MakeCsiginPrototype();
std::unique_ptr<CSPAtom> MakeRsiginPrototype();
std::unique_ptr<CSPAtom> MakeRtsiginPrototype();
std::unique_ptr<CSPAtom> MakeSigoutPrototype();
std::unique_ptr<CSPAtom> MakeRtsigoutPrototype();
std::unique_ptr<CSPAtom> MakeMixallPrototype();
std::unique_ptr<CSPAtom> MakeResamplePrototype();
// wavelet and synthesis atoms
std::unique_ptr<CSPAtom> MakeMorletPrototype();
std::unique_ptr<CSPAtom> MakeKlattSynPrototype();
std::unique_ptr<CSPAtom> MakeWlanaPrototype();
std::unique_ptr<CSPAtom> MakeCcanaPrototype();

} // namespace qor
