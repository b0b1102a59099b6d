// The item kinds of a synthesised sequence, made from the parameter words of SIGNAL.
#pragma once

#include <memory>

#include "sound/files/SFIOSequence.h"

namespace qor {

class CSoundFile;

// Item kinds in the order of SIGNAL's kind words.
enum ESequenceItemKind {
    SQI_PAUSE,
    SQI_VALUE,
    SQI_RECTANGLE,
    SQI_TRIANGLE,
    SQI_NOISE,
    SQI_TONE,
    SQI_SEGMENT,
    SQI_WAVE,
    SQI_TABLE,
    SQI_LPSYN,
};

// What an item may draw on: the current sound file (Segment), another WAVE item's stream
// (Wave), a table item (Table), and the sequence the item joins.
struct SSequenceItemSource {
    CSoundFile* file = nullptr;
    CSFIO* wave = nullptr;
    CShellTable* table = nullptr;
    const CSFIO* sequence = nullptr;
};

// The item of kind with its flags; null for an unknown kind. An item whose parameters were
// refused is returned invalid.
std::unique_ptr<CSFIOSQI> MakeSequenceItem(
    int kind, const SequenceParams& params, int flags, double rate, const SSequenceItemSource& source);

} // namespace qor
