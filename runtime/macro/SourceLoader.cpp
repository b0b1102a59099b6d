/*
 * Loads script text as one transaction and unloads it by source. LoadSourceCode and
 * LoadSourceCodeFromTable fetch the text; LoadText cuts it into code lines, and LoadSections
 * passes each header line to a CSectionLoader, whose Load checks the header and whose Compile
 * builds the section and enters it in the macro or SPU list. Sections pushed out on the way wait
 * in a shared vector of SReplacedSection until LoadText knows the result, then are deleted or put
 * back. UnloadSource and UnloadSourceFiles go the other way, and a reload runs UnloadSource before
 * it reads the new text.
 */
#include "runtime/macro/SourceLoader.h"

#include <array>
#include <exception>
#include <memory>
#include <optional>

#include "base/shell/IdList.h"
#include "base/text/FilePaths.h"
#include "base/text/MsgString.h"
#include "base/text/TextUtils.h"
#include "platform/Text.h"
#include "platform/WideFormat.h"
#include "runtime/macro/MacroCode.h"
#include "runtime/macro/Preprocessor.h"
#include "runtime/macro/SourceFile.h"
#include "runtime/macro/SourceText.h"
#include "runtime/spu/SPUnitCode.h"

namespace qor {

namespace {

// The values index kSectionTypes and kTypeWords, and Load casts a word's index straight to this
// type, so the three must keep one order.
enum SectionType { kMacroSection = 0, kClassSection = 1, kSpuSection = 2 };

// Per type: its keyword (also its code's type name), the word of the style message and
// the styles it admits, indexed by CodeStyle.
struct SSectionType {
    const wchar_t* keyword;
    const wchar_t* styleNoun;
    // For example, msgHandler has index 3, which is true in the MACRO row alone, so
    // "msgHandler:CLASS" is refused as an invalid style.
    std::array<bool, 5> styles;
};
constexpr SSectionType kSectionTypes[] = {
    { L"MACRO", L"macro", { true, true, true, true, true } },
    { L"CLASS", L"class", { true, true, true, false, true } },
    { L"SPU", L"spu", { true, true, false, false, false } },
};

constexpr const wchar_t* kTypeWords[] = { L"MACRO", L"CLASS", L"SPU" };
// In the order of CodeStyle: Load casts the index found here to the enum and also looks it up in
// SSectionType::styles.
constexpr const wchar_t* kStyleWords[] = { L"global", L"local", L"main", L"msgHandler", L"shell" };

CCodeItem* CodeOf(const SIdNode* node)
{
    return node ? static_cast<CCodeItem*>(node->data) : nullptr;
}

// A missing entry, an SPU section and a plain MACRO all give null (dynamic_cast passes null
// through), so one test in Load covers each kind of unusable parent.
CMacroCode* AsClass(CCodeItem* code)
{
    auto* macro = dynamic_cast<CMacroCode*>(code);
    return macro && macro->IsClass() ? macro : nullptr;
}

// The loader's symbols: QORRELEASE defined, QORDEBUG not.
void PrepareSymbols(CIdList& symbols)
{
    // Takes out repeated entries as well; Find starts anew each time because the removed node
    // cannot be followed. A list given by the caller keeps these changes after the load.
    while (SIdNode* node = symbols.Find(L"QORDEBUG"))
        symbols.Remove(node);
    if (!symbols.Find(L"QORRELEASE"))
        symbols.Add(L"QORRELEASE", nullptr, 0);
}

// A successful load deletes the sections it replaced; a failed one puts them back.
void DeleteReplacedSections(std::vector<SReplacedSection>& replaced)
{
    for (const SReplacedSection& entry : replaced) {
        // The older section is still attached to the file it came from. It is detached first, or
        // that file would delete it a second time.
        if (CSourceFile* owner = entry.older->GetSourceFile())
            owner->Detach(entry.older);
        std::unique_ptr<CCodeItem> older(entry.older);
    }
    replaced.clear();
}

// Must run before the failed file is unloaded: unloading takes a section's entry out of its list,
// and the older section would lose its name. Once the entry points to the older section, the newer
// one is no longer listed and can be deleted alone.
void RestoreReplacedSections(std::vector<SReplacedSection>& replaced, CIdList& macros, CIdList& spus)
{
    for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) {
        // SReplacedSection does not say which list it concerns, so the entry is looked up by its
        // data pointer in one and then the other.
        SIdNode* entry = macros.FindByData(it->newer);
        if (!entry)
            entry = spus.FindByData(it->newer);
        if (entry)
            entry->data = it->older;
    }
    replaced.clear();
}

// Steps of a load shared by files and table texts, from the text on.
bool LoadText(const std::wstring& recordName, std::wstring fullPath, std::wstring_view topFileName,
    const std::wstring& text, std::wstring_view folder, CIdList& macros, CIdList& spus, CIdList* symbols,
    CMsgString& log, CShell* shell)
{
    // Held here until the outcome is known, so a return before LoadSections drops the record with
    // nothing registered.
    auto file = std::make_unique<CSourceFile>(recordName, shell, std::move(fullPath));
    CIdList ownSymbols(true);
    CIdList& names = symbols ? *symbols : ownSymbols;
    PrepareSymbols(names);

    CIdList codeLines(true);
    bool warningMode = false;
    if (std::wstring_view(text).starts_with(kLibrarySignature)) {
        // Library lines were preprocessed when the library was made.
        warningMode = true;
        file->SetRawLines(SplitLibraryText(text, codeLines, log));
    } else {
        // Looked up before the scan, so only a symbol already in the caller's list has an effect;
        // with the call's own list the result is false.
        warningMode = names.Find(L"IgnoreLoaderWarnings") != nullptr;
        std::unique_ptr<CIdList> rawLines = SplitSourceLines(text);
        if (!rawLines) {
            PostLogLine(log, L"source text holds no lines or ends in an escape character");
            return false;
        }
        CIdList includes(true);
        const bool scanned
            = ScanSourceLines(topFileName, *rawLines, codeLines, names, includes, 0, folder, log, true);
        file->SetRawLines(std::move(rawLines));
        if (!scanned)
            return false;
    }

    std::vector<SReplacedSection> replaced;
    if (LoadSections(*file, codeLines, macros, spus, &names, log, warningMode, replaced)) {
        SourceFileList().Add(std::move(file));
        DeleteReplacedSections(replaced);
        return true;
    }
    // Nothing of this text stays; what it replaced comes back.
    RestoreReplacedSections(replaced, macros, spus);
    // The replaced names belong to the older sections again, so this removes only what the failed
    // text added. A record that has to be kept is found by the next LoadSourceCode of that name,
    // which first tries to unload it.
    if (!file->Unload(macros, spus, log))
        SourceFileList().Add(std::move(file)); // a section still in use keeps its record
    return false;
}

// One section header: the checks of the header and the compile.
class CSectionLoader {
public:
    CSectionLoader(CSourceFile& file, CIdList& macros, CIdList& spus, CIdList* symbols, CMsgString& log,
        bool warningMode, std::vector<SReplacedSection>& replaced)
        : m_file(file)
        , m_macros(macros)
        , m_spus(spus)
        , m_symbols(symbols)
        , m_log(log)
        , m_warningMode(warningMode)
        , m_replaced(replaced)
    {
    }

