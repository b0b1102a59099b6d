// The spectra of many real frames at once: the FFT built-ins over matrices, one frame a
// column.
#pragma once

namespace qor {

// The n + 2 doubles of the spectrum (layout and values as CRealFFT::Forward, bit for bit) of
// each of count columns of x (rows doubles each, one after the other; at most n of them used,
// zeros after them) into the columns of spectra (n + 2 doubles each, one after the other). n
// is even and at least 8. The process's plan of length n reads a frame where it lies when it
// fills the transform and writes the spectrum straight into its column; only a padded frame
// is gathered first, into a buffer of the thread's own. The work is shared over a few threads
// and the results do not depend on the split. False when no transform of length n can be
// made. Any thread.
bool ForwardRealColumns(const double* x, int rows, int count, int n, double* spectra);

} // namespace qor
