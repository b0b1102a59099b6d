/*
 * Presents part of a master stream as a stream of its own. The constructor resolves and checks the
 * bounds under the master's lock, then copies the format and takes a reference; a failed check
 * leaves m_master null, which later calls test. Samples pass straight through, in the master's
 * frame numbering.
 */
#include "sound/files/SFIOSlave.h"

namespace qor {

CSFIOSlave::CSFIOSlave(CSFIO* master, std::int64_t first, std::int64_t last, bool relative)
    : CSFIO(master ? master->GetKind() : 0)
{
    if (!master) {
        m_error = SFIO_ERROR_NO_MASTER;
        return;
    }
    CriticalSectionLock hold(master->GetLock());
    if (!master->IsValid()) {
        m_error = SFIO_ERROR_NO_MASTER;
        return;
    }
    // With a master covering 1000 to 5000, a relative first of 200 becomes 1200; a negative bound
    // takes the master's own edge, without the origin added.
    const std::int64_t origin = relative ? master->GetFirst() : 0;
    first = first < 0 ? master->GetFirst() : first + origin;
    last = last < 0 ? master->GetLast() : last + origin;
    if (first < master->GetFirst())
        m_error = SFIO_ERROR_SLAVE_BEGIN;
    else if (first >= last)
        m_error = SFIO_ERROR_SLAVE_RANGE;
    else if (last > master->GetLast())
        m_error = SFIO_ERROR_SLAVE_END;
    if (m_error)
        return;
    m_master = master;
    m_channels = master->GetChannelCount();
    m_channelSet = master->GetChannelSet();
    m_sampleRate = master->GetSampleRate();
    m_deviceRate = master->GetDeviceRate();
    m_first = first;
    m_last = last;
    master->AddRef();
}

CSFIOSlave::~CSFIOSlave()
{
    if (m_master) {
        CriticalSectionLock hold(m_master->GetLock());
        m_master->ReleaseRef();
    }
}

CSFIOAccess* CSFIOSlave::CreateAccess(
    int mode, int& error, int bufferFrames, std::int64_t first, std::int64_t last)
{
    if (!m_master) {
        error = SFIO_ERROR_INVALID;
        return nullptr;
    }
    const std::int64_t length = GetLength();
    if (last < 0)
        last = length;
    if (first < 0)
        first = 0;
    if (first >= last || last > length) {
        error = SFIO_ERROR_RANGE;
        return nullptr;
    }
    // A slave starting at 1200 in a master starting at 1000 has shift 200, so its frames 0 to 50
    // are passed on as 200 to 250.
    const std::int64_t shift = m_first - m_master->GetFirst();
    return m_master->CreateAccess(mode, error, bufferFrames, shift + first, shift + last);
}

int CSFIOSlave::Transfer(int mode, std::int64_t frame, int n, void* buffer)
{
    if (!m_master || frame < m_first || frame + n > m_last)
        return SFIO_OUT_OF_RANGE;
    return m_master->Transfer(mode, frame, n, buffer);
}

} // namespace qor
