// The preparation of the atom base: the two passes, their states, and the checks of the
// declared signature.
#include "platform/WideFormat.h"
#include "runtime/spu/SPAtom.h"

namespace qor {

// Moves the atom one state per call: a created atom runs FirstPass, a half prepared one checks its
// signature and runs SecondPass, so two successful calls reach ATOM_READY. A call on a ready atom
// returns true and does nothing; an invalid atom only reports again and stays invalid.
bool CSPAtom::Prepare()
{
    switch (m_state) {
    case ATOM_CREATED:
        if (m_signature.table)
            ShapeFirstGuess();
        if (!FirstPass()) {
            m_state = ATOM_INVALID;
            return false;
        }
        m_state = ATOM_HALF_PREPARED;
        return true;
    case ATOM_HALF_PREPARED:
        // Invalid until every check has passed: a failure anywhere leaves it so.
        m_state = ATOM_INVALID;
        // Must come before SecondPass: a successful match has already given the outputs their
        // final types and lengths.
        if (m_signature.table && !MatchSignature())
            return false;
        if (!SecondPass())
            return false;
        m_state = ATOM_READY;
        return true;
    case ATOM_INVALID:
        if (m_signature.texts)
            ReportSignatureText(m_signature.texts->invalidState, m_signature.texts->invalidStateLine, 0, 0);
        InvalidState();
        return false;
    default:
        return true;
    }
}

void CSPAtom::ReportSignatureText(const wchar_t* format, int line, int a, int b)
{
    if (!format)
        return;
    const std::wstring text = FormatW(format, a, b);
    if (line > 0)
        ReportErrorAt(text, m_signature.texts->source, line);
    else
        ReportErrorW(text);
}

void CSPAtom::ShapeFirstGuess()
{
    // The table is flat, each row holding the input codes and then the output codes. With 2 inputs
    // and 1 output the width is 3, so row 2 starts at entry 6.
    const int width = m_nInputs + m_nOutputs;
    const CSPData* first = m_nInputs > 0 ? InputData(1) : nullptr;
    for (int r = 0; first && r < m_signature.rows; ++r) {
        const int* row = m_signature.table + r * width;
        if (row[0] == first->GetType()) {
            // Only a guess: pass 2 checks again, so that the text kept is the one of the real
            // match.
            CreateOutputs(row, false);
            return;
        }
    }
}

bool CSPAtom::MatchSignature()
{
    const SSignatureTexts& texts = *m_signature.texts;
    const int width = m_nInputs + m_nOutputs;
    // Counts the rows passed over, so it ends as the index of the matching row: 2 when the third
    // row matches, and m_signature.rows when none does.
    m_nSignature = 0;
    bool made = false;
    for (int r = 0; r < m_signature.rows; ++r) {
        const int* row = m_signature.table + r * width;
        bool match = true;
        for (int i = 0; i < m_nInputs && match; ++i) {
            if (row[i] == SIG_ANY)
                continue;
            const CSPData* value = InputData(i + 1);
            // A missing input fails against a specific code; only SIG_ANY lets it through.
            match = value && value->GetType() == row[i];
        }
        if (match) {
            // The first matching row decides. If its outputs cannot be made, later rows are not
            // tried and the noMatch text follows the specific one.
            made = CreateOutputs(row, true);
            break;
        }
        ++m_nSignature;
    }
    if (!made) {
        ReportSignatureText(texts.noMatch, texts.noMatchLine, 0, 0);
        ReportSignatureText(texts.invalidState, texts.invalidStateLine, 0, 0);
    }
    return made;
}

bool CSPAtom::CreateOutputs(const int* row, bool report)
{
    const SSignatureTexts& texts = *m_signature.texts;
    const auto say = [&](const wchar_t* format, int line, int x, int y) {
        if (report)
            ReportSignatureText(format, line, x, y);
    };
    const CSPData* first = InputData(1);
    // When the row does not declare input 1 as a vector, length stays 0 and the loop below turns
    // away every vector input, since a stored vector has at least one element.
    int length = row[0] == SIG_VECTOR && first ? first->GetLength() : 0;
    // Runs downwards, so the highest mismatching input is the one named: lengths 5, 3 and 4 report
    // input 3 against 5.
    for (int i = m_nInputs; i >= 1; --i) {
        const CSPData* value = InputData(i);
        if (value && value->GetType() == SPDATA_VECTOR && value->GetLength() != length) {
            say(texts.badLength, texts.badLengthLine, i, length);
            return false;
        }
    }
    // Set only after the comparison, so the default sizes vector outputs and is never held against
    // an input.
    if (length == 0)
        length = m_signature.defaultLength;
    // Also runs downwards; when output 1 fails, the higher outputs have already been overwritten.
    for (int o = m_nOutputs; o >= 1; --o) {
        const int code = row[m_nInputs + o - 1];
        CSPData* value = GetOutput(o)->WaitForConsumers();
        if (code == SIG_NUMBER) {
            if (value->SetNumber(0) != SPDATA_NUMBER) {
                say(texts.numberOutputFailed, 0, o, 0);
                return false;
            }
        } else if (code == SIG_VECTOR) {
            if (value->SetVectorFilled(length, 0) != SPDATA_VECTOR) {
                say(texts.vectorOutputFailed, 0, o, 0);
                return false;
            }
        } else {
            if (texts.badOutputTypeNamesInput)
                say(texts.badOutputType, texts.badOutputTypeLine, first ? first->GetType() : 0, 0);
            else
                say(texts.badOutputType, texts.badOutputTypeLine, o, code);
            return false;
        }
    }
    return true;
}

} // namespace qor
