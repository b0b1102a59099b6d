// NEW: the common checks (options, protection marks, name), the kind's own construction and
// the registration of the new entry.
#include "interp/commands/CmdNew.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "base/ErrorCodes.h"
#include "base/KeywordTables.h"
#include "base/SimpleEval.h"
#include "base/TextUtils.h"
#include "base/Units.h"
#include "interp/shell/Shell.h"
#include "interp/shell/ShellEnv.h"
#include "platform/Sync.h"
#include "platform/WideFormat.h"
#include "runtime/items/ItemKind.h"
#include "runtime/items/ShellFile.h"
#include "runtime/items/ShellItem.h"
#include "runtime/items/ShellTable.h"
#include "runtime/items/ShellValue.h"
#include "runtime/items/TableEntry.h"
#include "runtime/macro/MacroCode.h"
#include "runtime/spu/SPData.h"
#include "runtime/spu/SPOut.h"
#include "runtime/spu/SPUnit.h"

namespace qor {

namespace {

// What a kind's branch gives back: the object (null when none was made) or a code. VALUE
// items are no CShellItems; their object comes in value.
struct SMade {
    SMade(CShellItem* made = nullptr, int result = 0)
        : object(made)
        , code(result)
    {
    }
    explicit SMade(std::unique_ptr<CShellValue> made)
        : value(std::move(made))
    {
    }
    explicit SMade(std::unique_ptr<CSPUnit> made)
        : unit(std::move(made))
    {
    }

    CShellItem* object = nullptr;
    int code = 0;
    std::unique_ptr<CShellValue> value;
    std::unique_ptr<CSPUnit> unit;
    // A window made by a kind's row, and how to let go of it when it is not registered.
    void* window = nullptr;
    void (*discard)(void* window) = nullptr;

    void* Object() const
    {
        if (value)
            return value.get();
        if (unit)
            return unit.get();
        if (window)
            return window;
        return object;
    }
    // The item list owns the object now.
    void Registered()
    {
        value.release();
        unit.release();
    }
};

struct SNewContext {
    CShell& shell;
    SCommandCall& call;
    bool soft;
    // The new item's name (a requested "*" already replaced).
    const std::wstring& itemName;

