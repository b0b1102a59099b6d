// The order-analysis built-ins for rotating machines: "Ticks2F1" (rotation frequency from a
// tacho pulse signal), "ASp2OSp" and "Sig2OSp" (order spectra from an amplitude spectrum or a
// signal) and "OTrack1" (levels of given orders).
#pragma once

#include "eval/core/BuiltinTable.h"

namespace qor {

// "Ticks2F1"(ticks, fs, pulses[, blockLength, hop])
bool TicksToRotation(const SBuiltinCall& call);
// "ASp2OSp"(spectrum, binWidth, rotation[, orderStep, orders, fill])
bool AmplitudeToOrderSpectrum(const SBuiltinCall& call);
// "Sig2OSp"(signal, fs, rotation[, orderStep, orders, fill])
bool SignalToOrderSpectrum(const SBuiltinCall& call);
// "OTrack1"(spectrum, binWidth, rotation, orders[, width, floor])
bool OrderTrack(const SBuiltinCall& call);

} // namespace qor
