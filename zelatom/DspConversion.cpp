// The DSP atoms that convert values between scales:
//
//   CCONV     X, C, XTYPE, YTYPE -> Y            complex, power, amplitude and level spectra
//   UCONV     X, TYP, A, B -> Y                  physical and perceptual units
//   AWEIGHTS  F, A, TYP, W, MIMI -> Y, YMIN, YMAX  A or C weighting, hearing threshold or
//                                                loudness level of a spectrum
//
// A vector whose length preparation fixed is checked in every step: a changed length ends the
// step with a text and is never read or written past.
#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/hearing/FrequencyScales.h"
#include "dsp/hearing/FrequencyWeighting.h"
#include "dsp/hearing/LoudnessContours.h"
#include "platform/WideFormat.h"
#include "zelatom/AtomPrototypes.h"
#include "zelatom/DspAtom.h"

namespace qor {

namespace {

constexpr const wchar_t* kFile = L"DspConversion.cpp";

constexpr const wchar_t* kPortsY[] = { L"Y", nullptr };

// --- CCONV ------------------------------------------------------------------------------------

constexpr const wchar_t* kCconvInputs[] = { L"X", L"C", L"XTYPE", L"YTYPE", nullptr };
// GetKeywordParam yields a position in this list, which the code compares with ESpectrumKind, so
// both must keep the same order: Power is entry 1 and KIND_POWER is 1.
constexpr const wchar_t* kCconvTypes[] = { L"Complex", L"Power", L"LInear", L"LOgarithmic", nullptr };
constexpr int kCconvTable[] = {
    SIG_NUMBER, SIG_ANY, SIG_ANY, SIG_ANY, SIG_NUMBER, //
    SIG_VECTOR, SIG_ANY, SIG_ANY, SIG_ANY, SIG_VECTOR, //
};

enum ESpectrumKind { KIND_COMPLEX, KIND_POWER, KIND_LINEAR, KIND_LOG };

// SecondPass fixes the mode, both kinds, the scale and the lengths. Step then checks that the data
// still fit, gathers X and C into m_source, lets Convert fill m_target and copies the result to Y.
// A changed XTYPE, YTYPE or number C takes effect only with a new preparation.
class CSPAtomDSPCCONV final : public CSPAtomDSP {
public:
    static constexpr SAtomPorts kPorts { kCconvInputs, kPortsY, kStepAllPorts, DspSignature(kCconvTable, 2) };

    bool SecondPass() override
    {
        // The signature row serves as the mode, so kCconvTable must keep its number row at 0 and
        // its vector row at 1.
        m_mode = m_nSignature;
        if (!GetInput(3)->GetKeywordParam(m_from, kCconvTypes, KIND_COMPLEX)
            || !GetInput(4)->GetKeywordParam(m_to, kCconvTypes, KIND_LOG))
            return FailAt(L"bad third input (type), see documentation", kFile, __LINE__);
        const CSPData* x = InputData(1);
        const CSPData* c = InputData(2);
        const int cType = c ? c->GetType() : SPDATA_EMPTY;
        m_inputLength = m_mode == 1 ? x->GetLength() : 1;
        // Reset first, since an empty or vector C leaves it alone and would otherwise inherit the
        // factor of an earlier preparation.
        m_scale = 1;
        if (cType == SPDATA_NUMBER) {
            m_scale = c->GetNumber();
        } else if (cType == SPDATA_VECTOR) {
            // A vector C supplies imaginary parts, so it needs a Complex source and a vector X of
            // the same length: 4 real parts take 4 imaginary ones. This test is why the kinds are
            // read before C.
            if (m_mode != 1 || m_from != KIND_COMPLEX || c->GetLength() != x->GetLength())
                return Fail(FormatW(L"X and C must be vectors of same size but are %d and %d, respectively",
                    m_mode == 1 ? x->GetLength() : 1, c->GetLength()));
            m_mode = 2;
        } else if (cType != SPDATA_EMPTY) {
            return FailAt(L"C must be number or vector", kFile, __LINE__);
        }
        CSPData* y = GetOutput(1)->WaitForConsumers();
        int made = SPDATA_EMPTY;
        if (m_mode == 0) {
            made = y->SetNumber(0);
            m_outputLength = 1;
        } else {
            // Outside mode 2, l counts spectrum values: a Complex X of 8 numbers holds 4 values
            // and gives 4 powers, while 4 powers give a Complex Y of 8 numbers. The integer
            // division drops an unpaired last number, so a Complex X of 5 counts as 2 values.
            const int l = m_mode == 2 ? x->GetLength()
                                      : (m_from == KIND_COMPLEX ? x->GetLength() / 2 : x->GetLength());
            m_outputLength = m_mode == 2 ? l : (m_to == KIND_COMPLEX ? 2 * l : l);
            made = y->SetVectorFilled(m_outputLength, 0);
        }
        if (made == SPDATA_EMPTY)
            return FailAt(L"cannot create first output", kFile, __LINE__);
        return true;
    }

