// The type signatures an atom class may declare with its ports (SAtomPorts): which
// combinations of input types it accepts and which output types each combination makes. The
// atom base checks them in its preparation (CSPAtom::Prepare) and words its reports with the
// texts of the atom's family.
//
// A signature table is an array of rows; a row holds one code per input, in port order, then
// one code per output: SIG_NUMBER or SIG_VECTOR (the value types); an input code of SIG_ANY
// accepts any value (also an empty one).
#pragma once

namespace qor {

inline constexpr int SIG_ANY = -1;
inline constexpr int SIG_NUMBER = 4;
inline constexpr int SIG_VECTOR = 8;

// The texts of a family's signature reports (null: not reported). Each carries the source
// suffix " - source(line)" when its line is above 0.
struct SSignatureTexts {
    const wchar_t* source;
    const wchar_t* noMatch; // no row matches in pass 2
    int noMatchLine;
    const wchar_t* invalidState; // the atom is left Invalid by a failed match, or found Invalid later
    int invalidStateLine;
    const wchar_t* badLength; // "%d" input, "%d" common length
    int badLengthLine;
    const wchar_t* badOutputType; // "%d" output and "%d" code, or "%d" first input's type alone
    int badOutputTypeLine;
    bool badOutputTypeNamesInput; // the text names the first input's type only
    const wchar_t* numberOutputFailed; // "%d" output
    const wchar_t* vectorOutputFailed; // "%d" output
};

// A declared signature: rows of the table (none when table is null), the length of vector
// outputs when input 1 is not a vector, and the family's texts (required with a table).
struct SAtomSignature {
    const int* table = nullptr;
    int rows = 0;
    int defaultLength = 0;
    const SSignatureTexts* texts = nullptr;
};

} // namespace qor