    // An error makes LoadSections return false, a skipped section does not; after either one the
    // loop goes on to the next header.
    enum class Outcome { loaded, skipped, error };
    Outcome Load(SIdNode* header, int number);

private:
    Outcome Report(const std::wstring& text, Outcome outcome)
    {
        m_log.Post(text.c_str());
        return outcome;
    }
    Outcome Compile(SIdNode* header, const std::vector<tARGV_EX>& words, SectionType type, CodeStyle style,
        CMacroCode* parent, SIdNode* existing);

    CSourceFile& m_file;
    CIdList& m_macros;
    CIdList& m_spus;
    CIdList* m_symbols;
    CMsgString& m_log;
    bool m_warningMode;
    // The caller's vector. It must outlive this object, because the choice to delete or restore is
    // made after the last section.
    std::vector<SReplacedSection>& m_replaced;
};

// The checks run from the header's form to its meaning, and each returns before anything is
// registered, so a refused header leaves both lists as they were. The log line begun here is
// finished by Report or Compile.
CSectionLoader::Outcome CSectionLoader::Load(SIdNode* header, int number)
{
    m_log.Format(L"-- section #%d - ", number);
    const std::wstring_view text = header->Name();
    const std::size_t close = text.find(L']');
    if (close == std::wstring_view::npos)
        return Report(L"missing ']'", Outcome::error);
    // The first ']' must be the last character. For "[MACRO foo]" close is 10 and the size 11, so
    // inner becomes the 9 characters "MACRO foo"; even a blank behind the bracket skips the
    // section.
    if (close != text.size() - 1)
        return Report(L"unexpected text or end-of-section behind header - skipped", Outcome::skipped);

    std::wstring inner(text.substr(1, close - 1));
    MarkQuotes(inner, false);
    std::vector<tARGV_EX> words;
    SplitArguments(inner, words);
    if (words.size() < 2 || words[1].text.empty())
        return Report(L"header does not contain type and/or name - skipped", Outcome::skipped);

    const std::wstring& first = words[0].text;
    // "local:CLASS" has its colon at 5 and splits into "local" and "CLASS". Without a colon the
    // whole word is the type and the style stays Global.
    const std::size_t colon = first.find(L':');
    const bool hasStyle = colon != std::wstring::npos;
    const std::wstring styleText = hasStyle ? first.substr(0, colon) : std::wstring();
    const std::wstring typeText = hasStyle ? first.substr(colon + 1) : first;
    const int typeIndex = FindWordIndex(typeText, kTypeWords, 0);
    if (typeIndex < 0)
        return Report(
            FormatW(L"skipping non-source section of type \"%s\"", typeText.c_str()), Outcome::skipped);
    const SectionType type = static_cast<SectionType>(typeIndex);
    const SSectionType& row = kSectionTypes[typeIndex];
    const std::wstring& name = words[1].text;

    CodeStyle style = CodeStyle::Global;
    if (hasStyle) {
        const int styleIndex = FindWordIndex(styleText, kStyleWords, 0);
        if (styleIndex < 0 || !row.styles[static_cast<std::size_t>(styleIndex)])
            return Report(FormatW(L"invalid style \"%s\" for %s \"%s\"", styleText.c_str(), row.styleNoun,
                              name.c_str()),
                Outcome::error);
        style = static_cast<CodeStyle>(styleIndex);
    }

    CMacroCode* parent = nullptr;
    if (type == kClassSection && words.size() >= 3) {
        const std::wstring& parentName = words[2].text;
        // The parent must already be in the macro list, from an earlier load or from a section
        // further up in this text, so a base class has to come before the classes derived from it.
        parent = AsClass(CodeOf(m_macros.Find(parentName)));
        if (!parent)
            return Report(
                FormatW(L"invalid parent class \"%s\" for class \"%s\"", parentName.c_str(), name.c_str()),
                Outcome::error);
        if (parent->GetStyle() == CodeStyle::Local && parent->GetSourceFile() != &m_file)
            return Report(
                FormatW(L"cannot derive class \"%s\" from a local-class defined in another sourcefile",
                    name.c_str()),
                Outcome::error);
        const CodeStyle parentStyle = parent->GetStyle();
        // A class header without a style is Global, so deriving from a main or shell parent needs
        // the same style written out. This test puts no limit on classes derived from a global or
        // local parent.
        if ((parentStyle == CodeStyle::Main || parentStyle == CodeStyle::Shell) && style != parentStyle)
            return Report(FormatW(L"style \"%s\" of class \"%s\" differs from parent-class style",
                              GetStyleName(style), name.c_str()),
                Outcome::error);
    }

    // Macros and classes share one list, so a CLASS can replace a MACRO of the same name. An SPU
    // section of that name is in the other list and does not collide.
    CIdList& list = type == kSpuSection ? m_spus : m_macros;
    SIdNode* existing = list.Find(name);
    if (CCodeItem* old = CodeOf(existing)) {
        // Compile attaches each section to m_file as soon as it is registered, so this owner means
        // the name appeared earlier in the same load.
        if (old->GetSourceFile() == &m_file)
            return Report(FormatW(L"duplicate %s-name \"%s\"", row.keyword, name.c_str()), Outcome::error);
        // A successful load deletes the older section, so it must have no users left that would
        // still refer to it.
        if (old->GetUseCount() > 0)
            return Report(FormatW(L"cannot replace active %s \"%s\"", old->GetTypeName(), name.c_str()),
                Outcome::error);
        if (GetSystemLibraryProtection() && old->GetSourceFile() && old->GetSourceFile()->IsSystemLibrary())
            return Report(FormatW(L"cannot replace %s \"%s\" loaded from system library", old->GetTypeName(),
                              name.c_str()),
                Outcome::error);
    }

    if (hasStyle)
        m_log.Text() += FormatW(L"%s:%s %s - ", styleText.c_str(), typeText.c_str(), name.c_str());
    else
        m_log.Text() += FormatW(L"%s %s - ", typeText.c_str(), name.c_str());
    return Compile(header, words, type, style, parent, existing);
}

CSectionLoader::Outcome CSectionLoader::Compile(SIdNode* header, const std::vector<tARGV_EX>& words,
    SectionType type, CodeStyle style, CMacroCode* parent, SIdNode* existing)
{
    // Holds the section until SetCodeSourceFile takes it over, so the error returns below delete
    // it.
    std::unique_ptr<CCodeItem> code;
    bool compiled = false;
    if (type == kSpuSection) {
        auto spu = std::make_unique<CSPUnitCode>();
        compiled = spu->Build(words, header, m_symbols, m_log);
        code = std::move(spu);
    } else {
        auto macro = std::make_unique<CMacroCode>(type == kClassSection, parent);
        macro->SetWarningMode(m_warningMode);
        // A derived class's third word named its parent, not an argument.
        const std::span<const tARGV_EX> headerWords
            = parent ? std::span<const tARGV_EX>(words.data(), 2) : std::span<const tARGV_EX>(words);
        // For "[CLASS B A]" only "CLASS" and "B" are passed on, and words behind the parent's name
        // are dropped too. A MACRO header keeps all its words.
        compiled = macro->Compile(headerWords, header, m_symbols, m_log);
        code = std::move(macro);
    }
    if (!compiled) {
        m_log.Post();
        return Outcome::error;
    }
    code->SetStyle(style);
    m_log.Text() += L"loaded";
    CIdList& list = type == kSpuSection ? m_spus : m_macros;
    // The list entry stays and only its data pointer changes, which is what
    // RestoreReplacedSections undoes. The older section remains attached to its old file
    // meanwhile.
    if (existing) {
        m_log.Text() += L" (replaced)";
        m_replaced.push_back(SReplacedSection { code.get(), CodeOf(existing) });
        existing->data = code.get();
    } else if (!list.Add(words[1].text.c_str(), code.get(), 0)) {
        m_log.Text() += L" - cannot register the section";
        m_log.Post();
        return Outcome::error;
    }
    // From here the file owns the section. This also lets the duplicate check in Load see it and
    // lets Unload clean it up after a failure.
    SetCodeSourceFile(code.release(), &m_file);
    m_log.Post();
    return Outcome::loaded;
}

} // namespace