    EStep Step(InputSpan, OutputSpan) override
    {
        // Here in counts from 0, while GetInput and InputData count from 1: in[0] is X and in[1]
        // is C.
        return RunStep([this](const CSPData** in, CSPData& y) {
            const CSPData& x = *in[0];
            const int xLength = m_mode == 0 ? 1 : x.GetLength();
            const bool sizesKept = m_mode == 0
                ? x.GetType() == SPDATA_NUMBER
                : x.GetType() == SPDATA_VECTOR && xLength == m_inputLength && y.GetLength() == m_outputLength
                    && (m_mode != 2
                        || (in[1] && in[1]->GetType() == SPDATA_VECTOR && in[1]->GetLength() == xLength));
            if (!sizesKept) {
                m_pStepFailure = L"CCONV: the input X changed its size since preparation";
                return false;
            }
            // Source s of n values (complex sources as pairs) and destination buffer.
            const int n
                = m_mode == 0 ? (m_to == KIND_COMPLEX ? 2 : 1) : (m_mode == 2 ? xLength : m_outputLength);
            // Twice the largest count leaves room for the pairs of mode 2: 3 real and 3 imaginary
            // parts need 6 places. The zeros matter too, because a number X sets only m_source[0],
            // and a Complex source then reads m_source[1] as its imaginary part.
            m_source.assign(static_cast<std::size_t>(std::max({ n, xLength, 2 }) * 2), 0.0);
            if (m_mode == 2) {
                // Interleaves the parts into the pairs Convert expects: X = 1, 2 and C = 3, 4
                // become 1, 3, 2, 4.
                for (int k = 0; k < xLength; ++k) {
                    m_source[2 * k] = x.GetVector(0)[k];
                    m_source[2 * k + 1] = in[1]->GetVector(0)[k];
                }
            } else if (m_mode == 0) {
                m_source[0] = x.GetNumber();
            } else {
                std::copy(x.GetVector(0), x.GetVector(0) + xLength, m_source.begin());
            }
            m_target.assign(static_cast<std::size_t>(std::max(n, 2)), 0.0);
            Convert(m_source.data(), m_target.data(), n);
            if (m_mode == 0)
                return StoreNumber(y, m_target[0]);
            std::copy(m_target.begin(), m_target.begin() + m_outputLength, y.GetVector(0));
            return true;
        });
    }

private:
    // y[i] from s[i] for i < n (pairs for complex values), with the scale of the step used by
    // the first routine only.
    void Convert(const double* s, double* y, int n) const
    {
        // A copy, as the member must keep its value for the next step. Each routine sets c to 1
        // after applying it, so that a second one in the chain does not scale again.
        double c = m_scale;
        // Spreads count amplitudes at the front of y into pairs, in place. It has to run from the
        // end: 5, 7 becomes 5, 7, 7, 0 and then 5, 0, 7, 0, whereas a forward pass would overwrite
        // the 7 before reading it.
        const auto toComplex = [&](int count) {
            for (int i = count - 1; i >= 0; --i) {
                y[2 * i] = c * y[i];
                y[2 * i + 1] = 0;
            }
            c = 1;
        };
        const auto fromDecibel = [&](const double* from, int count) {
            for (int i = 0; i < count; ++i)
                y[i] = std::pow(10.0, c * from[i] / 20);
            c = 1;
        };
        // Expects powers. The floor of 1e-60 keeps zero and negative values out of the logarithm
        // and bounds the level at -600 dB. The source may be y itself, since each element is read
        // before it is written.
        const auto toDecibel = [&](const double* from, int count) {
            for (int i = 0; i < count; ++i)
                y[i] = 10 * std::log10(std::max(c * from[i], 1e-60));
            c = 1;
        };
        const auto squareRoot = [&](const double* from, int count) {
            for (int i = 0; i < count; ++i)
                y[i] = std::sqrt(c * from[i]);
            c = 1;
        };
        // Without a change of kind the factor is applied directly. On levels it multiplies the dB
        // value: c = 2 turns 10 dB into 20 dB.
        if (m_from == m_to) {
            for (int i = 0; i < n; ++i)
                y[i] = c * s[i];
            return;
        }
        switch (m_from) {
        case KIND_COMPLEX:
            // The factor belongs to the amplitude, so it enters the power squared: c = 2 with the
            // pair 3, 4 gives 4 * 25 = 100. After c is set to 1, this power becomes the amplitude
            // 10 or the level 20 dB.
            for (int i = 0; i < n; ++i)
                y[i] = c * c * (s[2 * i] * s[2 * i] + s[2 * i + 1] * s[2 * i + 1]);
            c = 1;
            if (m_to == KIND_LINEAR)
                squareRoot(y, n);
            else if (m_to == KIND_LOG)
                toDecibel(y, n);
            break;
        case KIND_POWER:
            // For a Complex target n counts the numbers of Y, two per value, so only n / 2 powers
            // are read from s.
            if (m_to == KIND_COMPLEX) {
                squareRoot(s, n / 2);
                toComplex(n / 2);
            } else if (m_to == KIND_LINEAR) {
                squareRoot(s, n);
            } else {
                toDecibel(s, n);
            }
            break;
        case KIND_LINEAR:
            if (m_to == KIND_COMPLEX) {
                std::copy(s, s + n / 2, y);
                toComplex(n / 2);
            } else if (m_to == KIND_POWER) {
                for (int i = 0; i < n; ++i)
                    y[i] = c * c * s[i] * s[i];
            } else {
                // The amplitude floor of 1e-30 meets the same -600 dB as the power floor in
                // toDecibel.
                for (int i = 0; i < n; ++i)
                    y[i] = 20 * std::log10(std::max(c * s[i], 1e-30));
            }
            break;
        default: // from levels
            // Levels go through amplitude whatever the target: 20 dB becomes 10, which is final
            // for LInear, gets a zero imaginary part for Complex and is squared to 100 for Power.
            fromDecibel(s, m_to == KIND_COMPLEX ? n / 2 : n);
            if (m_to == KIND_COMPLEX)
                toComplex(n / 2);
            else if (m_to == KIND_POWER)
                for (int i = 0; i < n; ++i)
                    y[i] *= y[i];
            break;
        }
    }