    int argc() const { return call.argc(); }
    // Argument k counted from the kind keyword (1); empty when missing.
    std::wstring_view Arg(int k) const
    {
        return k >= 1 && k <= argc() ? std::wstring_view(call.argv[static_cast<std::size_t>(k - 1)].text)
                                     : std::wstring_view();
    }
    bool Has(std::wstring_view letters) const { return HasOption(call.optv, letters); }
    int Soft(int code) const { return qor::Soft(code, soft); }
};

bool ToInteger(std::wstring_view text, int& value)
{
    return !text.empty() && EvaluateInteger(text, value);
}

// ---- TABLE --------------------------------------------------------------------------------

// Start (I) or chunk (N) size; 0 when the option is absent.
int ReadTableSize(const SNewContext& c, std::wstring_view letters, int& size)
{
    const tARGV_EX* option = FindOption(c.call.optv, letters);
    size = 0;
    if (!option)
        return 0;
    if (c.argc() < 3 || option->text.empty())
        return kOptionArgumentMissing;
    if (!ToInteger(option->text, size) || size < 1)
        return kBadOptionArgument;
    return 0;
}

struct SFieldDefinition {
    bool skip = false; // "*": the field number stays undefined
    std::wstring name;
    int type = 0; // 0: the table's default type
    int repeat = 0; // 0: no repeat count given
};

int ParseFieldDefinition(const SNewContext& c, std::wstring_view text, SFieldDefinition& def)
{
    static constexpr std::array<const wchar_t*, 4> kTypeWords = { L"Name", L"String", L"Integer", L"Number" };
    if (text == L"*") {
        def.skip = true;
        return 0;
    }
    const std::size_t colon = text.find(L':');
    def.name = std::wstring(text.substr(0, colon));
    if (colon == std::wstring_view::npos)
        return 0;
    const std::wstring_view rest = text.substr(colon + 1);
    const std::size_t second = rest.find(L':');
    const std::wstring_view typeWord = rest.substr(0, second);
    for (std::size_t i = 0; i < kTypeWords.size() && def.type == 0; ++i)
        if (IsPrefixNoCase(typeWord, kTypeWords[i]))
            def.type = static_cast<int>(i) + 1;
    if (def.type == 0)
        return c.Soft(kBadFieldType);
    if (second != std::wstring_view::npos) {
        if (!ToInteger(rest.substr(second + 1), def.repeat) || def.repeat < 1)
            return c.Soft(kBadRepeat);
    }
    return 0;
}

// A table of the current data of an output port: a VALUE item, or an SPU item and the name
// of one of its outputs.
SMade CopyPortData(const SNewContext& c, const std::wstring& prefix, int startSize, int chunkSize)
{
    CSPOut* port = c.shell.GetInputPort(c.Arg(3));
    if (!port)
        return { nullptr, c.Soft(kTypeMismatch) };
    CSPData data;
    CopyOutputData(*port, data);
    if (startSize < 1)
        startSize = data.GetLength() + 2;
    CShellTablePtr copy
        = CShellTable::CShellTableFromItem(&c.shell, data, c.Has(L"rR"), prefix, startSize, chunkSize);
    return { copy.release(), 0 };
}

SMade CopyTable(const SNewContext& c, int startSize, int chunkSize)
{
    if (c.argc() < 3)
        return { nullptr, c.Soft(kTooFewArguments) };
    const std::wstring prefix = c.argc() >= 4 ? std::wstring(c.Arg(4)) : std::wstring(L"X");
    auto* source = FindItem<CShellTable>(c.shell, c.Arg(3));
    if (!source)
        return CopyPortData(c, prefix, startSize, chunkSize);
    const int selection = c.Has(L"tT") ? 1 : c.Has(L"aA") ? 2 : 0;
    CShellTablePtr copy = CShellTable::CShellTableFromTable(
        &c.shell, *source, selection, c.Has(L"rR"), prefix, startSize, chunkSize);
    return { copy.release(), 0 };
}

SMade NewTable(const SNewContext& c)
{
    int startSize = 0;
    int chunkSize = 0;
    if (int code = ReadTableSize(c, L"iI", startSize))
        return { nullptr, code };
    if (int code = ReadTableSize(c, L"nN", chunkSize))
        return { nullptr, code };
    if (c.Has(L"cC"))
        return CopyTable(c, startSize, chunkSize);

    std::uint32_t kind = 0;
    int kindIndex = -1;
    if (FindOptionIndex(c.call.optv, L"EeDdPp", &kindIndex))
        kind = std::array<std::uint32_t, 3> { CShellTable::KIND_EXTENDED, CShellTable::KIND_DIRECTORY,
            CShellTable::KIND_PARAMETER }[static_cast<std::size_t>(kindIndex / 2)];
    if (c.Has(L"xX"))
        kind = kind == 0 ? CShellTable::KIND_EXTENDED | CShellTable::KIND_NAMED_FIELDS
                         : kind | CShellTable::KIND_NAMED_FIELDS;

    std::vector<SFieldDefinition> defs;
    for (int k = 4; k <= c.argc(); ++k) {
        SFieldDefinition def;
        if (int code = ParseFieldDefinition(c, c.Arg(k), def))
            return { nullptr, code };
        defs.push_back(std::move(def));
    }

    int count = 1;
    if (c.argc() >= 3) {
        if (c.Arg(3) == L"*") {
            count = 0;
            for (const SFieldDefinition& def : defs)
                count += def.repeat > 1 ? def.repeat : 1;
        } else if (!ToInteger(c.Arg(3), count)) {
            return { nullptr, c.Soft(kBadArgument3) };
        }
        if (count < 1)
            return { nullptr, c.Soft(kTooFewArguments) };
        if (kind == 0)
            kind = CShellTable::KIND_EXTENDED;
    }

    CShellTablePtr table(new CShellTable(&c.shell, count, kind, startSize, chunkSize));
    if ((kind != 0 || count >= 2) && c.argc() >= 4) {
        const int defaultType = (kind & CShellTable::KIND_PARAMETER) ? TFIELD_NUMBER : TFIELD_STRING;
        int field = 0;
        for (const SFieldDefinition& def : defs) {
            if (def.skip) {
                ++field;
                continue;
            }
            const int type = def.type ? def.type : defaultType;
            const int repeat = def.repeat ? def.repeat : 1;
            for (int r = 0; r < repeat; ++r, ++field) {
                const std::wstring name = def.repeat ? def.name + DecimalW(r) : def.name;
                int refused = 0;
                if (!table->DefineField(false, &refused, field, type, name))
                    return { nullptr, c.Soft(kBadFieldDefinition) };
            }
        }
    }
    return { table.release(), 0 };
}

// ---- FILE ---------------------------------------------------------------------------------

SMade NewFile(const SNewContext& c)
{
    std::uint32_t flags = 0;
    if (c.Has(L"cC"))
        flags |= CShellFile::FLAG_CONTINUATION;
    if (c.Has(L"pP"))
        flags |= CShellFile::FLAG_PREPROCESS;
    if (c.Has(L"8"))
        flags |= CShellFile::FLAG_UTF8;
    int kindIndex = -1;
    FindOptionIndex(c.call.optv, L"FLTBYSXfltbysx", &kindIndex);
    const wchar_t kind = kindIndex < 0 ? L'F' : L"FLTBYSX"[kindIndex % 7];
    const bool needsPath = kind == L'T' || kind == L'B' || kind == L'Y' || kind == L'S';
    if (needsPath && c.argc() < 3)
        return { nullptr, c.soft ? Soft(kCannotCreateFile) : kTooFewArguments };
    const std::wstring path = c.argc() >= 3 ? std::wstring(c.Arg(3)) : std::wstring();
    const std::uint32_t truncate = c.Has(L"dD") ? CShellFile::MODE_TRUNCATE : 0;

    int code = 0;
    std::uint32_t wanted = CShellFile::KIND_FILE;
    CShellFilePtr file;
    switch (kind) {
    case L'L':
        wanted = CShellFile::KIND_LIST;
        file.reset(new CShellFile(&c.shell, wanted, {}, code));
        break;
    case L'T': {
        wanted = CShellFile::KIND_TEXT;
        const std::uint32_t mode = c.Has(L"wW") ? CShellFile::MODE_WRITE
            : c.Has(L"aA")                      ? CShellFile::MODE_APPEND
                                                : CShellFile::MODE_READ;
        file.reset(new CShellFile(&c.shell, wanted | mode | flags, path, code));
        break;
    }
    case L'B': {
        wanted = CShellFile::KIND_BINARY;
        const std::uint32_t mode = c.Has(L"rR") ? CShellFile::MODE_READ : CShellFile::MODE_WRITE | truncate;
        file.reset(new CShellFile(&c.shell, wanted | mode, path, code));
        break;
    }
    case L'Y': {
        wanted = CShellFile::KIND_GDX;
        std::array<int, 3> shape {};
        if (c.argc() > 5)
            for (std::size_t k = 0; k < shape.size(); ++k)
                if (!ToInteger(c.Arg(4 + static_cast<int>(k)), shape[k]))
                    shape[k] = 0;
        file.reset(new CShellFile(&c.shell, wanted | truncate, path, shape[0], shape[1], shape[2], code));
        break;
    }
    case L'S':
        wanted = CShellFile::KIND_SECTION;
        file.reset(new CShellFile(&c.shell, wanted | flags, path, code));
        break;
    case L'X':
        wanted = CShellFile::KIND_XML | (c.Has(L"eE") ? CShellFile::FLAG_EXCLUSIVE : 0);
        file.reset(new CShellFile(&c.shell, wanted, path, code));
        wanted = CShellFile::KIND_XML;
        break;
    default:
        file.reset(new CShellFile(&c.shell, CShellFile::KIND_FILE, {}, code));
        break;
    }
    // The item stays only as the kind asked for; a failed construction leaves kind 0. A new
    // section file may start from a name that does not exist yet.
    if (file->GetKind() == wanted)
        return { file.release(), 0 };
    if (c.soft)
        return { nullptr, Soft(kCannotCreateFile) };
    return { nullptr, code ? code : kCannotAllocateFile };
}

// ---- MENU and DIALOG ----------------------------------------------------------------------

SMade NewDialog(const SNewContext& c)
{
    if (c.argc() < 3)
        return { nullptr, kTooFewArguments };
    if (!c.shell.FindItemNode(c.Arg(3), ITEM_DISPLAY))
        return { nullptr, kBadArgument3 };
    return { nullptr, kNotSupported }; // dialogs and menus are not built yet
}

// ---- VALUE --------------------------------------------------------------------------------

SMade NewValue(const SNewContext& c)
{
    constexpr int kOn = 1;
    bool timer = false;
    int interval = kDefaultValueInterval;
    int timeout = 0;
    if (c.argc() >= 3)
        timer = GetKeywordTable(KeywordTableId::OnOff).Find(c.Arg(3)) == kOn;
    int number = 0;
    if (c.argc() >= 4 && ToInteger(c.Arg(4), number))
        interval = number < 1 ? kDefaultValueInterval : number;
    if (c.argc() >= 5 && ToInteger(c.Arg(5), number))
        timeout = number < 0 ? 0 : number;

    auto value = std::make_unique<CShellValue>(&c.shell, timer, interval, timeout, c.Has(L"yY"));
    int type = -1;
    if (FindOptionIndex(c.call.optv, L"SNVAsnva", &type)) {
        // The words of the value begin with argument 6.
        const std::span<const tARGV_EX> words(c.call.argv);
        const int code = value->SetValue(words.subspan(std::min<std::size_t>(5, words.size())), type % 4);
        if (code != 0)
            return { nullptr, code };
    }
    return SMade(std::move(value));
}

// ---- SPU ----------------------------------------------------------------------------------

SMade NewSpu(const SNewContext& c)
{
    if (c.argc() < 4)
        return { nullptr, kTooFewArguments };
    CShellEnv* env = c.shell.GetEnv();
    std::unique_ptr<CriticalSectionLock> hold;
    if (env)
        hold = std::make_unique<CriticalSectionLock>(env->GetLock());
    const std::span<const tARGV_EX> words(c.call.argv);
    int code = 0;
    const CMacroFrame* frame = c.shell.GetCurrentFrame();
    std::unique_ptr<CSPUnit> unit = CSPUnit::Create(c.Arg(3), c.itemName, words.subspan(3),
        frame ? frame->GetCode() : nullptr, &c.shell, c.Has(L"nN"), code);
    if (!unit)
        return { nullptr, code };
    return SMade(std::move(unit));
}

// ---- INSTANCE ----------------------------------------------------------------------------

SMade NewInstance(const SNewContext& c)
{
    if (c.argc() < 3)
        return { nullptr, kTooFewArguments };
    CShellEnv* env = c.shell.GetEnv();
    if (!env)
        return { nullptr, kNoSuchClass };
    CriticalSectionLock hold(env->GetLock());
    CCodeItem* code = env->FindMacroCode(c.Arg(3));
    if (!code)
        return { nullptr, kNoSuchClass };
    auto* cls = dynamic_cast<CMacroCode*>(code);
    if (!cls || !cls->IsClass())
        return { nullptr, kNotAClass };
    cls->ChangeUseCount(1);
    return { new CShellInstance(&c.shell, cls), 0 };
}

// The kinds NEW makes itself; a kind's own row (ItemKind.h) comes first, with its letters.
struct SNewKind {
    int kind;
    const wchar_t* letters; // null: any letter
    SMade (*make)(const SNewContext& c);
};

// By keyword index: TABLE FILE MENU VALUE SPU DISPLAY GRAPH WAVE INSTANCE DDECONV IP DCOM DIALOG.
constexpr std::array<SNewKind, 13> kKinds = { {
    { ITEM_TABLE, L"usgliedpcatrnxUSGLIEDPCATRNX", &NewTable },
    { ITEM_FILE, L"iIusgfltrwacbdysdxepUSGFLTRWACBDYSDXEP8", &NewFile },
    { ITEM_MENU, L"iIusgUSG", &NewDialog },
    { ITEM_VALUE, L"iIusgysnvaUSGYSNVA", &NewValue },
    { ITEM_SPU, L"iIusgndUSGND", &NewSpu },
    { ITEM_DISPLAY, nullptr, nullptr },
    { ITEM_GRAPH, nullptr, nullptr },
    { ITEM_WAVE, nullptr, nullptr },
    { ITEM_INSTANCE, L"iIusgUSG", &NewInstance },
    { ITEM_DDECONV, nullptr, nullptr },
    { ITEM_IP, nullptr, nullptr },
    { ITEM_DCOM, nullptr, nullptr },
    { ITEM_MENU, L"iIusgUSG", &NewDialog },
} };

// Option Z: the same object under a new name, its share count raised.
SMade ShareItem(const SNewContext& c, int kind)
{
    if (!AreOptionsAllowed(c.call.optv, L"iIusgzUSGZ"))
        return { nullptr, kOptionNotAllowed };
    if (c.argc() < 3)
        return { nullptr, c.Soft(kTooFewArguments) };
    if (kind != ITEM_TABLE && kind != ITEM_FILE && kind != ITEM_INSTANCE)
        return { nullptr, c.Soft(kTypeMismatch) };
    CShellEnv* env = c.shell.GetEnv();
    CShell* owner = &c.shell;
    std::unique_ptr<CriticalSectionLock> hold;
    if (env)
        hold = std::make_unique<CriticalSectionLock>(env->GetLock());
    if (c.argc() >= 4 && c.Arg(4) != L"=") {
        owner = env ? env->FindShell(c.Arg(4)) : nullptr;
        if (!owner)
            return { nullptr, kShellCancelled };
    }
    auto* item = static_cast<CShellItem*>(owner->FindItemObject(c.Arg(3), kind));
    if (!item)
        return { nullptr, c.Soft(kNoSuchShell) };
    item->AddShare();
    return { item, 0 };
}

bool AnyGuardMark(CShell& shell)
{
    for (SIdNode* node = shell.GetItems().GetHead(); node; node = node->next)
        if (node->value & (ITEM_GUARDED | ITEM_GUARDIAN))
            return true;
    return false;
}

} // namespace

int CmdNew(CShell& shell, SCommandCall& call)
{
    if (call.variant < 0 || call.variant >= static_cast<int>(kKinds.size()))
        return kBadArgument1;
    const SNewKind& kind = kKinds[static_cast<std::size_t>(call.variant)];
    // A kind whose library registered no row is as unknown to NEW as a misspelt keyword.
    const SItemKind* row = FindItemKind(kind.kind);
    if (!kind.make && !(row && row->make))
        return kBadArgument1;
    const bool sharing = HasOption(call.optv, L"zZ");
    const wchar_t* letters = row && row->make ? row->newOptions : kind.letters;
    if (!sharing && letters && !AreOptionsAllowed(call.optv, letters))
        return kOptionNotAllowed;

    const bool guardian = HasOption(call.optv, L"U");
    const bool isProtected = HasOption(call.optv, L"u");
    const bool soft = HasOption(call.optv, call.variant == 0 ? L"lL?" : L"iI?");
    if (guardian && AnyGuardMark(shell))
        return kInvalidOption;

    std::wstring name;
    const std::wstring requested = call.argc() >= 2 ? call.argv[1].text : std::wstring();
    if (!shell.MakeItemName(call.argc() >= 2 ? requested.c_str() : nullptr, name, kind.kind))
        return kNameInUse;
    shell.SetVariable(L"#NEW", L"*");

    const SNewContext context { shell, call, soft, name };
    SMade made;
    if (sharing) {
        made = ShareItem(context, kind.kind);
    } else if (row && row->make) {
        const SItemMade own = row->make(SItemNewCall { shell, call.argv, call.optv, soft, name });
        made = SMade(own.object, own.code);
        made.window = own.window;
        made.discard = own.discard;
    } else {
        made = kind.make(context);
    }
    void* object = made.Object();
    if (!object)
        return made.code ? made.code : context.Soft(kNoObject);

    std::uint32_t flags = 0;
    if (HasOption(call.optv, L"gG"))
        flags |= ITEM_TEMPORARY;
    if (guardian)
        flags |= ITEM_GUARDIAN;
    if (isProtected)
        flags |= ITEM_PROTECTED;
    shell.SetVariable(L"#NEW", name);
    if (!shell.AddItem(name, object, MakeItemWord(kind.kind, shell.GetDepth(), flags))) {
        if (!sharing && kind.kind == ITEM_INSTANCE)
            static_cast<CShellInstance*>(made.object)->GetClassCode()->ChangeUseCount(-1);
        if (made.object)
            made.object->ReleaseShare();
        if (made.window && made.discard)
            made.discard(made.window);
        shell.SetVariable(L"#NEW", L"*");
        return 1; // out of storage
    }
    made.Registered();
    if (guardian) {
        for (SIdNode* node = shell.GetItems().GetHead(); node; node = node->next) {
            const int itemKind = ItemKindOf(node->value);
            if (itemKind != ITEM_ANY && itemKind != ITEM_NUMBER)
                node->value |= ITEM_GUARDED;
        }
    }
    return 0;
}

} // namespace qor
