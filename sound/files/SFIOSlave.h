// A sub-range of another stream (its master) under the master's kind; cursors on a slave are
// cursors on the master. The slave holds one usage of the master for its whole life.
#pragma once

#include "sound/files/SFIO.h"

namespace qor {

inline constexpr int SFIO_ERROR_RANGE = 172; // "supplied signal range out of range"
inline constexpr int SFIO_ERROR_NO_MASTER = 207; // "no master SFIO"
inline constexpr int SFIO_ERROR_SLAVE_BEGIN = 208; // "begin of slave out of master bounds"
inline constexpr int SFIO_ERROR_SLAVE_END = 209; // "end of slave out of master bounds"
inline constexpr int SFIO_ERROR_SLAVE_RANGE = 210; // "bad slave range (start >= end)"

class CSFIOSlave : public CSFIO {
public:
    // first and last in the master's frame numbering; negative: the master's own. With
    // relative they count from the master's first frame.
    CSFIOSlave(CSFIO* master, std::int64_t first, std::int64_t last, bool relative = false);
    ~CSFIOSlave() override;

    bool IsValid() const override { return m_master != nullptr; }
    bool IsWritable() const override { return m_master && m_master->IsWritable(); }
    // [first, last) relative to the slave (last < 0: to its end, first < 0: from 0).
    CSFIOAccess* CreateAccess(
        int mode, int& error, int bufferFrames, std::int64_t first, std::int64_t last) override;
    int Transfer(int mode, std::int64_t frame, int n, void* buffer) override;

    // 0, or the code that left the slave unattached.
    int GetError() const { return m_error; }

private:
    CSFIO* m_master = nullptr;
    int m_error = 0;
};

} // namespace qor