    int m_mode = 0; // 0 number X, 1 vector X, 2 X real and C imaginary parts
    int m_from = KIND_COMPLEX;
    int m_to = KIND_LOG;
    double m_scale = 1;
    int m_inputLength = 0;
    int m_outputLength = 0;
    std::vector<double> m_source; // step scratch, sized once the lengths are known
    std::vector<double> m_target;
};

// --- UCONV ------------------------------------------------------------------------------------

constexpr const wchar_t* kUconvInputs[] = { L"X", L"TYP", L"A", L"B", nullptr };
// The position of a name is the row index into kUnitConversions, so a new conversion needs its
// name and its row at the same place: Hz2Bark is entry 3 in both.
constexpr const wchar_t* kUconvTypes[] = { L"Linear", L"Hz2Cent", L"Cent2Hz", L"Hz2Bark", L"Bark2Hz",
    L"Lin2Log", L"Log2Lin", L"Hz2Mel", L"Mel2Hz", L"Hz2ERB", L"ERB2Hz", nullptr };

// One row per TYP: the conversion of x with A and B, and the defaults of an empty A and B.
struct SUnitConversion {
    double (*convert)(double x, double a, double b);
    double defaultA;
    double defaultB;
};
// The functions in the rows with -1 ignore A and B, so those defaults have no effect on Y.
constexpr SUnitConversion kUnitConversions[] = {
    { [](double x, double a, double b) { return x * a + b; }, 1, 0 },
    { [](double x, double a, double b) { return HzToCent(x, a, b); }, 1, 0 },
    { [](double x, double a, double b) { return CentToHz(x, a, b); }, 1, 0 },
    { [](double x, double, double) { return HzToBark(x); }, -1, -1 },
    { [](double x, double, double) { return BarkToHz(x); }, -1, -1 },
    { [](double x, double a, double b) { return LinToLog(x, a, b); }, 1, 20 },
    { [](double x, double a, double b) { return LogToLin(x, a, b); }, 1, 20 },
    { [](double x, double, double) { return HzToMel(x); }, -1, -1 },
    { [](double x, double, double) { return MelToHz(x); }, -1, -1 },
    { [](double x, double, double) { return HzToErb(x); }, -1, -1 },
    { [](double x, double, double) { return ErbToHz(x); }, -1, -1 },
};
constexpr int kUconvTable[] = {
    SIG_NUMBER, SIG_ANY, SIG_ANY, SIG_ANY, SIG_NUMBER, //
    SIG_VECTOR, SIG_ANY, SIG_ANY, SIG_ANY, SIG_VECTOR, //
};

// SecondPass picks the table row and settles A and B; Step applies the row's function to X, once
// or per element. Unlike the type, A and B are read again at each step.
class CSPAtomDSPUCONV final : public CSPAtomDSP {
public:
    static constexpr SAtomPorts kPorts { kUconvInputs, kPortsY, kStepAllPorts, DspSignature(kUconvTable, 2) };

