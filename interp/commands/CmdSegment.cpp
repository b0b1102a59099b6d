// SEGMENT: a range text as begin, end and length in samples; SFTRUNCATE: the current sound
// file cut down to a range. What concerns the current sound file runs through the sound
// library's hooks; without them no sound file can be attached.
#include <limits>
#include <mutex>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/number/Units.h"
#include "base/text/TextUtils.h"
#include "interp/commands/CommandHandlers.h"
#include "interp/shell/Shell.h"
#include "platform/WideFormat.h"
#include "runtime/items/CommandHooks.h"
#include "runtime/items/ExtMarkup.h"
#include "runtime/items/ShellFile.h"

namespace qor {

namespace {

// SEGMENT range xmlfile rateattribute tag nameattribute beginattribute lengthattribute
constexpr int kXmlArguments = 7;

// Segment names looked up among the elements of an XML item's current level: the element
// with the given tag whose name attribute matches the segment name (wildcards, case
// respected); its begin and length attributes give the segment. The caller holds the item's
// locks.
class CXmlSegments : public CSegmentLookup {
public:
    CXmlSegments(CShellFile& file, std::span<const tARGV_EX> lookups)
        : m_file(file)
        , m_tag(lookups[0].text)
        , m_nameAttribute(lookups[1].text)
        , m_beginAttribute(lookups[2].text)
        , m_lengthAttribute(lookups[3].text)
    {
    }

    bool GetSegmentRange(std::wstring_view name, int& begin, int& end) const override
    {
        const std::wstring words[]
            = { m_tag, FormatW(L"%ls:=R:%ls", m_nameAttribute.c_str(), std::wstring(name).c_str()) };
        if (m_file.XMLFind(words, true, false, 1) != 0)
            return false;
        int length = 0;
        if (!EvaluateInteger(m_file.XMLGetAttribute(m_beginAttribute), begin)
            || !EvaluateInteger(m_file.XMLGetAttribute(m_lengthAttribute), length))
            return false;
        // The attributes are the document's texts: an end past the int range is no sample
        // address, and the segment is refused rather than wrapped.
        const long long last = static_cast<long long>(begin) + length;
        if (last < std::numeric_limits<int>::min() || last > std::numeric_limits<int>::max())
            return false;
        end = static_cast<int>(last);
        return true;
    }

private:
    CShellFile& m_file;
    std::wstring m_tag;
    std::wstring m_nameAttribute;
    std::wstring m_beginAttribute;
    std::wstring m_lengthAttribute;
};

// The range at the rate held by an attribute of an XML item's current element, with segment
// names looked up one level down.
int SegmentOfXml(CShell& shell, const SCommandCall& call, int& begin, int& end)
{
    auto* file = FindItem<CShellFile>(shell, call.argv[1].text);
    if (!file || !file->IsKind(CShellFile::KIND_XML) || !file->GetDocument())
        return kBadArgument2;
    CShellItemLock hold(*file);
    std::lock_guard holdDocument(file->GetDocument()->GetLock());
    double rate = 0;
    int code = 0;
    if (!EvaluateDouble(file->XMLGetAttribute(call.argv[2].text), rate, &code) || !(rate > 0))
        return code ? code : kBadArgument3;
    const bool in = file->XMLIn();
    const CXmlSegments segments(*file, std::span(call.argv).subspan(3, 4));
    code = 0;
    const bool parsed
        = ParseRange(call.argv[0].text, begin, end, &code, rate, kUnknownLength, in ? &segments : nullptr);
    if (in)
        file->XMLOut();
    return parsed ? 0 : (code ? code : kBadArgument1);
}

} // namespace

int CmdSegment(CShell& shell, SCommandCall& call)
{
    call.result.clear();
    const bool soft = HasOption(call.optv, L"sS?");
    int begin = 0;
    int end = 0;
    int code = 0;
    bool noFile = false;
    if (call.argc() == 1) {
        // A range against the current sound file is the sound library's to read.
        if (const CommandHookHandler hook = FindCommandHook(CommandHook::SoundFileSegment))
            return hook(shell, call);
        code = kCannotAttachSoundFile;
        noFile = true;
    } else if (call.argc() == 3) {
        double rate = 0;
        int length = 0;
        int evalCode = 0;
        if (!EvaluateDouble(call.argv[1].text, rate, &evalCode) || !(rate > 0))
            code = evalCode ? evalCode : kBadArgument2;
        else if (evalCode = 0; !EvaluateInteger(call.argv[2].text, length, &evalCode) || length <= 0)
            code = evalCode ? evalCode : kBadArgument3;
        else if (int parseCode = 0; !ParseRange(call.argv[0].text, begin, end, &parseCode, rate, length))
            code = parseCode ? parseCode : kBadArgument1;
    } else if (call.argc() == kXmlArguments) {
        code = SegmentOfXml(shell, call, begin, end);
    } else {
        code = call.argc() < kXmlArguments ? kTooFewArguments : kTooManyArguments;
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
    const CommandHookHandler hook = FindCommandHook(CommandHook::TruncateSoundFile);
    return hook ? hook(shell, call) : kCannotAttachSoundFile;
}

} // namespace qor
