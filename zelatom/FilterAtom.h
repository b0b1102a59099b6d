// CSPAtomFLT: the base of the short-time spectrum atoms (filter banks, phase vocoder, MULAC).
// It carries their report texts (a narrow text followed by " - ", the family's source and a
// line) and the small frame helpers of their steps. Every helper that a step calls allocates
// nothing.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "runtime/spu/SPAtom.h"

namespace qor {

class CRealFFT;
class CWaveItemStream;

class CSPAtomFLT : public CSPAtom {
protected:
    // source: where the family's texts say they come from.
    explicit CSPAtomFLT(const wchar_t* source)
        : m_source(source)
    {
    }

    // Reports text with the family's source and line (FailAt); false, for a pass to return.
    using CSPAtom::Fail;
    bool Fail(const wchar_t* text, int line) { return FailAt(text, m_source, line); }
    // Reports the formatted wide text (no source, through Fail); false.
    bool FailFmt(const wchar_t* format, int a, int b = 0, int c = 0);

    // Asks the unit to stop after this step (the end of a signal, a write that moved nothing).
    void RequestUnitStop();
    // For the Stop of an atom that writes a wave item with its writes held behind: writes
    // them, reporting a failure (the samples held are then lost); the base Stop's result.
    bool StopWriting(CWaveItemStream& wave, int line);

    // Output i becomes n copies of value, or the number value; false when refused.
    bool MakeVectorOutput(int i, int n, double value = 0);
    bool MakeNumberOutput(int i, double value);
    // Input i as a vector of exactly n values, or null.
    const CSPData* VectorInput(int i, int n) const;
    // A step's value (0-based index) as a vector of at least n values, or null: a value that
    // shrank since preparation must end the step, never be read past.
    static const double* StepVector(const CSPData* value, int n);

    // Moves values[shift .. n) to the front and zeroes the last shift places.
    static void ShiftDown(std::span<double> values, int shift);

    const wchar_t* m_source;
};

// The frame of a short-time analysis or synthesis that moves on by a hop a step, kept in a
// longer buffer so that a step moves no samples: the frame slides along it, and only once it
// reaches the buffer's end are its values moved back to the front (every few steps).
class CSlidingFrame {
public:
    // A frame of length values, all zero, moving by hop (1 <= hop <= length); false when
    // short of storage.
    bool Reset(int length, int hop);
    // The frame's length values.
    double* Values() { return m_values.data() + m_start; }
    // Moves the frame on by the hop: its first hop values leave, hop zeros join at its end
    // (with clear false: hop places whose values the caller overwrites).
    void Advance(bool clear = true);

private:
    std::vector<double> m_values;
    int m_length = 0;
    int m_hop = 0;
    int m_start = 0;
};

// t mod n in [0, n).
int PositiveModulo(long long t, int n);

// 2 pi t / n reduced to [0, 2 pi) through t mod n, which is exact: k times it is k 2 pi t / n
// modulo 2 pi for every integer k, with the rounding error of small numbers however large t
// grows (and std::fmod of small numbers is quick).
double FrameAngle(long long t, int n);

// The window of the named type (an index into the window keywords) of length n, without gain
// correction; with sumTwo it is scaled to sum 2 (NormalizeWindowSum), then each value is
// divided by the sum of squares of its hop class of hop (with root: by its square root) when
// hop > 0.
void MakeFrameWindow(std::span<double> window, int type, bool sumTwo, int hop, bool root);

} // namespace qor