    bool SecondPass() override
    {
        if (!GetInput(2)->GetKeywordParam(m_type, kUconvTypes, 0))
            return FailAt(L"bad second input (type), see documentation", kFile, __LINE__);
        const SUnitConversion& row = kUnitConversions[m_type];
        const int aType = GetInput(3)->GetDataType();
        // The default is written into the input itself, so that Step needs no case for an empty A.
        // For Lin2Log, an empty A becomes 1 and an empty B 20.
        if (aType == SPDATA_EMPTY)
            GetInput(3)->StoreNumber(row.defaultA);
        else if (aType != SPDATA_NUMBER)
            return FailAt(L"third input must be a number", kFile, __LINE__);
        const int bType = GetInput(4)->GetDataType();
        if (bType == SPDATA_EMPTY)
            GetInput(4)->StoreNumber(row.defaultB);
        else if (bType != SPDATA_NUMBER)
            return FailAt(L"fourth input must be a number", kFile, __LINE__);
        return true;
    }

    EStep Step(InputSpan, OutputSpan) override
    {
        return RunStep([this](const CSPData** in, CSPData& y) {
            const double a = in[2] ? in[2]->GetNumber() : 0, b = in[3] ? in[3]->GetNumber() : 0;
            const auto convert = kUnitConversions[m_type].convert;
            if (m_nSignature == 0)
                return StoreNumber(y, convert(in[0]->GetNumber(), a, b));
            const int n = ElementCount(y, { in[0] });
            if (n < 0)
                return false;
            const double* x = in[0]->GetVector(0);
            double* out = y.GetVector(0);
            for (int i = 0; i < n; ++i)
                out[i] = convert(x[i], a, b);
            return true;
        });
    }

private:
    int m_type = 0;
};

// --- AWEIGHTS ---------------------------------------------------------------------------------

constexpr const wchar_t* kAweightsInputs[] = { L"F", L"A", L"TYP", L"W", L"MIMI", nullptr };
constexpr const wchar_t* kAweightsOutputs[] = { L"Y", L"YMIN", L"YMAX", nullptr };
// Positions must match EWeightScale, and those of kAweightsKinds must match EWeightKind, because
// the results of GetKeywordParam are compared with the enumerators.
constexpr const wchar_t* kAweightsScales[] = { L"Power", L"Linear", L"Logarithmic", nullptr };
constexpr const wchar_t* kAweightsKinds[] = { L"None", L"A", L"C", L"HTH", L"Phon", nullptr };

enum EWeightScale { SCALE_POWER, SCALE_LINEAR, SCALE_LOG };
enum EWeightKind { WEIGHT_NONE, WEIGHT_A, WEIGHT_C, WEIGHT_HTH, WEIGHT_PHON };

// SecondPass turns F into one frequency per value of A and, for the A, C and HTH weightings, into
// a weight in the chosen scale, leaving Step a single product or sum per value. Step reads only
// the spectrum, so changes of F, TYP, W or MIMI wait for the next preparation.
class CSPAtomDSPAWEIGHTS final : public CSPAtomDSP {
public:
    static constexpr SAtomPorts kPorts { kAweightsInputs, kAweightsOutputs };

