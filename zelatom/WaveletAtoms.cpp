// The wavelet and time-frequency analysis atoms and the formant synthesiser.
#include "zelatom/AtomMakers.h"
#include "zelatom/AtomPrototypes.h"

namespace qor {

namespace {

// Each row holds a group, the atom's name, the function that makes its prototype, a summary, and
// three texts: the call line, the ports and the errors. Neighbouring string literals join into one
// text, and only a comma starts the next, so a comma lost or added shifts the texts. The \n inside
// a text separates the ports. The texts repeat facts set in code: for WLANA and CCANA the input
// order of kWlanaInputs and kCcanaInputs, defaults such as HOPSIZE=32, the block limit of 100000
// and the -1000 for zero. A change there has to be made here too.
const SAtomClass kWaveletAtoms[] = {
    { L"USER", L"MORLET", MakeMorletPrototype,
        L"Wavelet analysis of a signal frame at a grid of frequencies.",
        { L"MORLET X SP SR DF FB LB F0 ACUT TYPE O FMT MAMI MAMX MPV",
            L"X: the signal frame, read each step; a vector; the transform is taken at its centre sample "
            L"n/2\n"
            L"SP[samples]: the position of the frame's first sample in the signal, read each step (0 when "
            L"not a number), for the phases referred to the signal's start; a number at set-up\n"
            L"SR[Hz]: the sampling rate, a number\n"
            L"DF[Hz]: the frequency step of the grid, above 0\n"
            L"FB: the first grid index, a whole number of 1 or more; the frequencies are FB DF to LB DF\n"
            L"LB: the last grid index, a whole number, at least FB + 1, with LB DF at most SR/2\n"
            L"F0: the number of carrier cycles k0 of the kernel (for family 3 the derivative order), giving "
            L"a k0 above 0\n"
            L"ACUT: the kernel extent in normalised time, above 0\n"
            L"TYPE: the wavelet family, a whole number {0: morlet; 1: generalised Gaussian; 2: laplace; 3: "
            L"n-th derivative of the Gaussian; 4: Mexican hat; 5: corrected Morlet; 6: second Morlet "
            L"variant}\n"
            L"O: the order of the generalised Gaussian, above 0 for family 1; a number\n"
            L"FMT: what WR and WI give, a whole number; the phase is -pi to pi {0: real and imaginary parts "
            L"(also any number not listed); 1: power and phase; 2: real part, WI 0; 3: imaginary part, WI 0; "
            L"4: power, WI 0; 5: phase, WI 0; 6: power and the phase referred to the signal's start; 7: "
            L"level in dB and phase; 8: level in dB and the referred phase; 9: the referred phase, WI 0; 10: "
            L"power and phase}\n"
            L"MAMI=0: the least magnitude whose phase is kept, 0 or more\n"
            L"MAMX=1: the largest magnitude whose phase is kept, MAMI to 1\n"
            L"MPV[rad]=0: the phase given where the magnitude is outside MAMI to MAMX\n"
            L"WR: the first value of FMT at every frequency; a vector of LB - FB + 1\n"
            L"WI: the second value of FMT at every frequency; a vector of LB - FB + 1\n"
            L"FR[Hz]: the frequencies; a vector, fixed at set-up\n"
            L"BW: k0 times each frequency; a vector, fixed at set-up\n"
            L"TW: each frequency divided by 2 pi k0; a vector, fixed at set-up",
            L"101: X not a vector, SP to FMT not numbers, FB, LB, TYPE or FMT not whole numbers, TYPE "
            L"not 0 to 6, a bad frequency grid, k0, ACUT or (for family 1) O not above 0, too long a "
            L"kernel, or MAMI or MAMX out of range" } },
    { L"TEST", L"KLATTSYN", MakeKlattSynPrototype,
        L"Formant synthesis of speech (Klatt), one frame of parameters per step.",
        { L"KLATTSYN SR N SYNMODE OUTMODE TCONFIG TFRAME PARINDEX",
            L"SR[Hz]: the sampling rate, 1 or more\n"
            L"N[samples]: the samples made each step, 1 or more\n"
            L"SYNMODE=loop: which entry of TFRAME each step takes, a keyword (or its beginning) or its "
            L"number {loop: entry PARINDEX, 0; list: every entry once in order, then the run ends, 1; "
            L"listloop: every entry in order, again from the first after the last, 2}\n"
            L"OUTMODE=all: the tap of the synthesiser that Y gives, a keyword (or its beginning) or its "
            L"number {all: 0; voice: 1; aspiration: 2; frics: 3; glotout: 4; par_glotout: 5; outbypas: 6; "
            L"sourc: 7}\n"
            L"TCONFIG: the name of an extended TABLE item of exactly 3 fields ID, NumVal and StrVal: "
            L"synthesismodel (StrVal cascadeparallel: cascade-parallel with 5 cascade formants, else all "
            L"parallel), nfcascade (the number of cascade formants), glsource (StrVal impulsive, sampled, "
            L"else natural), samplefactor, f0flutter, and any parameter name with the value it keeps\n"
            L"TFRAME: the name of a TABLE item with one numeric field per parameter, named F0 (Hz), AV, F1, "
            L"B1 to F6, B6, FNZ, BNZ, FNP, BNP, ASP, Kopen, Aturb, TLT, AF, Kskew, A1, B1p to A6, B6p, ANP, "
            L"AB, AVp and Gain0; values are rounded to whole numbers, a missing field or value counts as -1; "
            L"at least one entry for list and listloop\n"
            L"PARINDEX=0: the entry of TFRAME for loop, counted from 0; read each step, an index outside the "
            L"table keeping the one before\n"
            L"Y: the synthesised samples; a vector of N\n"
            L"I: the number of the frame of the step, counted from 0 (always 0 for loop); a number\n"
            L"T[s]: the time of the frame, I N / SR; a number",
            L"101: SR or N below 1, PARINDEX not a number, SYNMODE or OUTMODE not a known keyword, "
            L"TCONFIG not an extended TABLE item of those 3 fields, TFRAME not a TABLE item, or TFRAME "
            L"empty for list or listloop" } },
    { L"TEST", L"WLANA", MakeWlanaPrototype,
        L"Wavelet coefficients of a mono WAVE item at a grid, list or table of frequencies.",
        { L"WLANA WAVE HOPSIZE ITYP MAXSIZE FTYP FCNT FPAR1 FPAR2 WTYP F0 ACUT ORDER USEDS OTYP AMAX AREF "
          L"K0FLAG K0",
            L"WAVE: the name of a mono WAVE item, read in blocks as the frames need it\n"
            L"HOPSIZE[samples]=32: the hop between frames, 1 or more\n"
            L"ITYP=begin: where the frames sit, a keyword (or its beginning) or its number {begin: the first "
            L"frame starts with the first sample, 0; center: the frames are centred on the hops, the signal "
            L"padded with zeros at both ends, 1}\n"
            L"MAXSIZE[samples]=-1: the most samples read at once; below 1 the whole sound up to 100000, in "
            L"whole steps of the octave pyramid\n"
            L"FTYP=rangeDelta: the analysis frequencies, a keyword (or its beginning) or its number "
            L"{rangeDelta: FCNT from FPAR1 to FPAR2 in equal steps, 0; rangeQuotient: FCNT from FPAR1 to "
            L"FPAR2 in equal ratios, 1; delta: FCNT from FPAR1 in steps of FPAR2, 2; quotient: FCNT from "
            L"FPAR1 in ratios of FPAR2, 3; vector: the list FPAR1, 4; tableFF0: the frequencies and their k0 "
            L"of the TABLE item FPAR1, 5}\n"
            L"FCNT=1: the number of grid frequencies\n"
            L"FPAR1[Hz]=80: the first frequency; for vector a vector, or the name of a TABLE item whose "
            L"field 0 holds at least 2 frequencies; for tableFF0 the name of a TABLE item with 2 numeric "
            L"fields, frequency and k0\n"
            L"FPAR2=8000: the last frequency in Hz, or the step or ratio of the grid\n"
            L"WTYP=morlet: the wavelet family, a keyword (or its beginning) or its number {morlet: 0; "
            L"gaussgeneral: 1; laplace: 2; gaussNderiv: 3; mexicanhat: 4; gouppillaud: 5; morletii: 6}\n"
            L"F0=5: the number of carrier cycles k0 of the kernels (for gaussNderiv the derivative order); "
            L"not read for tableFF0\n"
            L"ACUT=3: the kernel extent in normalised time\n"
            L"ORDER=2: the order of the generalised Gaussian; not read for tableFF0\n"
            L"USEDS=No: whether each frequency is analysed on the octave level of the decimated signal that "
            L"suits it {No: at the full rate; Yes: decimated}\n"
            L"OTYP=RealImag: what Y1 and Y2 give, a keyword (or its beginning) or its number {RealImag: real "
            L"and imaginary parts times AMAX, 0; LinAmpPhase: magnitude times AMAX and phase referred to the "
            L"signal's start, 1; LogAmpPhase: 20 log10(AMAX magnitude / AREF) in dB (-1000 for 0) and phase, "
            L"2}\n"
            L"AMAX=1: the gain of the coefficients, above 0\n"
            L"AREF=1: the reference magnitude of LogAmpPhase, above 0\n"
            L"K0FLAG=none: whether k0 changes across the frequencies, a keyword (or its beginning) or its "
            L"number {none: 0; delta: by K0 added from one frequency to the next, 1; quotient: by the factor "
            L"K0, 2}\n"
            L"K0=0: the step or factor of K0FLAG\n"
            L"Y1: the first value of OTYP at every frequency; a vector of one value per frequency\n"
            L"Y2: the second value of OTYP at every frequency; a vector of one value per frequency\n"
            L"F[Hz]: the analysis frequencies; a vector, fixed at set-up\n"
            L"LMAX[samples]: the frame length of the full-rate level, fixed at set-up; a number\n"
            L"I: the number of frames analysed so far (1 after the first step); a number\n"
            L"N: the number of frames the sound gives, fixed at set-up; a number\n"
            L"SR[Hz]: the sampling rate of WAVE; a number",
            L"101: WAVE names no mono WAVE item, HOPSIZE below 1, a keyword input not a known keyword, "
            L"a number input not a number, AMAX or AREF not above 0, fewer than 2 listed frequencies, a "
            L"bad FPAR1 for tableFF0, or settings the analyser refuses" } },
    { L"TEST", L"CCANA", MakeCcanaPrototype,
        L"One spectrum of a Wigner-Ville or Choi-Williams distribution per frame.",
        { L"CCANA WAVE HOPSIZE ITYP IFLT MAXSIZE DTYP LSIG WSIG LSMO WSMO EPS DB AMAX AREF",
            L"WAVE: the name of a mono WAVE item, read in blocks as the frames need it\n"
            L"HOPSIZE[samples]=32: the hop between frames, 1 or more\n"
            L"ITYP=begin: where the frames sit, a keyword (or its beginning) or its number {begin: the first "
            L"frame starts with the first sample, 0; center: the frames are centred on the hops, the signal "
            L"padded with zeros at both ends, 1}\n"
            L"IFLT=none: the conditioning of the signal, a keyword (or its beginning) or its number {none: "
            L"0; doublesrate: at twice the rate, 1; halfbandwidth: half the band, 2; analyticsignal: the "
            L"analytic signal, 3}\n"
            L"MAXSIZE[samples]=-1: the most samples read at once; below 1 the whole sound up to 100000\n"
            L"DTYP=wignerville: the distribution, a keyword (or its beginning) or its number {wignerville: "
            L"the pseudo or smoothed-pseudo Wigner-Ville distribution, 0; choiwilliams: the Choi-Williams "
            L"distribution, 1}\n"
            L"LSIG[samples]=SR/10: the length of the lag window\n"
            L"WSIG=rectangle: the lag window, a keyword (or its beginning) or its number {rectangle: 0; "
            L"hanning: 1; hamming: 2}\n"
            L"LSMO[samples]=LSIG/20: the length of the smoothing\n"
            L"WSMO: for wignerville the smoothing window, a keyword as WSIG (default rectangle); for "
            L"choiwilliams the kernel parameter sigma, a number (default 1)\n"
            L"EPS=1e-8: the threshold of the Choi-Williams kernel; read for choiwilliams only\n"
            L"DB=No: whether Y is a level {No: amplitudes times AMAX; Yes: 20 log10(AMAX amplitude / AREF) "
            L"in dB, -1000 for 0}\n"
            L"AMAX=1: the gain of the spectrum, above 0\n"
            L"AREF=1: the reference amplitude of DB, above 0\n"
            L"Y: the amplitude spectrum of the distribution at the centre of the frame; a vector\n"
            L"DT: set to 0 at set-up and not changed\n"
            L"DF: set to 0 at set-up and not changed\n"
            L"LMAX[samples]: the frame length of the full-rate level, fixed at set-up; a number\n"
            L"I: the number of frames analysed so far (1 after the first step); a number\n"
            L"N: the number of frames the sound gives, fixed at set-up; a number\n"
            L"SR[Hz]: the sampling rate of WAVE; a number",
            L"101: WAVE names no mono WAVE item, HOPSIZE below 1, a keyword input not a known keyword, "
            L"a number input not a number, AMAX or AREF not above 0, or settings the analyser refuses" } },
};

} // namespace

// Gives other files a view of the table, which itself is local to this one. Nothing is copied and
// the caller owns nothing: the rows have static storage, so the span stays valid until the program
// ends, and its elements are const.
std::span<const SAtomClass> WaveletAtoms()
{
    // The span takes its length from the array type, so a row added to the table is included
    // without a count to update.
    return kWaveletAtoms;
}

} // namespace qor
