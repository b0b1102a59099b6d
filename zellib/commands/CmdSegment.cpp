// SEGMENT and SFTRUNCATE: range texts turned into sample positions, against the current
// sound file, an explicit rate and length, or the segments of an XML file item.
#include <string>

#include "platform/WideFormat.h"
#include "sound/SoundFile.h"
#include "zellib/base/ErrorCodes.h"
#include "zellib/base/SimpleEval.h"
#include "zellib/base/TextUtils.h"
#include "zellib/base/Units.h"
#include "zellib/commands/CmdSegment.h"
#include "zellib/shell/Shell.h"

namespace qor {

namespace {

int CodeOr(int code, int fallback)
{
    return code != 0 ? code : fallback;
}

// Ranges are read in int positions; longer files are measured up to the largest.
int FrameLength(const CSoundFile& file)
{
    const auto frames = file.GetFrameCount();
    return frames > 0x7fffffff ? 0x7fffffff : static_cast<int>(frames);
}

int RangeOfSoundFile(CShell& shell, const std::wstring& range, int& begin, int& end, bool& noFile)
{
    // The environment lock is always taken, so a missing file is the only failure here.
    if (!shell.UpdateCurrentSoundFile()) {
        noFile = true;
        return kCannotAttachSoundFile;
    }
    CSoundFile* file = shell.GetCurrentSoundFile();
    const int length = FrameLength(*file);
    int code = 0;
    const bool ok = ParseRange(range, begin, end, &code, file->GetSampleRate(), length);
    shell.ResetCurrentSoundFile();
    return ok ? 0 : CodeOr(code, kBadSegmentAddress);
}

int RangeAtRate(const SCommandCall& call, int& begin, int& end)
{
    double rate = 0;
    int code = 0;
    if (!EvaluateDouble(call.argv[1].text, rate, &code) || !(rate > 0))
        return CodeOr(code, kBadArgument2);
    int length = 0;
    code = 0;
    if (!EvaluateInteger(call.argv[2].text, length, &code) || length <= 0)
        return CodeOr(code, kBadArgument3);
    code = 0;
    return ParseRange(call.argv[0].text, begin, end, &code, rate, length) ? 0 : CodeOr(code, kBadArgument1);
}

// The XML form reads the rate and the segments from an XML file item. File items are not
// part of this build, so no word names one: the form reports its missing item.
int RangeOfXmlFile()
{
    return kBadArgument2;
}

} // namespace

int CmdSegment(CShell& shell, SCommandCall& call)
{
    call.result.clear();
    int begin = 0;
    int end = 0;
    bool noFile = false;
    int code = 0;
    switch (call.argc()) {
    case 1:
        code = RangeOfSoundFile(shell, call.argv[0].text, begin, end, noFile);
        break;
    case 3:
        code = RangeAtRate(call, begin, end);
        break;
    case 7:
        code = RangeOfXmlFile();
        break;
    default:
        code = call.argc() < 7 ? kTooFewArguments : kTooManyArguments;
        break;
    }
    if (code != 0)
        return HasOption(call.optv, L"sS") && !noFile ? kIllFormedSegment : code;
    call.result = FormatW(
        L"%ld %ld %ld", static_cast<long>(begin), static_cast<long>(end), static_cast<long>(end - begin));
    return 0;
}

int CmdSfTruncate(CShell& shell, SCommandCall& call)
{
    call.result.clear();
    if (!shell.UpdateCurrentSoundFile())
        return kCannotAttachSoundFile;
    CSoundFile* file = shell.GetCurrentSoundFile();
    const int length = FrameLength(*file);
    int begin = 0;
    int end = 0;
    int code = 0;
    const bool ok = ParseRange(call.argv[0].text, begin, end, &code, file->GetSampleRate(), length);
    shell.ResetCurrentSoundFile();
    if (!ok)
        return CodeOr(code, kBadArgument1);
    // Cutting a file needs the writers of the sound-file formats, which open files do not
    // have yet.
    return kCannotTruncate;
}

} // namespace qor
