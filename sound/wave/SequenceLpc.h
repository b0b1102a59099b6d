// Linear-prediction synthesis and filtering for sequence items: the flags word and values a
// synthesizer is made with, read from the parameter words of SIGNAL ... LPSyn and FILTER /S,
// and the synthesizer loaded from the table of frames.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>

#include "dsp/lpc/LpcSynthesizer.h"
#include "sound/files/SFIOSequence.h"

namespace qor {

// What a synthesizer is made with and what it loads from its table.
struct SLpcSetup {
    int flags = 0;
    double f0Value = 0;
    double gainValue = 1;
    int frameLength = 0;
    int coefficientField = -1;
    int order = 0;
    int f0Field = -1;
    int gainField = -1;
};

// The gain part from the words at first (gain field, gain mode, gain value, weighting): no
// field, or a word that is no field of table: constant gain (the value, 1 by default);
// modes "constant", "factor" and "normalize" take the value, "normal" or another word the
// gain column as it is; "energy" with a field square-roots the gains.
void ReadLpcGain(const SequenceParams& params, std::size_t first, const CShellTable& table, SLpcSetup& setup);

// The synthesizer made from setup at rate and loaded from table; null when the load is
// refused. The caller holds the table's lock.
std::unique_ptr<CLpcSynthesizer> LoadLpcSynthesizer(
    const CShellTable& table, const SLpcSetup& setup, double rate);

// Parameter i as a number, fallback when it is missing, "*" or cannot be read.
double LpcNumber(const SequenceParams& params, std::size_t i, double fallback);
// The index of parameter i among keywords (FindKeyword), -1 when missing or none matches.
int LpcKeyword(const SequenceParams& params, std::size_t i, std::initializer_list<const wchar_t*> keywords);

} // namespace qor