bool LoadSections(CSourceFile& file, CIdList& codeLines, CIdList& macros, CIdList& spus, CIdList* symbols,
    CMsgString& log, bool warningMode, std::vector<SReplacedSection>& replaced)
{
    CSectionLoader loader(file, macros, spus, symbols, log, warningMode, replaced);
    int seen = 0;
    int loaded = 0;
    int errors = 0;
    for (SIdNode* node = codeLines.GetHead(); node; node = node->next) {
        // Only a line whose very first character is '[' is a header; other lines, among them text
        // before the first header, are passed over here without a message.
        if (!node->Name().starts_with(L'['))
            continue;
        ++seen;
        CSectionLoader::Outcome outcome;
        try {
            outcome = loader.Load(node, seen);
        } catch (const std::exception& error) {
            // An exception ends one section, not the load. The log text may be half built at this
            // point, so the prefix is written again.
            log.Format(L"-- section #%d - ", seen);
            log.Post(FormatW(L"syntax error - %s", FromUtf8(error.what()).c_str()).c_str());
            outcome = CSectionLoader::Outcome::error;
        }
        if (outcome == CSectionLoader::Outcome::loaded)
            ++loaded;
        else if (outcome == CSectionLoader::Outcome::error)
            ++errors;
    }
    PostLogLine(log, FormatW(L"%d sections of %d loaded", loaded, seen));
    // One MACRO that loads and one header of unknown type give "1 sections of 2 loaded" and true.
    // A text with no headers, or with skipped ones only, gives false because nothing loaded.
    return errors == 0 && loaded > 0;
}

