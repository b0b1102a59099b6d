// A command's hold on an output port's value while it reads or writes it in place, and the
// numeric columns of such a value.
//
// Threads: the holder's thread (a shell's). A synchronised output (a running SPU's root
// output) is waited for until its consumers have taken the previous value and released at
// the end, which hands the value to them; an unsynchronised one (a VALUE item, a graph
// output, an SPU at rest) is held in its section, and its consumers are told at the end only
// when the value was written.
#pragma once

#include "runtime/spu/SPData.h"
#include "runtime/spu/SPOut.h"

namespace qor {

class CSPOutAccess {
public:
    explicit CSPOutAccess(CSPOut& output)
        : m_output(output)
        , m_data(output.Lock())
    {
        if (!m_data) {
            m_synchronised = true;
            m_data = output.WaitForConsumers();
        }
    }
    ~CSPOutAccess()
    {
        if (m_synchronised)
            m_output.Release();
        else
            m_output.Unlock(m_written);
    }
    CSPOutAccess(const CSPOutAccess&) = delete;
    CSPOutAccess& operator=(const CSPOutAccess&) = delete;

    CSPData& Data() { return *m_data; }
    // The value was changed: an unsynchronised output's consumers are told at the end.
    void MarkWritten() { m_written = true; }

private:
    CSPOut& m_output;
    CSPData* m_data;
    bool m_synchronised = false;
    bool m_written = false;
};

// The numeric columns of a vector (one) or array value as they are read: column c has
// Rows() elements from Column(c) on.
struct SSPDataColumns {
    const CSPData& data; // its elements stay writable through Column

    int Count() const { return data.GetColumnCount(); }
    int Rows() const
    {
        const qorNumber* number = data.GetNumeric();
        // An array of one row is stored as one column and read as one row.
        if (data.GetType() == SPDATA_ARRAY && number && number->GetCols() == 1)
            return 1;
        return data.GetLength();
    }
    double* Column(int c) const { return data.GetVector(c); }
};

} // namespace qor