    bool SecondPass() override
    {
        if (!GetInput(3)->GetKeywordParam(m_scale, kAweightsScales, SCALE_POWER))
            return FailAt(
                L"bad third input (scale), must be 'Power', 'Linear', or 'Logarithmic'", kFile, __LINE__);
        const CSPData* a = InputData(2);
        if (!a || a->GetType() != SPDATA_VECTOR)
            return FailAt(L"second argument (A) must be a vector", kFile, __LINE__);
        m_count = a->GetLength();
        m_weights.assign(static_cast<std::size_t>(m_count), 0.0);
        const CSPData* f = InputData(1);
        const int fType = f ? f->GetType() : SPDATA_EMPTY;
        if (fType == SPDATA_NUMBER) {
            // The last value lies at half the sampling rate: F = 8000 with 5 values gives df =
            // 1000 and frequencies 0 to 4000. A single value would divide by zero, so df becomes 0
            // and is rejected below; the negated test there also catches NaN.
            const double df = m_count > 1 ? f->GetNumber() * 0.5 / (m_count - 1) : 0;
            if (!(df > 0))
                return Fail(FormatW(L"bad df=%.g", df));
            for (int i = 0; i < m_count; ++i)
                m_weights[i] = i * df;
        } else if (fType == SPDATA_VECTOR && f->GetLength() == m_count) {
            std::copy(f->GetVector(0), f->GetVector(0) + m_count, m_weights.begin());
        } else {
            return Fail(
                FormatW(L"first argument must be either a number, or a vector of length %d", m_count));
        }
        if (!GetInput(4)->GetKeywordParam(m_kind, kAweightsKinds, WEIGHT_NONE))
            return FailAt(L"bad fourth input (scale name), expecting 'None', 'A', 'C', 'HTH', or 'Phon'",
                kFile, __LINE__);
        if (m_kind == WEIGHT_A || m_kind == WEIGHT_C || m_kind == WEIGHT_HTH) {
            // Overwrites the frequencies in place, so they are gone after this loop. Phon skips it
            // because each step needs the frequency, and None because it uses no weight.
            for (double& w : m_weights) {
                w = m_kind == WEIGHT_HTH
                    ? std::pow(10.0, -HearingThreshold(w) / 20)
                    : FrequencyWeighting(w, m_kind == WEIGHT_A ? kWeightingA : kWeightingC);
                // Until here w is an amplitude factor. A threshold of 20 dB gives 0.1, which
                // becomes 0.01 for powers and -20 dB for levels; a factor of 0 has no logarithm
                // and is entered as -120 dB.
                if (m_scale == SCALE_POWER)
                    w *= w;
                else if (m_scale == SCALE_LOG)
                    w = w > 0 ? 20 * std::log10(w) : -120;
            }
        }
        int extremes = 0;
        if (!GetInput(5)->GetBoolParam(extremes, 0))
            return FailAt(L"bad fifth element (min/max detect)", kFile, __LINE__);
        // Forced to 0 or 1 because Step uses 2 as a state of its own. A new preparation thus
        // restarts the running extremes.
        m_extremes = extremes ? 1 : 0;
        if (GetOutput(1)->WaitForConsumers()->SetVectorFilled(m_count, 0) != SPDATA_VECTOR
            || !StoreNumber(*GetOutput(2)->WaitForConsumers(), 0)
            || !StoreNumber(*GetOutput(3)->WaitForConsumers(), 0))
            return FailAt(L"cannot create output", kFile, __LINE__);
        return true;
    }