bool LoadSourceCode(std::wstring_view fileName, CIdList& macros, CIdList& spus, CIdList* symbols,
    CMsgString* log, CShell* shell)
{
    CMsgString quiet;
    CMsgString& out = log ? *log : quiet;
    const std::wstring name(fileName);
    // The old version goes before the new text is read, so when the file then cannot be read or
    // fails to load, the former code is not brought back.
    if (CSourceFile* loaded = SourceFileList().Find(name)) {
        // A version in use stays; the new one cannot load over it.
        if (!UnloadSource(loaded, macros, spus, out))
            return false;
    }
    // The full path is made with the read, from the folder the name was given in.
    std::wstring fullPath = ResolvedScriptPath(name);
    const std::optional<std::wstring> text = ReadSourceFile(name, out, nullptr);
    if (!text)
        return false;
    return LoadText(
        name, std::move(fullPath), name, *text, GetSourceFolder(name), macros, spus, symbols, out, shell);
}

// No earlier "*" record is unloaded first. Sections such a text left in the lists are replaced one
// by one, by name, under the checks in Load.
bool LoadSourceCodeFromTable(std::span<const std::wstring> entryTexts, CIdList& macros, CIdList& spus,
    CIdList* symbols, CMsgString* log, CShell* shell)
{
    CMsgString quiet;
    CMsgString& out = log ? *log : quiet;
    const std::optional<std::wstring> text = ReadSourceTable(entryTexts, out);
    if (!text)
        return false;
    return LoadText(L"*", {}, L"", *text, L"", macros, spus, symbols, out, shell);
}

