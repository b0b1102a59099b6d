/*
 * Leads from a text value to a stream and on to a cursor that the caller owns. FindWaveStream must
 * be tested for null first, since the cursor makers take the stream by reference.
 */
#include "zelatom/WaveAtom.h"

#include "sound/wave/ShellWave.h"
#include "zelatom/AtomItems.h"

namespace qor {

CSFIO* FindWaveStream(const CSPUnit* owner, const CSPData* value)
{
    CShellWave* wave = FindWave(owner, value);
    CSFIO* stream = wave ? wave->GetSFIO(0) : nullptr;
    return stream && stream->IsValid() ? stream : nullptr;
}

std::unique_ptr<CSFIOAccess> MakeFloatCursor(CSFIO& stream, int mode, int bufferFrames)
{
    return MakeSampleCursor(stream, SAMPLE_FLOAT, mode, bufferFrames);
}

std::unique_ptr<CSFIOAccess> MakeSampleCursor(CSFIO& stream, int kind, int mode, int bufferFrames)
{
    int error = 0;
    // -1, -1: the whole stream, for slaves too (which take an empty range as an error).
    std::unique_ptr<CSFIOAccess> cursor(stream.CreateAccess(kind | mode, error, 0, -1, -1));
    // A cursor that cannot get its buffer is given up, so callers have a single failure to test,
    // null.
    if (cursor && bufferFrames > 0 && !cursor->SetBuffer(bufferFrames))
        cursor.reset();
    return cursor;
}

} // namespace qor