    EStep Step(InputSpan, OutputSpan) override
    {
        return RunStep([this](const CSPData** in, CSPData& y) {
            const CSPData& a = *in[1];
            if (a.GetType() != SPDATA_VECTOR || a.GetLength() != m_count || y.GetLength() != m_count) {
                m_pStepFailure = L"AWEIGHTS: the spectrum A changed its length since preparation";
                return false;
            }
            const double* x = a.GetVector(0);
            double* out = y.GetVector(0);
            for (int i = 0; i < m_count; ++i) {
                const double w = m_weights[i];
                switch (m_kind) {
                case WEIGHT_NONE:
                    out[i] = x[i];
                    break;
                case WEIGHT_PHON:
                    out[i] = Phon(w, x[i]);
                    break;
                default:
                    // The weight is already in the scale of A: at -20 dB a level of 60 becomes 40,
                    // while a power is multiplied by 0.01.
                    out[i] = m_scale == SCALE_LOG ? x[i] + w : x[i] * w;
                    break;
                }
            }
            // An empty range has no element to dereference; an empty spectrum leaves the extremes
            // and their state as they were.
            if (m_count > 0) {
                const auto [lo, hi] = std::minmax_element(out, out + m_count);
                CSPData& yMin = *m_ppOutputValues[1];
                CSPData& yMax = *m_ppOutputValues[2];
                // States 0 and 1 both store the extremes of this step alone. Comparing in the
                // first step would let the initial 0 from preparation win: values 3 to 7 would
                // give a minimum of 0.
                if (m_extremes < 2) {
                    StoreNumber(yMin, *lo);
                    StoreNumber(yMax, *hi);
                    if (m_extremes == 1)
                        m_extremes = 2;
                } else {
                    // The outputs themselves hold the running extremes: with 3 and 7 stored, a
                    // step spanning 2 to 5 leaves 2 and 7.
                    StoreNumber(yMin, std::min(*lo, yMin.GetNumber()));
                    StoreNumber(yMax, std::max(*hi, yMax.GetNumber()));
                }
            }
            return true;
        });
    }

private:
    // The loudness level of value x at frequency f, brought back to the input's scale for
    // power (factor 10) and amplitude (factor 20) spectra.
    double Phon(double f, double x) const
    {
        if (m_scale == SCALE_LOG)
            return LevelToPhon(f, x);
        // The same factor must serve both directions. An amplitude of 100 becomes 20 * 2 = 40 dB;
        // if LevelToPhon made 30 of that, the result would be 10 to the power 1.5, about 31.6.
        const double factor = m_scale == SCALE_POWER ? 10 : 20;
        return std::pow(10.0, LevelToPhon(f, factor * std::log10(x)) / factor);
    }

