// The synthesiser's first- and second-order filter section, kept inside the script's descriptor
// vectors as 8 values [type, gain, a, b, y1, y2, x1, x2]. Types: 0 gain only, 1 and 2 low-pass
// (one pole; one pole and one zero), 3 and 4 high-pass (likewise), 5 resonator, 6 resonator
// with zeros at 0 and half the sampling rate.
#pragma once

namespace qor {

struct SSusyFilterSection {
    static constexpr int kSize = 8;
    // Writes the section designed from type, gain, frequency f (cycles per sample) and
    // radius r into s; false for a type outside 0..6 or f, r outside their ranges.
    static bool Design(double* s, double type, double gain, double f, double r);
    // One sample through the section s, advancing its states; 0 for a type outside 0..6.
    static double Process(double* s, double x);
    // Sets the states (y1, y2, x1, x2) to 0.
    static void Clear(double* s);
};

} // namespace qor
