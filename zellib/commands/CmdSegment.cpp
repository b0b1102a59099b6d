// SEGMENT: a range text as begin, end and length in samples; SFTRUNCATE: the current sound
// file cut down to a range.
#include "platform/WideFormat.h"
#include "sound/SoundFile.h"
#include "zellib/base/ErrorCodes.h"
#include "zellib/base/SimpleEval.h"
#include "zellib/base/TextUtils.h"
#include "zellib/base/Units.h"
#include "zellib/commands/CommandHandlers.h"
#include "zellib/shell/Shell.h"

namespace qor {

namespace {

int FrameCountOf(const CSoundFile& file)
{
    // ParseRange takes the length as an int, so longer files are clamped instead of wrapping to a
    // negative count.
    return static_cast<int>(std::min<std::int64_t>(file.GetFrameCount(), 0x7FFFFFFF));
}

// The range against the current sound file; the file slot is released afterwards.
int SegmentOfSoundFile(CShell& shell, std::wstring_view range, int& begin, int& end, bool& noFile)
{
    int code = 0;
    if (!shell.UpdateCurrentSoundFile(&code)) {
        // Lets CmdSegment tell a missing file from a bad range, since its soft option replaces
        // only the code of the latter.
        noFile = true;
        return code && code != kNoSoundFile ? code : kCannotAttachSoundFile;
    }
    CSoundFile* file = shell.GetCurrentSoundFile();
    code = 0;
    const bool parsed = ParseRange(range, begin, end, &code, file->GetSampleRate(), FrameCountOf(*file));
    // Released before the outcome is looked at, so a failed parse gives up the slot too.
    shell.ResetCurrentSoundFile();
    return parsed ? 0 : (code ? code : kBadSegment);
}

} // namespace

// With one argument the range is measured against the current sound file; with three, the sample
// rate and length come from the arguments and no file is touched. A range from 100 to 500 gives
// "100 500 400".
int CmdSegment(CShell& shell, SCommandCall& call)
{
    call.result.clear();
    const bool soft = HasOption(call.optv, L"sS?");
    int begin = 0;
    int end = 0;
    int code = 0;
    bool noFile = false;
    if (call.argc() == 1) {
        code = SegmentOfSoundFile(shell, call.argv[0].text, begin, end, noFile);
    } else if (call.argc() == 3) {
        double rate = 0;
        int length = 0;
        int evalCode = 0;
        // Written as !(rate > 0) so that NaN is refused as well. A value that evaluates but is out
        // of range leaves evalCode 0 and gets the argument's own code.
        if (!EvaluateDouble(call.argv[1].text, rate, &evalCode) || !(rate > 0))
            code = evalCode ? evalCode : kBadArgument2;
        else if (evalCode = 0; !EvaluateInteger(call.argv[2].text, length, &evalCode) || length <= 0)
            code = evalCode ? evalCode : kBadArgument3;
        else if (int parseCode = 0; !ParseRange(call.argv[0].text, begin, end, &parseCode, rate, length))
            code = parseCode ? parseCode : kBadArgument1;
    } else if (call.argc() == kNotExecuted) {
        // Segment lookups in XML file items are not part of this build.
        code = kBadArgument2;
    } else {
        code = call.argc() < kNotExecuted ? kTooFewArguments : kTooManyArguments;
    }
    if (code)
        return soft && !noFile ? kIllFormedSegment : code;
    call.result = FormatW(
        L"%ld %ld %ld", static_cast<long>(begin), static_cast<long>(end), static_cast<long>(end - begin));
    return 0;
}

int CmdSfTruncate(CShell& shell, SCommandCall& call)
{
    call.result.clear();
    if (call.argv.empty())
        return kTooFewArguments;
    int code = 0;
    if (!shell.UpdateCurrentSoundFile(&code))
        return code && code != kNoSoundFile ? code : kCannotAttachSoundFile;
    CSoundFile* file = shell.GetCurrentSoundFile();
    // Releases the file slot on every return below. It is declared only after the update
    // succeeded, and its destructor runs after the frame count has been read for the result.
    struct SReset {
        CShell& shell;
        ~SReset() { shell.ResetCurrentSoundFile(); }
    } reset { shell };
    int begin = 0;
    int end = 0;
    code = 0;
    if (!ParseRange(call.argv[0].text, begin, end, &code, file->GetSampleRate(), FrameCountOf(*file)))
        return code ? code : kBadArgument1;
    // An empty range stands for everything up to that position: 500 to 500 is cropped as 0 to 500.
    if (begin == end)
        begin = 0;
    std::uint32_t error = 0;
    // A failure that leaves no system error still has to return a nonzero code, hence the
    // fallback.
    if (!file->Crop(begin, end, &error))
        return error ? MapWin32Error(error, false, kCannotTruncate) : kCannotTruncate;
    call.result = FormatW(L"%ld", static_cast<long>(file->GetFrameCount()));
    return 0;
}

} // namespace qor