    int m_scale = SCALE_POWER; // TYP
    int m_kind = WEIGHT_NONE; // W
    int m_extremes = 0; // 0 off, 1 first step pending, 2 running
    int m_count = 0; // n
    std::vector<double> m_weights; // frequencies (None, Phon) or weights
};

// These texts repeat the defaults that SecondPass and kUnitConversions set, so a default changed
// there has to be changed here too.
constexpr SAtomClass kConversionClasses[] = {
    { L"DSP", L"CCONV", &MakePrototype<CSPAtomDSPCCONV>,
        L"Conversions between spectrum representations: complex, power, amplitude and level.",
        { L"CCONV X C XTYPE YTYPE",
            L"X: a number, or a vector; a Complex vector holds real and imaginary parts in pairs, unless C "
            L"is a vector\n"
            L"C=1: a number: a factor applied to the input values (to the amplitudes of a Complex X, to the "
            L"levels of a LOgarithmic X); a vector, for a Complex vector X only: the imaginary parts, X then "
            L"holding the real parts, of the same length\n"
            L"XTYPE=Complex: the kind of X {Complex: complex values; Power: power; LInear: amplitude; "
            L"LOgarithmic: level in dB}\n"
            L"YTYPE=LOgarithmic: the kind of Y, as XTYPE; levels are 10 log10 of power, at least -600 dB\n"
            L"Y: a number for a number X, else a vector: half the length of a Complex X in pairs, twice "
            L"the values for a Complex Y, one per pair for a vector C" } },
    { L"DSP", L"UCONV", &MakePrototype<CSPAtomDSPUCONV>,
        L"Conversions between physical and perceptual units.",
        { L"UCONV X TYP A B",
            L"X: a number or a vector, converted element by element\n"
            L"TYP=Linear: the conversion {Linear: X A + B; Hz2Cent: cents of X Hz above A Hz, plus B; "
            L"Cent2Hz: the frequency X - B cents above A Hz; Hz2Bark: Hz to Bark; Bark2Hz: Bark to Hz; "
            L"Lin2Log: B log10(X / A); Log2Lin: A 10 to the power X / B; Hz2Mel: Hz to mel; Mel2Hz: mel to "
            L"Hz; Hz2ERB: Hz to ERB rate; ERB2Hz: ERB rate to Hz}\n"
            L"A: a number: the factor (Linear, default 1) or the reference (Hz2Cent, Cent2Hz, Lin2Log, "
            L"Log2Lin, default 1); not read by the other conversions\n"
            L"B: a number: the offset (Linear, Hz2Cent, Cent2Hz, default 0) or the factor of the logarithm "
            L"(Lin2Log, Log2Lin, default 20); not read by the other conversions\n"
            L"Y: a number or a vector of the length of X; -1000000 for a value with no logarithm" } },
    { L"DSP", L"AWEIGHTS", &MakePrototype<CSPAtomDSPAWEIGHTS>,
        L"A or C weighting, the hearing threshold or phon weighting of a spectrum.",
        { L"AWEIGHTS F A TYP W MIMI",
            L"F[Hz]: a number: the sampling rate, the n values of A lying at 0 to F / 2 in equal steps; or a "
            L"vector of n: the frequency of each value\n"
            L"A: the spectrum, a vector of n values, read every step\n"
            L"TYP=Power: the scale of A and Y {Power: power; Linear: amplitude; Logarithmic: level in dB}\n"
            L"W=None: the weighting {None: A unchanged; A: the A curve; C: the C curve; HTH: less the "
            L"threshold of hearing in quiet; Phon: each value as a loudness level in phon, in the scale of "
            L"TYP}\n"
            L"MIMI=0: the extremes {0: of each step; 1: of every step since the start}\n"
            L"Y: a vector of n: the weighted spectrum\n"
            L"YMIN: a number: the smallest value of Y\n"
            L"YMAX: a number: the largest value of Y" } },
};

} // namespace

// The span refers to an array of static storage duration, so it stays valid after the return, and
// its length follows the array.
std::span<const SAtomClass> DspConversionAtoms()
{
    return kConversionClasses;
}

} // namespace qor
