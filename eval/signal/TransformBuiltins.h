// The transform built-ins: "FFT", "IFFT", "DFT", "Cepstrum", "DCT" and "NPow2". Signals are
// columns (a matrix is transformed column by column); spectra use the CCS layout of CRealFFT.
#pragma once

#include "eval/core/BuiltinTable.h"

namespace qor {

bool SpectrumOf(const SBuiltinCall& call); // "FFT"(x[, n, kind, delay, wrap, ref])
bool SignalOfSpectrum(const SBuiltinCall& call); // "IFFT"(s[, polar, delay, halfmod])
bool DiscreteFourier(const SBuiltinCall& call); // "DFT"(x[, mode])
bool CepstrumOf(const SBuiltinCall& call); // "Cepstrum"(s[, skip], keep)
bool CosineTransform(const SBuiltinCall& call); // "DCT"(x[, n, inverse])
bool PowerOfTwoAbove(const SBuiltinCall& call); // "NPow2"(x)

} // namespace qor