bool UnloadSource(CSourceFile* file, CIdList& macros, CIdList& spus, CMsgString& log)
{
    if (!file)
        return false;
    const std::wstring name = file->GetName();
    // Tested for the file as a whole before the first pass, so a refusal leaves every section in
    // place. After a true result the record is deleted and file must not be used again.
    if (!file->IsUnused()) {
        PostLogLine(log,
            FormatW(L"Sourcefile %s unload failed because all/some code objects are in use", name.c_str()));
        return false;
    }
    // Deleting a derived class releases its parent for a later pass; passes go on while
    // they make progress, however deep the classes derive.
    int passes = 0;
    while (file->GetCodeCount() > 0) {
        ++passes;
        // A pass that removes nothing is still counted in ntry; a record without sections runs no
        // pass and posts ntry=0.
        if (file->RemoveUnusedSections(macros, spus) == 0)
            break;
    }
    const int remaining = file->GetCodeCount();
    PostLogLine(
        log, FormatW(L"Sourcefile %s unloaded (ntry=%d, ncode=%d).", name.c_str(), passes, remaining));
    if (remaining > 0)
        return false;
    SourceFileList().Discard(file);
    return true;
}

bool UnloadSourceFiles(const wchar_t* name, bool force, CIdList& macros, CIdList& spus, CMsgString* log)
{
    CMsgString quiet;
    CMsgString& out = log ? *log : quiet;
    CSourceFileList& files = SourceFileList();
    if (name) {
        CSourceFile* file = files.Find(name);
        if (!file)
            return false;
        if (!force)
            return UnloadSource(file, macros, spus, out);
        // Even when this fails, sections that were not in use may be gone; the record stays with
        // the rest.
        if (!file->Unload(macros, spus, out))
            return false;
        files.Discard(file);
        return true;
    }
    // The pointers are copied because Discard changes the list being walked. Contains compares a
    // copied pointer with the list before the record behind it is touched.
    auto snapshot = [&files] {
        std::vector<CSourceFile*> list;
        for (const SIdNode* node = files.GetFiles().GetHead(); node; node = node->next)
            list.push_back(static_cast<CSourceFile*>(node->data));
        return list;
    };
    if (!force) {
        // One try per file in load order: a file whose class is the parent of one in a later file
        // stays loaded in this call.
        for (CSourceFile* file : snapshot())
            if (files.Contains(file))
                UnloadSource(file, macros, spus, out);
        return files.GetCount() == 0;
    }
    // Files can hold each other through derived classes. With base, middle and derived class in
    // three files loaded in that order, round 1 frees the derived file, round 2 the middle one and
    // round 3 the base.
    for (int round = 0; round < 3 && files.GetCount() > 0; ++round) {
        for (CSourceFile* file : snapshot())
            if (files.Contains(file) && file->Unload(macros, spus, out))
                files.Discard(file);
    }
    return files.GetCount() == 0;
}

} // namespace qor
