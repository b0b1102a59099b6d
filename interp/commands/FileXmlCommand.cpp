// The XML sub-commands of FILE items: navigation (FIND, GOTO, POSITION), building and
// editing the document (ADDFILE, ADDELEMENT, SETATTRIBUTE, DELETEELEMENT, ROOT, ADDNODE,
// SORT) and its document type (DOCTYPE); the table-related ones are in FileXmlTables.cpp.
#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "interp/commands/CommandHandlers.h"
#include "interp/commands/FileXmlCall.h"

namespace qor {

namespace {

// Runs one XML sub-command on the document of a FILE item and returns 0 or an error code. Control
// enters at FileXmlCommand, which checks the verb and the item, takes the document's lock and
// passes an SXmlCall to one handler. The handlers share the document's current position: options
// such as /O, /F and /L move it first, the search or edit works from there, and /I goes in
// afterwards. Several editing handlers hold a CXmlStateGuard, and their results must go through
// Finish, because a return that skips it puts the document back even after success.
constexpr const wchar_t* kGotoPosition = L"XMLFile_Goto";

// VERB_POSITION and VERB_SORT also bound the range that indexes kXmlVerbs, so changing either
// number means changing that table too.
enum XmlVerb {
    VERB_FIND = 4,
    VERB_LOAD = 6,
    VERB_SAVE = 7,
    VERB_POSITION = 12,
    VERB_SORT = 27,
};

// The value is thrown away; Position needs to know just whether a name reads as a number.
bool IsInteger(const std::wstring& word)
{
    int value = 0;
    return EvaluateInteger(word, value);
}

// Node kind chosen by /E /C /D /P (element without any).
int NodeKind(const SXmlCall& c)
{
    struct SLetter {
        wchar_t letter;
        int kind;
    };
    // The first letter found in this order wins: /E with /C gives 1, and /P with /D gives 4.
    static constexpr SLetter kKinds[] = { { L'E', 1 }, { L'C', 2 }, { L'P', 4 }, { L'D', 8 } };
    for (const SLetter& k : kKinds)
        if (c.Has(k.letter))
            return k.kind;
    return 1;
}

// /R of ADDFILE and ADDELEMENT: deletes the current element; before tells whether the new
// one must then go before the element that is now current to stand where the old one stood.
bool DeleteForReplace(SXmlCall& c, bool& before)
{
    // Read before the deletion, because afterwards the old element can no longer tell what
    // followed it. With siblings A, B, C, replacing B sets before to true, while replacing C,
    // which has no next sibling, sets it to false. When the deletion fails, before keeps the
    // caller's value.
    const int current = c.Doc().GetPos().current;
    const bool hadNext = current && c.Doc().NextSibling(current) != 0;
    if (!c.file.XMLDeleteElement(nullptr))
        return false;
    before = hadNext;
    return true;
}

int Find(SXmlCall& c)
{
    const int n = c.Operands();
    // One operand is a plain search; more must come in an even number, so 2 and 4 pass while 3 is
    // refused.
    if (n < 1 || (n != 1 && n % 2 != 0))
        return kTooFewArguments;
    // A first operand that names a table item selects the table form, so the same word is then not
    // searched for in the document. This form needs a field and at least two more operands.
    if (CShellTable* table = c.Table(c.Operand(1))) {
        if (n < 4)
            return kTooFewArguments;
        const int field = table->FindFieldText(c.Operand(2));
        // Operand 2 is the fourth word of the command, hence the number in the code.
        if (field < 0)
            return kBadArgument4;
        CShellTableLock hold(*table);
        return c.file.XMLFindToTable(*table, field, c.OperandsFrom(3), c.Has(L'R'), c.Has(L'Y'));
    }
    // This handler holds no state guard, so it does not take back the move out when the search
    // fails.
    if (c.Has(L'O'))
        c.file.XMLOut();
    const int kind = c.Has(L'D') ? 8 : c.Has(L'P') ? 4 : 1;
    const int code = c.file.XMLFind(c.OperandsFrom(1), !c.Has(L'N'), c.Has(L'Y'), kind);
    // Going in makes sense just from a found element; after a failure the position is left to
    // XMLFind.
    if (code == 0 && c.Has(L'I'))
        c.file.XMLIn();
    return code;
}

int LoadSave(SXmlCall& c, bool save)
{
    int code = 0;
    const std::wstring& path = c.Operand(1);
    if (save ? c.file.XMLSave(path, code) : c.file.XMLLoad(path, code))
        return 0;
    // A failure that leaves code at 0 gets the general code instead, so that it cannot come back
    // as success.
    return c.SoftCode(code ? code : (save ? kCannotSaveXml : kCannotLoadXml));
}

int Position(SXmlCall& c)
{
    int chosen = 0;
    // The four actions exclude each other: counting them refuses both /D with /G and a call
    // without an action.
    for (const wchar_t letter : { L'D', L'R', L'G', L'E' })
        chosen += c.Has(letter) ? 1 : 0;
    if (chosen != 1)
        return c.SoftCode(kMissingOption);
    const std::wstring& name = c.Operand(1);
    // A name that evaluates as an integer, such as 12, is refused for every action.
    if (c.Operands() >= 1 && IsInteger(name))
        return c.SoftCode(kBadArgument3);
    const bool named = !name.empty();
    if (c.Has(L'D')) {
        if (named)
            return c.file.XMLDropPosition(&name, false) ? 0 : c.SoftCode(kCannotDropPosition);
        // Without a name, /C is passed on to the drop, and a failure gives kNotExecuted whether or
        // not a soft code was asked for.
        return c.file.XMLDropPosition(nullptr, c.Has(L'C')) ? 0 : kNotExecuted;
    }
    // /R and /G without a name succeed without moving; a name that cannot be reached is an error.
    if (c.Has(L'R'))
        return !named || c.file.XMLGotoAndDropPosition(name) ? 0 : c.SoftCode(kCannotRestorePosition);
    if (c.Has(L'G'))
        return !named || c.file.XMLGotoPosition(name) ? 0 : c.SoftCode(kCannotGotoPosition);
    if (!named)
        return c.SoftCode(kMissingName);
    std::wstring other;
    if (c.Operands() >= 2) {
        other = c.Operand(2);
        if (IsInteger(other))
            return c.SoftCode(kBadArgument4);
    } else {
        // With one name, /E compares it with the current position. XMLSamePosition takes two
        // names, so the current position is first saved under a newly obtained one.
        other = c.file.NextPositionName();
        c.file.XMLSavePosition(other);
    }
    return c.file.XMLSamePosition(name, other) ? 0 : kDifferentPositions;
}

int AddFile(SXmlCall& c)
{
    if (c.Operands() < 1)
        return c.SoftCode(kTooFewArguments);
    CShellFile* source = c.XmlItem(c.Operand(1));
    if (!source)
        return c.SoftCode(kNotXmlItem);
    CShellItemLock holdSource(*source);
    // The caller has locked the target's document; the source's document needs its own lock
    // because its position is moved and its text is read below.
    std::lock_guard holdDocument(source->GetDocument()->GetLock());
    CXmlStateGuard state(c.file);
    const bool check = !c.Has(L'N');
    int code = 0;
    bool done = true;
    if (c.Has(L'C')) {
        CExtMarkup& from = *source->GetDocument();
        // XMLIn moves the source's own position, so it is kept here and set back after the loop,
        // also when a child could not be added.
        const CMarkup::SPosition here = from.GetPos();
        if (!source->XMLIn()) {
            done = false;
        } else {
            // Children are added one at a time, and the first failure ends the loop; the guard
            // then removes those already added. With no child the loop does nothing and the
            // command succeeds.
            for (int e = from.FirstChild(from.GetPos().parent); e && done; e = from.NextSibling(e))
                done = c.file.XMLAddSubDoc(from.GetSubDoc(e), false, check, true, nullptr, code);
            from.SetPos(here);
        }
    } else {
        // Taken before any move or deletion in the target, because the source may be the same item
        // and /O or /R would change what its current element is.
        const std::wstring text = source->XMLGetSubDoc();
        if (c.Has(L'O'))
            c.file.XMLOut();
        // /B sets the side, but a successful /R replaces that choice with the one that keeps the
        // old element's place.
        bool before = c.Has(L'B');
        if (c.Has(L'R'))
            DeleteForReplace(c, before);
        CShellTable* table = c.Operands() >= 2 ? c.Table(c.Operand(2)) : nullptr;
        done = !text.empty() && c.file.XMLAddSubDoc(text, before, check, false, table, code);
        if (done && c.Has(L'I'))
            c.file.XMLIn();
        // Deleting the source element turns the copy into a move. It waits for done, so a failed
        // add takes nothing from the source.
        if (done && c.Has(L'D'))
            source->XMLDeleteElement(nullptr);
    }
    if (done)
        return state.Finish(0);
    // Finish puts the document back just for a nonzero code, so a failure without a code of its
    // own needs the general one.
    return state.Finish(code ? code : c.SoftCode(kCannotAddFile));
}

int AddElement(SXmlCall& c)
{
    const int n = c.Operands();
    // The first operand stands alone and the others form name and value pairs: 1, 3 or 5 operands
    // pass, while 0, 2 and 4 are refused.
    if (n % 2 == 0)
        return c.SoftCode(kTooFewArguments);
    std::wstring tag;
    std::vector<std::pair<std::wstring, std::wstring>> attributes;
    // With /C the first operand names an XML item whose current element supplies the tag and the
    // attributes. Both are copied into locals before the document changes, so that copying from
    // the item itself still reads the old element.
    if (c.Has(L'C')) {
        CShellFile* source = c.XmlItem(c.Operand(1));
        if (!source)
            return c.SoftCode(kBadArgument3);
        if (source != &c.file) {
            CShellItemLock holdSource(*source);
            tag = source->XMLGetTag();
            for (int i = 0; i < source->XMLCountAttributes(); ++i)
                attributes.emplace_back(
                    source->XMLGetAttributeName(i), source->XMLGetAttribute(source->XMLGetAttributeName(i)));
        } else {
            tag = c.file.XMLGetTag();
            for (int i = 0; i < c.file.XMLCountAttributes(); ++i)
                attributes.emplace_back(
                    c.file.XMLGetAttributeName(i), c.file.XMLGetAttribute(c.file.XMLGetAttributeName(i)));
        }
    } else {
        tag = c.Operand(1);
        for (int k = 2; k + 1 <= n; k += 2)
            attributes.emplace_back(c.Operand(k), c.Operand(k + 1));
    }
    CXmlStateGuard state(c.file);
    if (c.Has(L'O'))
        c.file.XMLOut();
    // The order of these steps matters: /O chooses the level, /F or /L the sibling there, and /R
    // then deletes that sibling rather than the one that was current at the start.
    if (c.Has(L'F') && !c.file.XMLFirst({}, 1))
        return state.Finish(kNoFirst);
    if (c.Has(L'L') && !c.file.XMLLast(L"*", 1))
        return state.Finish(kNoLast);
    bool before = c.Has(L'B');
    if (c.Has(L'R') && !DeleteForReplace(c, before))
        return state.Finish(c.SoftCode(kCannotAddElement));
    if (!c.file.XMLAddElement(tag, before))
        return state.Finish(c.SoftCode(kCannotAddElement));
    // These calls rely on the added element being current. One refused attribute undoes the whole
    // command, including the element and the moves before it.
    for (const auto& [name, value] : attributes)
        if (!c.file.XMLSetAttribute(name, value))
            return state.Finish(kCannotSetAttribute);
    if (c.Has(L'I'))
        c.file.XMLIn();
    return state.Finish(0);
}

// Pairs of words from operand k on, without those with an empty or "*" name.
void Pairs(const SXmlCall& c, int k, std::vector<std::wstring>& names, std::vector<std::wstring>& values)
{
    // A name without a value at the end is dropped: from operand 2 of 5, the pairs are 2 with 3
    // and 4 with 5.
    for (; k + 1 <= c.Operands(); k += 2) {
        if (c.Operand(k).empty() || c.Operand(k) == L"*")
            continue;
        names.push_back(c.Operand(k));
        values.push_back(c.Operand(k + 1));
    }
}

int SetAttribute(SXmlCall& c)
{
    const int n = c.Operands();
    if (n < 2)
        return kTooFewArguments;
    if (CShellTable* table = c.Table(c.Operand(1)))
        return XmlSetAttributeTable(c, *table);
    std::vector<std::wstring> names;
    std::vector<std::wstring> values;
    // An odd count means that a selector leads: 3 operands are a selector, a name and a value,
    // while 2 are a name and a value for the current element. This form returns 0 whatever the
    // selector matched.
    if (n % 2 == 1) {
        const std::wstring selector = c.Operand(1).empty() ? L"*" : c.Operand(1);
        Pairs(c, 2, names, values);
        c.file.XMLSetAttribute(selector, names, values, c.Has(L'R'), c.Has(L'Y'), false);
        return 0;
    }
    if (!c.file.XMLHasCurrent())
        return c.SoftCode(kNoCurrentElement);
    // The pairs succeed or fail together: when the second is refused, the first is undone as well.
    CXmlStateGuard state(c.file);
    const bool parent = c.Has(L'P');
    for (int k = 1; k + 1 <= n; k += 2) {
        const bool done = parent ? c.file.XMLSetParentAttribute(c.Operand(k), c.Operand(k + 1))
                                 : c.file.XMLSetAttribute(c.Operand(k), c.Operand(k + 1));
        if (!done)
            return state.Finish(c.Soft() ? kWarningBit | 0x85
                    : parent             ? kCannotSetParentAttribute
                                         : kCannotSetAttribute);
    }
    return state.Finish(0);
}

int DeleteElement(SXmlCall& c)
{
    if (c.Operands() >= 2)
        return XmlDeleteElementTable(c);
    if (!c.file.XMLHasCurrent())
        return kNoCurrentElement;
    // Operand returns a reference, so the pointer stays valid for the whole call. An empty operand
    // counts as no tag.
    const std::wstring* tag = c.Operands() == 1 && !c.Operand(1).empty() ? &c.Operand(1) : nullptr;
    if (c.Has(L'C'))
        c.file.XMLDeleteChildren(tag);
    else
        c.file.XMLDeleteElement(tag);
    return 0;
}

int Goto(SXmlCall& c)
{
    // The way back if the move fails. Both ends of this function drop the saved position, so the
    // name does not stay in the document.
    c.file.XMLSavePosition(kGotoPosition);
    const int kind = NodeKind(c);
    const std::wstring& tag = c.Operand(1);
    int code = 0;
    // /F wins over /L, and without either the search goes to the next match. The result goes into
    // code instead of being returned, so the caller below can restore the position in one place.
    const auto step = [&](const std::wstring_view what, int k) {
        if (c.Has(L'F'))
            code = c.file.XMLFirst(what, k) ? 0 : kNoFirst;
        else if (c.Has(L'L'))
            code = c.file.XMLLast(what.empty() ? std::wstring_view(L"*") : what, k) ? 0 : kNoLast;
        else
            code = c.file.XMLNext(what, k) ? 0 : kNoNext;
    };
    if (!tag.empty()) {
        if (c.Has(L'O'))
            c.file.XMLOut();
        step(tag, 1);
    } else if (c.Has(L'I') || c.Has(L'O') || c.Has(L'F') || c.Has(L'L') || c.Has(L'N')) {
        // /O or /I alone makes no search, so code stays 0 even when there is no level to go out
        // to.
        if (c.Has(L'O'))
            c.file.XMLOut();
        if (c.Has(L'F') || c.Has(L'L') || c.Has(L'N'))
            step({}, kind);
    } else {
        // Without a tag or a moving option the search restarts at the top: XMLOut is repeated
        // until it fails, then the first node of the chosen kind is taken.
        while (c.file.XMLOut()) { }
        code = c.file.XMLFirst({}, kind) ? 0 : kNoFirst;
    }
    if (code != 0) {
        c.file.XMLGotoAndDropPosition(kGotoPosition);
        return code;
    }
    if (c.Has(L'I'))
        c.file.XMLIn();
    if (c.Has(L'R'))
        c.file.XMLSelectNone();
    const std::wstring name = kGotoPosition;
    c.file.XMLDropPosition(&name, false);
    return 0;
}

int Root(SXmlCall& c)
{
    CXmlStateGuard state(c.file);
    if (c.Has(L'D') && !c.file.XMLSetRootName(nullptr))
        return state.Finish(kCannotSetRoot);
    const int n = c.Operands();
    int k = 1;
    // An odd count means that a root name leads, and "*" leaves the name as it is. Thus 1 operand
    // renames, 2 set one attribute and 3 do both.
    if (n % 2 == 1) {
        if (c.Operand(1) != L"*" && !c.file.XMLSetRootName(&c.Operand(1)))
            return state.Finish(kCannotSetRoot);
        k = 2;
    }
    for (; k + 1 <= n; k += 2)
        if (!c.file.XMLSetRootAttribute(c.Operand(k), c.Operand(k + 1)))
            return state.Finish(kCannotSetRootAttribute);
    // The check works on the current element, so the position goes to the root and back again. It
    // runs after the changes, and an invalid result makes Finish undo them; a document without a
    // root element passes.
    const CMarkup::SPosition here = c.Doc().GetPos();
    c.Doc().ResetPos();
    const bool valid = !c.Doc().FindElem() || c.file.DTDCheckCurrentAttributes(true, true);
    c.Doc().SetPos(here);
    return state.Finish(valid ? 0 : kRootAttributesInvalid);
}

int AddNode(SXmlCall& c)
{
    struct SLetter {
        wchar_t letter;
        int kind;
    };
    // The order differs from NodeKind: /C with /E gives 2 here, but 1 there.
    static constexpr SLetter kKinds[] = { { L'C', 2 }, { L'D', 8 }, { L'E', 1 }, { L'P', 4 } };
    if (c.options.empty())
        return kMissingOption;
    int kind = 0;
    for (const SLetter& k : kKinds)
        if (!kind && c.Has(k.letter))
            kind = k.kind;
    if (!kind)
        return kInvalidOption;
    if (c.Operands() < 1)
        return kTooFewArguments;
    CXmlStateGuard state(c.file);
    if (c.Has(L'O'))
        c.file.XMLOut();
    if (c.Has(L'F') && !c.file.XMLFirst({}, 0))
        return state.Finish(kNoFirst);
    if (c.Has(L'L') && !c.file.XMLLast({}, 0))
        return state.Finish(kNoLast);
    if (c.Has(L'R') && !c.file.XMLDeleteNode())
        return state.Finish(kCannotDeleteNode);
    if (!c.file.XMLAddNode(kind, c.Operand(1), c.Has(L'B')))
        return state.Finish(kCannotAddNode);
    // Attribute pairs are read for elements; with other kinds the operands after the first are
    // ignored.
    if (kind == 1)
        for (int k = 2; k + 1 <= c.Operands(); k += 2)
            if (!c.file.XMLSetAttribute(c.Operand(k), c.Operand(k + 1)))
                return state.Finish(kCannotSetAttribute);
    if (c.Has(L'I'))
        c.file.XMLIn();
    return state.Finish(0);
}

int DocType(SXmlCall& c)
{
    if (c.Operands() < 1)
        return kTooFewArguments;
    return c.file.DTDAddText(c.OperandsFrom(1)) ? 0 : kDocTypeLine;
}

int Sort(SXmlCall& c)
{
    // Without an operand, /D clears the sort attribute and does not sort; otherwise the document
    // is sorted with the attribute set earlier.
    if (c.Operands() < 1) {
        if (c.Has(L'D'))
            c.file.XMLSetSortAttr(nullptr);
        else
            c.file.XMLSort();
        return 0;
    }
    c.file.XMLSetSortAttr(&c.Operand(1));
    // /N stores the attribute for a later sort and leaves the order alone for now.
    if (!c.Has(L'N'))
        c.file.XMLSort();
    return 0;
}

int ExtractFile(SXmlCall& c)
{
    const int n = c.Operands();
    if (n < 2)
        return kTooFewArguments;
    CShellFile* other = c.XmlItem(c.Operand(1));
    if (!other || other == &c.file || c.Operand(2).empty())
        return kBadArgument3;
    // Two operands remove the part, while four or more, in an even number, extract it with a flag
    // for each tag. The lists stay parallel, so tags[i] goes with flags[i].
    if (n == 2)
        return c.file.XMLRemoveSubDoc(*other, c.Operand(2)) ? 0 : kCannotRemoveSubDoc;
    if (n % 2 != 0)
        return kTooFewArguments;
    std::vector<std::wstring> tags;
    std::vector<int> flags;
    for (int k = 3; k + 1 <= n; k += 2) {
        tags.push_back(c.Operand(k));
        // A plain decimal number; a word without leading digits is 0.
        flags.push_back(static_cast<int>(std::wcstol(c.Operand(k + 1).c_str(), nullptr, 10) & 0xFF));
    }
    return c.file.XMLExtractSubDoc(other, c.Operand(2), tags, flags) ? 0 : kCannotExtractSubDoc;
}

using XmlHandler = int (*)(SXmlCall&);

// By keyword index from POSITION (12) to SORT (27).
constexpr XmlHandler kXmlVerbs[] = { &Position, &AddFile, &XmlAddTable, &AddElement, &SetAttribute,
    &DeleteElement, &XmlSetData, &XmlGetData, &Goto, &Root, &AddNode, &DocType, &XmlValidate, &ExtractFile,
    &XmlExtractTable, &Sort };
// Checks the count, 27 - 12 + 1 = 16, but not the order: two swapped entries would still compile
// and run the wrong handler.
static_assert(std::size(kXmlVerbs) == VERB_SORT - VERB_POSITION + 1);

} // namespace

int FileXmlCommand(CShell& shell, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options,
    CShellFile& file, int verb)
{
    const bool known = verb == VERB_FIND || verb == VERB_LOAD || verb == VERB_SAVE
        || (verb >= VERB_POSITION && verb <= VERB_SORT);
    if (!known)
        return kBadArgument2;
    // Handlers use the document through Doc() without a null check of their own, so this test must
    // come before the dispatch.
    if (!file.IsKind(CShellFile::KIND_XML) || !file.GetDocument())
        return kNotXmlItem;
    SXmlCall call { shell, words, options, file };
    // Held until the handler returns, so that its moves, checks and edits work on one state of the
    // document.
    std::lock_guard hold(file.GetDocument()->GetLock());
    switch (verb) {
    case VERB_FIND:
        return Find(call);
    case VERB_LOAD:
        return LoadSave(call, false);
    case VERB_SAVE:
        return LoadSave(call, true);
    default:
        // Verb 12 gives entry 0 and verb 20 gives entry 8, Goto. The range test above keeps the
        // index inside the table.
        return kXmlVerbs[verb - VERB_POSITION](call);
    }
}

} // namespace qor
