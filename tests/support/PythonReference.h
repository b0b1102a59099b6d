// Reference values from numpy/scipy: a Python program run by Debian's own interpreter prints
// numbers, one per line, which the test reads back. Input data are written into the program
// with full precision.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/number/qorNumber.h"

namespace qor::test {

// "np.array([...])" of the elements of v column by column, shaped (rows, cols) in Fortran
// order so that column j of v is [:, j].
inline std::string NumpyArray(const qorNumber& v)
{
    std::ostringstream out;
    out.precision(17);
    out << "np.array([";
    for (int c = 0; c < v.GetCols(); ++c)
        for (int r = 0; r < v.GetRows(); ++r)
            out << v.GetValue(r, c) << ",";
    out << "]).reshape((" << v.GetRows() << "," << v.GetCols() << "), order='F')";
    return out.str();
}

// "np.array([...])" of the values, with full precision.
inline std::string NumpyVector(const std::vector<double>& v)
{
    std::ostringstream out;
    out.precision(17);
    out << "np.array([";
    for (double x : v)
        out << x << ",";
    out << "])";
    return out.str();
}

struct SPipeClose {
    void operator()(FILE* f) const { pclose(f); }
};

// Runs program (numpy as np, scipy.fft as sf, math imported) and returns what it printed;
// empty when Python or the modules are missing.
inline std::vector<double> PythonValues(const std::string& program)
{
    static int counter = 0;
    const std::string path = ::testing::TempDir() + "qor_reference_" + std::to_string(getpid()) + "_"
        + std::to_string(++counter) + ".py";
    {
        std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "w"), &std::fclose);
        if (!f)
            return {};
        const std::string text
            = "import numpy as np, scipy.fft as sf, math\n"
              "np.set_printoptions(precision=17)\n"
              "def out(a):\n"
              "    for v in np.asarray(a, dtype=float).ravel(order='F'): print(repr(float(v)))\n"
            + program + "\n";
        std::fputs(text.c_str(), f.get());
    }
    std::unique_ptr<FILE, SPipeClose> pipe(popen(("/usr/bin/python3 " + path).c_str(), "r"));
    std::vector<double> values;
    if (!pipe)
        return values;
    char line[128];
    while (std::fgets(line, sizeof line, pipe.get()))
        values.push_back(std::strtod(line, nullptr));
    pipe.reset();
    std::remove(path.c_str());
    return values;
}

} // namespace qor::test
