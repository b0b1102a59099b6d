/*
 * Turns the parameter words of a linear-prediction item into flags and numbers, then builds a
 * synthesizer from them. ReadLpcGain fills the gain part of an SLpcSetup through the two word
 * readers, and LoadLpcSynthesizer makes the object from the finished setup and loads its frames.
 * Flags are only ORed in, so those a caller set earlier survive.
 */
#include "sound/wave/SequenceLpc.h"

#include "base/number/SimpleEval.h"
#include "base/text/TextUtils.h"
#include "runtime/items/ShellTable.h"

namespace qor {

namespace {

enum { kGainNormal, kGainConstant, kGainFactor, kGainNormalize };

// Flags and whether the mode takes the gain value, by gain mode (kGainNormal for no match).
struct SGainMode {
    int flags;
    bool takesValue;
};
// Indexed by the enum above, so both must keep the same order.
constexpr SGainMode kGainModes[] = {
    { 0, false },
    { LPC_CONSTANT_GAIN, true },
    { LPC_SCALE_GAIN, true },
    { LPC_NORMALIZE_GAIN, true },
};

} // namespace

double LpcNumber(const SequenceParams& params, std::size_t i, double fallback)
{
    double value = fallback;
    // Returns fallback itself, so whatever a failed evaluation left in value does not matter.
    if (i >= params.size() || params[i].empty() || params[i] == L"*" || !EvaluateDouble(params[i], value))
        return fallback;
    return value;
}

int LpcKeyword(const SequenceParams& params, std::size_t i, std::initializer_list<const wchar_t*> keywords)
{
    return i < params.size() ? FindKeyword(params[i], keywords, 0) : -1;
}

void ReadLpcGain(const SequenceParams& params, std::size_t first, const CShellTable& table, SLpcSetup& setup)
{
    setup.gainField = first < params.size() ? table.FindField(params[first]) : -1;
    // Without a gain column the mode and weighting words are not read: with first = 4 only word 6,
    // the value, counts.
    if (setup.gainField < 0) {
        setup.flags |= LPC_CONSTANT_GAIN;
        setup.gainValue = LpcNumber(params, first + 2, 1);
        return;
    }
    int mode = LpcKeyword(params, first + 1, { L"normal", L"constant", L"factor", L"normalize" });
    // A missing or unknown mode gives -1, which must not reach the table as an index.
    if (mode < 0)
        mode = kGainNormal;
    setup.flags |= kGainModes[mode].flags;
    setup.gainValue = kGainModes[mode].takesValue ? LpcNumber(params, first + 2, 1) : 1;
    // Index 1 is "energy"; "linear", a missing word or another word leaves the flag clear.
    if (LpcKeyword(params, first + 3, { L"linear", L"energy" }) == 1)
        setup.flags |= LPC_GAIN_IS_ENERGY;
}

std::unique_ptr<CLpcSynthesizer> LoadLpcSynthesizer(
    const CShellTable& table, const SLpcSetup& setup, double rate)
{
    auto synthesizer = std::make_unique<CLpcSynthesizer>(
        setup.flags, rate, setup.frameLength, setup.f0Value, setup.gainValue);
    if (!synthesizer->LoadFromTable(
            &table, setup.coefficientField, setup.order, setup.f0Field, setup.gainField))
        return nullptr;
    return synthesizer;
}

} // namespace qor
