// One row per dialog item kind: keyword, template item, defaults, the option letters the kind
// reads, its template style and the flags of its control.
#include "runtime/display/DialogItemKinds.h"

#include <span>

#include "base/codes/ErrorCode.h"
#include "base/number/SimpleEval.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ShellTable.h"

namespace qor {

namespace {

// Extended style bit for a row's .exStyle, used by the EDIT, LISTBOX, LISTVIEW and TREEVIEW rows.
// It stays apart from the bits the style functions below return, so it must not be ORed into one
// of those.
constexpr std::uint32_t kClientEdge = 0x200;
// The .exStyle of the GROUPBOX row, the kind that frames other items.
constexpr std::uint32_t kTransparent = 0x20;

// Maps option bits to flag bits.
struct SBitMap {
    // A mask tested for any common bit: with more than one bit here, a single one of them is
    // enough to give the flag.
    std::uint32_t option;
    // The bits ORed into the result when the option matches.
    int flag;
};

// Tests each table entry on its own, so several can add to the result and their order does not
// matter. Option bits without an entry are dropped. With kTreeViewFlags, options 0x14000 match
// 0x10000 and 0x4000 and give 0x1 | 0x4 = 0x5.
int MapBits(std::uint32_t options, std::span<const SBitMap> map)
{
    // Stays 0 when no entry matches, or when the map is empty.
    int flags = 0;
    for (const SBitMap& m : map)
        if (options & m.option)
            flags |= m.flag;
    return flags;
}

// The letters of an F value: empty sets all five.
std::uint32_t ReadFieldLetters(std::wstring_view value)
{
    // 0x3E0000 is the sum of the five bits below: 0x20000 + 0x40000 + 0x80000 + 0x100000 +
    // 0x200000. A letter added to the switch has to be added here too, or a bare /F would leave it
    // out.
    if (value.empty())
        return 0x3E0000;
    // From here on a value was given, and it selects just the letters it names: "PA" gives 0x20000
    // | 0x80000 = 0xA0000.
    std::uint32_t bits = 0;
    // Order and repeats have no effect, since each letter ORs in its own bit. The match is by
    // upper case, so a lower-case letter falls to the default branch.
    for (const wchar_t ch : value) {
        switch (ch) {
        case L'P':
            bits |= 0x20000;
            break;
        case L'C':
            // The highest of the five bits, although C is not the last letter. kEditFlags and
            // kListViewFlags are keyed on these bit values, so a change here must be made in both
            // tables as well.
            bits |= 0x200000;
            break;
        case L'F':
            bits |= 0x40000;
            break;
        case L'A':
            bits |= 0x80000;
            break;
        case L'S':
            bits |= 0x100000;
            break;
        // Unknown letters are skipped without an error. A value made up of such letters alone
        // therefore gives 0, not the full set that an empty value gives.
        default:
            break;
        }
    }
    return bits;
}

// ---- STATIC ---------------------------------------------------------------------------------

int StaticOptions(const SDialogOptionCall& k)
{
    // Vertical centring is a placement bit, not an option bit. StaticStyle does not look at it; it
    // reaches the control as bit 2 of StaticFlags.
    if (k.Has(L"Vv"))
        k.info.m_placement |= DIALOGPLACE_VCENTER;
    // Read back by StaticFlags as bit 1.
    k.Set(L"Ss", DIALOGOPT_STATIC_NUMBER);
    return 0;
}

// Adds the horizontal alignment to a fixed base. The centre and right bits it reads are not set by
// StaticOptions, so m_placement must already hold them when the style is built.
std::uint32_t StaticStyle(const SDialogItemInfo& info)
{
    // The base for text on the left. Its two lowest bits are clear, which leaves room for the
    // alignment value 1 or 2 added below.
    std::uint32_t style = 0x50000180;
    // Centre is tested first, so with both placement bits set the result is 0x50000181 and the
    // right alignment is ignored. The two values are never combined.
    if (info.m_placement & DIALOGPLACE_CENTER)
        style |= 0x1;
    else if (info.m_placement & DIALOGPLACE_RIGHT)
        style |= 0x2;
    return style;
}

// Carries to the control what the template style does not express.
int StaticFlags(const SDialogItemInfo& info)
{
    // The two bits are independent: /S alone gives 1, /V alone 2 and both together 3.
    return ((info.m_options & DIALOGOPT_STATIC_NUMBER) ? 1 : 0)
        | ((info.m_placement & DIALOGPLACE_VCENTER) ? 2 : 0);
}

// ---- BUTTON, CHECKBOX, GROUPBOX, RADIOBUTTON ------------------------------------------------

int ButtonOptions(const SDialogOptionCall& k)
{
    // Changes nothing but the lowest bit of the template style, in ButtonStyle.
    k.Set(L"Dd", DIALOGOPT_DEFAULT_BUTTON);
    return 0;
}

// The two styles differ in the lowest bit alone, 1 for the default button. Nothing here checks
// that a dialog has just one such button.
std::uint32_t ButtonStyle(const SDialogItemInfo& info)
{
    return (info.m_options & DIALOGOPT_DEFAULT_BUTTON) ? 0x50010001 : 0x50010000;
}

int CheckBoxOptions(const SDialogOptionCall& k)
{
    // CheckBoxStyle turns this into the low digit 6 in place of 3.
    k.Set(L"3", DIALOGOPT_THREE_STATE);
    return 0;
}

// Picks the side of the box first and then the number of states, so the two choices combine freely
// into four styles.
std::uint32_t CheckBoxStyle(const SDialogItemInfo& info)
{
    // Compared for equality, not tested as a bit: DIALOGPLACE_RIGHT together with a further
    // placement bit takes the second style. Both styles end in the digit 3, which the next step
    // replaces.
    std::uint32_t style = info.m_placement == DIALOGPLACE_RIGHT ? 0x50010103 : 0x50010223;
    // The low digit is a value, not a set of bits, so it is cleared before 6 goes in: 0x50010103
    // becomes 0x50010106 and 0x50010223 becomes 0x50010226. A plain OR of 6 onto 3 would give 7,
    // the digit GroupBoxStyle uses.
    if (info.m_options & DIALOGOPT_THREE_STATE)
        style = (style & ~0xFu) | 0x6;
    return style;
}

// The text and room for the check mark.
int CheckBoxWidth(int length)
{
    // Short texts get one unit more. The width still never shrinks as the text grows: 6 characters
    // give 6 + 3 = 9 and 7 give 7 + 2 = 9. An empty text gives 3.
    return length + (length < 7 ? 3 : 2);
}

// Words 14 and 15 of a group box: the first and last item enclosed.
int GroupBoxOptions(const SDialogOptionCall& c)
{
    // No range is a valid choice: the function succeeds, leaves the two group fields as they were
    // and does not look at word 15. Words count from 1, with the command word m as word 1, which
    // puts first at 14, after font at 13.
    if (!c.HasWord(14) || c.Word(14) == L"*")
        return 0;
    // Both numbers are read into locals, so a bad word leaves info unchanged.
    int first = 0;
    // Item id 0 is accepted as the start of a range; a negative one is refused. This code is also
    // used for a bad x, as the row's help says.
    if (!EvaluateInteger(c.Word(14), first) || first < 0)
        return kBadArgument1;
    int last = 0;
    // Once first is given, last is required. It may equal first, which encloses a single item: 100
    // and 100 pass, 100 and 99 fail. The order of the tests matters, because last holds a value
    // worth comparing just after a successful evaluation.
    if (!c.HasWord(15) || !EvaluateInteger(c.Word(15), last) || last < first)
        return kBadArgument2;
    // Stored together after both checks, so a range set here always has 0 <= first <= last.
    c.info.m_nGroupFirst = first;
    c.info.m_nGroupLast = last;
    return 0;
}

// The same for every group box: neither options nor placement change it, and the parameter is
// there to fit the .style signature of the rows.
std::uint32_t GroupBoxStyle(const SDialogItemInfo&)
{
    return 0x50000007;
}

// Depends on the bound variable alone, so m_pVariable must be set before the style is asked for.
// The RADIOBUTTON row names no option reader, hence there is no function for its options here.
std::uint32_t RadioButtonStyle(const SDialogItemInfo& info)
{
    // A button with a variable starts a group, and its style has the extra bits 0x30000. A button
    // without one continues the run of the button before it.
    return info.m_pVariable ? 0x50030009 : 0x50000009;
}

// ---- EDIT -----------------------------------------------------------------------------------

int EditOptions(const SDialogOptionCall& k)
{
    // /I wins over /N. With both given, the /N value is not even evaluated, so a bad one raises no
    // error.
    if (k.Has(L"Ii")) {
        k.info.m_options |= DIALOGOPT_INTEGER;
    } else if (const tARGV_EX* n = k.Option(L"Nn")) {
        // Set before the value is checked, so on the error return below the bit is already in
        // m_options. A caller must not go on using info after a failure.
        k.info.m_options |= DIALOGOPT_NUMBER;
        // A bare /N is allowed and leaves m_nNumber at the value it had before.
        if (!n->text.empty()) {
            int decimals = 0;
            // Zero decimals are valid, as in /N=0; a negative count or a text that is no integer
            // ends the reading here, before the remaining letters are looked at.
            if (!EvaluateInteger(n->text, decimals) || decimals < 0)
                return kBadOptionArgument;
            k.info.m_nNumber = decimals;
        }
    }
    // EditStyle turns this and the password bit into template style bits.
    k.Set(L"Mm", DIALOGOPT_MULTILINE);
    k.Set(L"Pp", DIALOGOPT_PASSWORD);
    // /K shares the option bit that the list kinds use for /X, several entries selectable. What
    // the bit means depends on the item's kind.
    k.Set(L"Kk", DIALOGOPT_EXTENDED);
    // Without /F no key bit is set, while a bare /F sets all five, because ReadFieldLetters
    // receives an empty text.
    if (const tARGV_EX* f = k.Option(L"Ff"))
        k.info.m_options |= ReadFieldLetters(f->text);
    // The two bits lie directly above the /F range, whose highest bit is 0x200000, so the letter
    // sets cannot disturb each other. Unlike the option letter, T and L count in upper case alone;
    // a bare /X sets neither.
    if (const tARGV_EX* x = k.Option(L"Xx")) {
        // Passed on by kEditFlags as flag 0x200.
        if (x->text.find(L'T') != std::wstring::npos)
            k.info.m_options |= 0x800000;
        // Passed on by kEditFlags as flag 0x100.
        if (x->text.find(L'L') != std::wstring::npos)
            k.info.m_options |= 0x400000;
    }
    return 0;
}

// Single-line and multi-line boxes start from separate bases, and the password bit is added to
// either.
std::uint32_t EditStyle(const SDialogItemInfo& info)
{
    // Two whole values, since each base has bits the other lacks: 0x80 belongs to the single line,
    // 0x1004 to the multi-line box.
    std::uint32_t style = (info.m_options & DIALOGOPT_MULTILINE) ? 0x50011004 : 0x50010080;
    // A single-line password box becomes 0x50010080 | 0x20 = 0x500100A0.
    if (info.m_options & DIALOGOPT_PASSWORD)
        style |= 0x20;
    return style;
}

// Each flag is its option bit shifted right by 14, for example 0x10000 to 0x4 and 0x800000 to
// 0x200. The flags start at 0x4 because EditFlags keeps the two lowest bits for the number type.
// 0x20000 to 0x200000 are the /F letters, and the last two entries are the /X letters.
constexpr SBitMap kEditFlags[] = {
    { 0x10000, 0x4 },
    { 0x20000, 0x8 },
    { 0x40000, 0x10 },
    { 0x80000, 0x20 },
    { 0x100000, 0x40 },
    { 0x200000, 0x80 },
    { 0x400000, 0x100 },
    { 0x800000, 0x200 },
};

// Packs the number type and the mapped option bits into one int, for the control rather than the
// template.
int EditFlags(const SDialogItemInfo& info)
{
    const std::uint32_t o = info.m_options;
    // The low two bits hold one of the values 0 (text), 1 (integer) or 2 (number), never 3,
    // because integer is tested first.
    const int flags = (o & DIALOGOPT_INTEGER) ? 1 : (o & DIALOGOPT_NUMBER) ? 2 : 0;
    // With /N and /F=PA the table gives 0x8 for P and 0x20 for A, and the type adds 2, so the
    // result is 0x2A.
    return flags | MapBits(o, kEditFlags);
}

// ---- COMBOBOX, LISTBOX ----------------------------------------------------------------------

int ComboBoxOptions(const SDialogOptionCall& k)
{
    // Either letter makes the source a table. The check below dereferences m_pSource, so the
    // source must be bound before this reader runs; the row asks for it with
    // DIALOGNEEDS_VARIABLE_AND_SOURCE.
    if (k.Has(L"TtXx")) {
        k.info.m_options |= DIALOGOPT_TABLE_SOURCE;
        // The table must exist when the item is defined, or the command fails. The code is named
        // after word 10, the source, counted with m as word 1. ListBoxOptions makes no such
        // lookup.
        if (!FindItem<CShellTable>(k.host, *k.info.m_pSource))
            return kBadArgument10;
    }
    // As in EditOptions, /I takes precedence over /N. Here a value given with /N is not read at
    // all.
    if (k.Has(L"Ii"))
        k.info.m_options |= DIALOGOPT_INTEGER;
    else
        k.Set(L"Nn", DIALOGOPT_NUMBER);
    // Selects the other base style in ComboBoxStyle.
    k.Set(L"Ee", DIALOGOPT_EDITABLE);
    // Without /D, m_delimiter keeps the value it had before.
    if (const tARGV_EX* d = k.Option(L"Dd")) {
        // Tested first so that text[0] below always reads a real character.
        if (d->text.empty())
            return kEmptyOptionArgument;
        // Counts wchar_t units. On Windows a character outside the basic plane takes two of them
        // and is refused with this code. "/D=;" passes, "/D=;;" does not.
        if (d->text.size() > 1)
            return kOneCharacterOption;
        k.info.m_delimiter = d->text[0];
    }
    return 0;
}

// Returns one of two complete styles. The low digit changes from 3 to 2 for an editable box, which
// adding a bit to the other style could not do.
std::uint32_t ComboBoxStyle(const SDialogItemInfo& info)
{
    return (info.m_options & DIALOGOPT_EDITABLE) ? 0x50210042 : 0x50210003;
}

int ListBoxOptions(const SDialogOptionCall& k)
{
    // /X appears in both calls, so it sets the table bit as well as the extended bit, while /T
    // sets the table bit alone. Without either letter the source is a variable whose words are the
    // entries.
    k.Set(L"TtXx", DIALOGOPT_TABLE_SOURCE);
    k.Set(L"Xx", DIALOGOPT_EXTENDED);
    return 0;
}

// The extended list differs by one added bit: 0x50310501 | 0x800 = 0x50310D01.
std::uint32_t ListBoxStyle(const SDialogItemInfo& info)
{
    return (info.m_options & DIALOGOPT_EXTENDED) ? 0x50310D01 : 0x50310501;
}

// ---- SLIDER, PROGRESS, SPIN -----------------------------------------------------------------

int SliderOptions(const SDialogOptionCall& k)
{
    // Adds exactly one of the two orientation bits, horizontal unless /V is given. SliderStyle
    // looks at the vertical bit, and the row's .swapWhenVertical turns the default 10 by 1 into 1
    // by 10, as its help describes.
    k.info.m_options |= k.Has(L"Vv") ? DIALOGOPT_VERTICAL : DIALOGOPT_HORIZONTAL;
    k.Set(L"2", DIALOGOPT_SELECTION_RANGE);
    // Without /S no tick bit is added, which SliderStyle shows in the same way as the word None.
    if (const tARGV_EX* s = k.Option(L"Ss")) {
        if (s->text.empty())
            return kEmptyOptionArgument;
        // Runs parallel to the keyword list below: Left and Above give 1, Right and Below 2, Both
        // 3 and None 0. A word added, removed or moved there needs the same change here. Left and
        // Above can share a value because the orientation decides which of them applies.
        static constexpr std::uint32_t kTicks[] = { 1, 2, 1, 2, 3, 0 };
        const int side
            = qor::FindKeyword(s->text, { L"Left", L"Right", L"Above", L"Below", L"Both", L"None" }, 0);
        // Must come before the table access, since a failed lookup gives a negative index.
        if (side < 0)
            return kBadOptionValue;
        // The tick value goes straight into m_options without a shift, and SliderStyle takes it
        // out again with DIALOGOPT_TICKS_MASK.
        k.info.m_options |= kTicks[side];
    }
    return 0;
}

// Chooses a base by orientation and tick side, then adds the selection band and the tab stop.
// Vertical with ticks on the right and /2 gives 0x50000003 | 0x20 = 0x50000023 before the tab
// stop.
std::uint32_t SliderStyle(const SDialogItemInfo& info)
{
    const std::uint32_t options = info.m_options;
    const std::uint32_t ticks = options & DIALOGOPT_TICKS_MASK;
    std::uint32_t style = 0;
    // Each vertical style is the horizontal one plus 0x2: 5 and 7, 1 and 3, 0x10 and 0x12. Tick
    // value 3, both sides, takes the same style as value 1, and no ticks takes the style with
    // 0x10.
    if (options & DIALOGOPT_VERTICAL)
        style = (ticks == 1 || ticks == 3) ? 0x50000007 : ticks == 2 ? 0x50000003 : 0x50000012;
    else
        style = (ticks == 1 || ticks == 3) ? 0x50000005 : ticks == 2 ? 0x50000001 : 0x50000010;
    if (options & DIALOGOPT_SELECTION_RANGE)
        style |= 0x20;
    // Added at the end, so that every combination above can be reached with the Tab key.
    return style | WS_TABSTOP_STYLE;
}

int ProgressOptions(const SDialogOptionCall& k)
{
    // The same rule as for the slider: horizontal unless /V is given, with one of the two bits
    // always added.
    k.info.m_options |= k.Has(L"Vv") ? DIALOGOPT_VERTICAL : DIALOGOPT_HORIZONTAL;
    k.Set(L"Ss", DIALOGOPT_SMOOTH);
    return 0;
}

std::uint32_t ProgressStyle(const SDialogItemInfo& info)
{
    // Both options add to this base on their own, so a vertical smooth bar has 0x4 | 0x1 = 0x5 on
    // top of it. The horizontal bit needs no test, as horizontal is what remains without 0x4.
    std::uint32_t style = WS_CHILD_VISIBLE;
    if (info.m_options & DIALOGOPT_VERTICAL)
        style |= 0x4;
    if (info.m_options & DIALOGOPT_SMOOTH)
        style |= 0x1;
    return style;
}

int SpinOptions(const SDialogOptionCall& k)
{
    // The opposite default to the slider and the progress bar: vertical unless /H is given. The
    // row's size of 2 by 1 is thus the horizontal one, and .swapWhenVertical makes the usual spin
    // 1 wide and 2 high.
    k.info.m_options |= k.Has(L"Hh") ? DIALOGOPT_HORIZONTAL : DIALOGOPT_VERTICAL;
    return 0;
}

// Tests the horizontal bit, since for this kind horizontal is the special case that adds 0x40.
std::uint32_t SpinStyle(const SDialogItemInfo& info)
{
    return (info.m_options & DIALOGOPT_HORIZONTAL) ? 0x50000040 : WS_CHILD_VISIBLE;
}

// ---- LISTVIEW, TREEVIEW ---------------------------------------------------------------------

int ListViewOptions(const SDialogOptionCall& k)
{
    // ListViewStyle reads this bit in reverse: its absence adds a style bit.
    k.Set(L"Xx", DIALOGOPT_EXTENDED);
    // A header alone. ListViewStyle tests 0x40 for the header and 0x80 for its clickable columns.
    k.Set(L"Hh", 0x40);
    // 0xC0 is 0x40 | 0x80, so /S brings the header with it and /H need not be given too. Clickable
    // columns without a header cannot be asked for.
    k.Set(L"Ss", 0xC0);
    // This bit and the two for /J and /C have no part in the style; kListViewFlags passes them on
    // as 0x1, 0x2 and 0x4.
    k.Set(L"Gg", 0x100);
    k.Set(L"Jj", 0x200);
    k.Set(L"Cc", 0x400);
    k.Set(L"Ee", DIALOGOPT_EDITABLE);
    // Set without a letter, because the source of a list view is always a table.
    k.info.m_options |= DIALOGOPT_TABLE_SOURCE;
    // The letters are read as for EDIT, but kListViewFlags maps the same option bits to other
    // flags.
    if (const tARGV_EX* f = k.Option(L"Ff"))
        k.info.m_options |= ReadFieldLetters(f->text);
    return 0;
}

// Three of the four tests are reversed: a missing option adds a bit that switches something off.
// With none of the tested bits set the result is 0x50310009 + 0x4 + 0x4000 + 0x8000 = 0x5031C00D.
std::uint32_t ListViewStyle(const SDialogItemInfo& info)
{
    const std::uint32_t options = info.m_options;
    std::uint32_t style = 0x50310009;
    if (!(options & DIALOGOPT_EXTENDED))
        style |= 0x4;
    // Without a header, 0x4000 hides it.
    if (!(options & 0x40))
        style |= 0x4000;
    // /H alone leaves 0x80 clear and gives 0x5031800D, a header that does not react to clicks. /S
    // alone sets both header bits and gives 0x5031000D.
    if (!(options & 0x80))
        style |= 0x8000;
    // The one test that adds a bit for an option that is present: /X /S /E together give
    // 0x50310209.
    if (options & DIALOGOPT_EDITABLE)
        style |= 0x200;
    return style;
}

// Two runs of bits packed next to each other: 0x100 to 0x800 are shifted right by 8, and the /F
// bits 0x20000 to 0x200000 by 13. P is thus 0x10 here but 0x8 in kEditFlags, so the flags of one
// kind must not be read with the values of the other.
constexpr SBitMap kListViewFlags[] = {
    { 0x100, 0x1 },
    { 0x200, 0x2 },
    { 0x400, 0x4 },
    { 0x800, 0x8 },
    { 0x20000, 0x10 },
    { 0x40000, 0x20 },
    { 0x80000, 0x40 },
    { 0x100000, 0x80 },
    { 0x200000, 0x100 },
};

int ListViewFlags(const SDialogItemInfo& info)
{
    // The header bits 0x40 and 0x80 have no entry, as ListViewStyle has already used them. /G /C
    // /F=S gives 0x1 | 0x4 | 0x80 = 0x85.
    return MapBits(info.m_options, kListViewFlags);
}

int TreeViewOptions(const SDialogOptionCall& k)
{
    k.Set(L"Xx", DIALOGOPT_EXTENDED);
    // The option bits are reused for other meanings here: this one stands for expanding every
    // element, although its name speaks of a table. Code that reads m_options has to know the
    // item's kind first.
    k.Set(L"Ee", DIALOGOPT_TABLE_SOURCE);
    // Likewise borrowed: for a tree the smooth bit means that the expanded state is kept in the
    // document.
    k.Set(L"Vv", DIALOGOPT_SMOOTH);
    return 0;
}

// Fixed for all trees. What /X, /E and /V ask for is not part of the template style.
std::uint32_t TreeViewStyle(const SDialogItemInfo&)
{
    return 0x50010027;
}

// Three separate bits, so the result ranges from 0 to 7. The keys are plain numbers, not the
// DIALOGOPT names; if the bits set by TreeViewOptions were renumbered, this table would have to
// follow by hand.
constexpr SBitMap kTreeViewFlags[] = {
    { 0x10000, 0x1 },
    { 0x8000, 0x2 },
    { 0x4000, 0x4 },
};

int TreeViewFlags(const SDialogItemInfo& info)
{
    return MapBits(info.m_options, kTreeViewFlags);
}

// clang-format off
// The lines shared by the rows' help: id, x and y.
#define QOR_DIALOG_PLACE_LINES                                                                           \
    L"id: the item id, 0 to 999\n"                                                                       \
    L"x[units]: the left edge in layout units (1.7 average character widths each); not negative\n"       \
    L"y[units]: the top edge in layout units (1.7 character heights each); not negative\n"

// Shared by BUTTON and GROUPBOX, whose text is part of the control itself and not a label beside
// it. Like the other blocks it ends in a line feed, because the rows join them as adjacent string
// literals.
#define QOR_DIALOG_CAPTION_LINE                                                                          \
    L"text: the caption; * or a missing word shows none\n"

// For EDIT and COMBOBOX.
#define QOR_DIALOG_BOX_LABEL_LINE                                                                        \
    L"text: the label beside the box; * or a missing word gives none\n"

// For LISTBOX and LISTVIEW.
#define QOR_DIALOG_LIST_LABEL_LINE                                                                       \
    L"text: the label beside the list; * or a missing word gives none\n"

// For STATIC and BUTTON, whose .defaultWidth of 0 means that the text gives the width. CHECKBOX
// has 0 there too but brings its own line, since CheckBoxWidth adds room to the length.
#define QOR_DIALOG_TEXT_WIDTH_LINE                                                                       \
    L"cx[units]=the text length: the width; 0, a negative value, * or a missing word gives the "         \
    L"default\n"

// The 10 repeats the .defaultWidth of the rows that use this line. Nothing ties the two together,
// so a changed default needs a changed text.
#define QOR_DIALOG_WIDTH_10_LINE                                                                         \
    L"cx[units]=10: the width; 0, a negative value, * or a missing word gives the default\n"

// For SLIDER and PROGRESS, which are 10 by 1 and swap the two when vertical. SPIN also swaps but
// has other sizes and the letter /H, so it writes its own lines.
#define QOR_DIALOG_WIDTH_10_V_LINE                                                                       \
    L"cx[units]=10 (1 with /V): the width; 0, a negative value, * or a missing word gives the "          \
    L"default\n"

// Belongs to rows with a .defaultHeight of 1 that do not swap their sizes.
#define QOR_DIALOG_HEIGHT_1_LINE                                                                         \
    L"cy[units]=1: the height; 0, a negative value, * or a missing word gives the default\n"

// For LISTBOX and LISTVIEW, the rows with a .defaultHeight of 3.
#define QOR_DIALOG_HEIGHT_3_LINE                                                                         \
    L"cy[units]=3: the height; 0, a negative value, * or a missing word gives the default\n"

// The partner of the width line for /V: the vertical height of 10 is the row's default width after
// the swap.
#define QOR_DIALOG_HEIGHT_1_V_LINE                                                                       \
    L"cy[units]=1 (10 with /V): the height; 0, a negative value, * or a missing word gives the "         \
    L"default\n"

// For the kinds whose .needs does not ask for a source and whose control has no use for one.
#define QOR_DIALOG_NO_SOURCE_LINE                                                                        \
    L"source: not used; * or a missing word\n"

// textColor, backColor and font.
#define QOR_DIALOG_LOOK_LINES                                                                            \
    L"textColor: the text colour as r:g:b, a colour name or a colour index 0 to 140; *, a missing "      \
    L"word or another word keeps the default\n"                                                          \
    L"backColor: the background colour, as textColor\n"                                                  \
    L"font: the item font as face:size:style (style letters B, M, N, I, U); * or no face keeps the "     \
    L"dialog font\n"

// Where the label of a kind with a label goes.
#define QOR_DIALOG_LABEL_LINES                                                                           \
    L"/L: the label to the left of the item (the default)\n"                                             \
    L"/R: the label to the right of the item\n"                                                          \
    L"/A: the label above the item\n"                                                                    \
    L"/B: the same as /L\n"

// The anchor, the last argument line of every kind.
#define QOR_DIALOG_ANCHOR_LINE                                                                           \
    L"/W: the anchor, how the item follows the growth of the dialog; two letters: x, w or b (both) "     \
    L"for the horizontal position and width, then y, h or b for the vertical ones, lower case half "     \
    L"the growth, upper case all of it; four characters for x, y, width and height: 0 none, 1 or H "     \
    L"half, 2 or F all, 3 or A in proportion"

// The result codes every kind gives.
#define QOR_DIALOG_WORD_CODES_LINES                                                                      \
    L"2: fewer than the five words m id KIND x y\n"                                                      \
    L"5: the /W value has neither two nor four characters\n"

// Kept apart from the other codes so that COMBOBOX can put its code 73 between 65 and 109.
// GROUPBOX leaves this block out, because there 64 and 65 also report a bad first or last.
#define QOR_DIALOG_XY_CODES_LINES                                                                        \
    L"64: x is no number or is negative\n"                                                               \
    L"65: y is no number or is negative\n"

// A block of its own for the two rows, COMBOBOX and GROUPBOX, that list their codes piece by
// piece.
#define QOR_DIALOG_GONE_CODE_LINE                                                                        \
    L"109: the item's dialog or its display is gone\n"

// The codes of every kind whose x and y are its only number words.
#define QOR_DIALOG_CODES_LINES                                                                           \
    QOR_DIALOG_WORD_CODES_LINES                                                                          \
    QOR_DIALOG_XY_CODES_LINES                                                                            \
    QOR_DIALOG_GONE_CODE_LINE

// Goes with .needs = DIALOGNEEDS_VARIABLE; a row that changes its needs has to change this line
// too.
#define QOR_DIALOG_VARIABLE_CODE_LINE                                                                    \
    L"188: the variable word is missing or *\n"

// Goes with DIALOGNEEDS_VARIABLE_AND_SOURCE. The code is the same 188, so a script cannot tell
// from it which of the two words was missing.
#define QOR_DIALOG_SOURCE_CODE_LINE                                                                      \
    L"188: the variable or the source word is missing or *\n"

// The code of an item that does not fit; without its line feed.
#define QOR_DIALOG_FIT_CODE_LINE                                                                         \
    L"274: the dialog already has its window, id is above 999 or already defined, the item does "        \
    L"not fit (x + width or y + height above 327.67 units, a width or height below 0.01) or the "        \
    L"dialog holds 255 control windows"

// ---- the rows, by kind number ---------------------------------------------------------------

constexpr std::array<SDialogKindTraits, kDialogItemKindCount> kRows = { {
    { .keyword = L"STATIC",
        .classOrdinal = DIALOGCLASS_STATIC,
        .exStyle = 0,
        .defaultWidth = 0,
        .defaultHeight = 1,
        .swapWhenVertical = false,
        .hasLabel = false,
        .needs = DIALOGNEEDS_NONE,
        .readOptions = StaticOptions,
        .style = StaticStyle,
        .flags = StaticFlags,
        .description = L"A line of text (or a bitmap) that the script sets; no events.",
        .help
        = { L"m id STATIC x y [text variable cx cy source textColor backColor font] /C /R /S /V /W=anchor",
            QOR_DIALOG_PLACE_LINES
            L"text: the text shown; * or a missing word shows none\n"
            L"variable: optional: a variable whose text the item shows, also the number format for numbers "
            L"of a signal input\n"
            QOR_DIALOG_TEXT_WIDTH_LINE
            QOR_DIALOG_HEIGHT_1_LINE
            QOR_DIALOG_NO_SOURCE_LINE
            QOR_DIALOG_LOOK_LINES
            L"/C: the text centred across the item\n"
            L"/R: the text aligned to the right\n"
            L"/S: a bitmap shown in the item is stretched over it\n"
            L"/V: the text centred vertically\n"
            QOR_DIALOG_ANCHOR_LINE,
            QOR_DIALOG_CODES_LINES
            QOR_DIALOG_FIT_CODE_LINE } },
    { .keyword = L"BUTTON",
        .classOrdinal = DIALOGCLASS_BUTTON,
        .exStyle = 0,
        .defaultWidth = 0,
        .defaultHeight = 1,
        .swapWhenVertical = false,
        .hasLabel = false,
        .needs = DIALOGNEEDS_NONE,
        .readOptions = ButtonOptions,
        .style = ButtonStyle,
        .description = L"A push button; a click is a COMMAND event.",
        .help = { L"m id BUTTON x y [text variable cx cy source textColor backColor font] /D /W=anchor",
            QOR_DIALOG_PLACE_LINES
            QOR_DIALOG_CAPTION_LINE
            L"variable: optional: a variable whose text 1 shows the button pushed\n"
            QOR_DIALOG_TEXT_WIDTH_LINE
            QOR_DIALOG_HEIGHT_1_LINE
            QOR_DIALOG_NO_SOURCE_LINE
            QOR_DIALOG_LOOK_LINES
            L"/D: the default button of the dialog\n"
            QOR_DIALOG_ANCHOR_LINE,
            QOR_DIALOG_CODES_LINES
            QOR_DIALOG_FIT_CODE_LINE } },
    { .keyword = L"CHECKBOX",
        .classOrdinal = DIALOGCLASS_BUTTON,
        .exStyle = 0,
        .defaultWidth = 0,
        .defaultHeight = 1,
        .swapWhenVertical = false,
        .hasLabel = false,
        .needs = DIALOGNEEDS_VARIABLE,
        .readOptions = CheckBoxOptions,
        .style = CheckBoxStyle,
        .textWidth = CheckBoxWidth,
        .description = L"A check box with two or three states; a click is an UPDATE event.",
        .help = { L"m id CHECKBOX x y [text variable cx cy source textColor backColor font] /R /3 /W=anchor",
            QOR_DIALOG_PLACE_LINES
            L"text: the caption beside the box; * or a missing word shows none\n"
            L"variable: the variable that holds the state {0: unchecked; 1: checked; 2: indeterminate, "
            L"with /3}\n"
            L"cx[units]=the text length + 3 (+ 2 from 7 characters): the width; 0, a negative value, * or "
            L"a missing word gives the default\n"
            QOR_DIALOG_HEIGHT_1_LINE
            QOR_DIALOG_NO_SOURCE_LINE
            QOR_DIALOG_LOOK_LINES
            L"/R: the box on the left of its text; without it the text is on the left\n"
            L"/3: three states, the third indeterminate\n"
            QOR_DIALOG_ANCHOR_LINE,
            QOR_DIALOG_CODES_LINES
            QOR_DIALOG_VARIABLE_CODE_LINE
            QOR_DIALOG_FIT_CODE_LINE } },
    { .keyword = L"EDIT",
        .classOrdinal = DIALOGCLASS_EDIT,
        .exStyle = kClientEdge,
        .defaultWidth = 10,
        .defaultHeight = 1,
        .swapWhenVertical = false,
        .hasLabel = true,
        .needs = DIALOGNEEDS_VARIABLE,
        .readOptions = EditOptions,
        .style = EditStyle,
        .flags = EditFlags,
        .description
        = L"A text box bound to a variable; its type (plain box, script editor, log or console) comes from "
          L"an attribute table.",
        .help = { L"m id EDIT x y [text variable cx cy source textColor backColor font] /L /R /A /B /I "
                  L"/N=decimals /M /P /K /F=letters /X=letters /W=anchor",
            QOR_DIALOG_PLACE_LINES
            QOR_DIALOG_BOX_LABEL_LINE
            L"variable: the variable the box shows and writes back\n"
            QOR_DIALOG_WIDTH_10_LINE
            QOR_DIALOG_HEIGHT_1_LINE
            L"source: optional: the attribute table, a TABLE item with the fields parameter and string: each "
            L"tagged entry is an attribute, its word in parameter (any case) and its value in string; the "
            L"attributes are read when the variable is written into the box, and reading one untags its entry "
            L"{type: the kind of box, edit (a plain box, the default), code (a script editor over the entries "
            L"of the TABLE item named by the variable, one line each), log (an output window) or cli (a "
            L"console whose commands reach the script one at a time as COMMAND events)"
            L"; execute: cli, a command put at the end of the console's queue"
            L"; stackio: cli, write copies the command history into entries of parameter stack, another value "
            L"reads the history from them"
            L"; waitforinput: cli, on or off"
            L"; multiline: cli, on or off"
            L"; clear: empties the text (cli with the value stack: empties the history instead)"
            L"; outputMode: how a written text is shown, newLine, overwriteLastLine, append, or any other "
            L"value overwrites the whole text"
            L"; outputStyle: error shows the console output as errors, another value as output"
            L"; lineNumbers: on shows the line-number margin, another value hides it"
            L"; lineNumbers2: the same as lineNumbers"
            L"; prompt: the console's prompt (> and a blank at first)"
            L"; breakpoints: on shows the breakpoint margin, another value hides it"
            L"; readonly: on makes the editor read-only, another value editable"
            L"; append: read, no effect"
            L"; caret: on shows the caret (not in the console), another value hides it"
            L"; currentLine: the line, from 0, that the current-line arrow marks"
            L"; showLine: a line above 0, counted as currentLine counts, scrolled into view"
            L"; colorOutput: the colour of output text, a colour name or number (not in the plain box, as the "
            L"other colours)"
            L"; colorError: the colour of error text"
            L"; colorInput: the colour of typed text"
            L"; colorPrompt: the colour of the prompt"
            L"; colorBackground: the background colour"
            L"; colorCaret: the colour of the caret cell"
            L"; outputLineLimit: the most lines an editor keeps, the first ones deleted, 0 or less for no "
            L"limit (a log without one keeps 1000)"
            L"; breakpointTable: a TABLE item with the breakpoint of each line"
            L"; lineNumberTable: a TABLE item with the label of each line}\n"
            QOR_DIALOG_LOOK_LINES
            QOR_DIALOG_LABEL_LINES
            L"/I: integer numbers only; Up and Down step the number\n"
            L"/N: floating-point numbers only; the value, if any, is the number of decimals shown\n"
            L"/M: several lines; Enter then needs Ctrl to give a COMMAND event\n"
            L"/P: a password box that hides the characters\n"
            L"/K: an UPDATE event at each key released instead of when the box loses the focus\n"
            L"/F: the keys reported as KEY events, as letters; no letters: all five {P: plain characters; "
            L"F: function keys; A: navigation keys; S: lock keys; C: keys with Ctrl, Alt or Shift}\n"
            L"/X: the letters T and L set flags that the box does not read\n"
            QOR_DIALOG_ANCHOR_LINE,
            QOR_DIALOG_CODES_LINES
            L"111: the /N value is no integer or is negative\n"
            QOR_DIALOG_VARIABLE_CODE_LINE
            QOR_DIALOG_FIT_CODE_LINE } },
    { .keyword = L"COMBOBOX",
        .classOrdinal = DIALOGCLASS_COMBOBOX,
        .exStyle = 0,
        .defaultWidth = 10,
        .defaultHeight = 1,
        .swapWhenVertical = false,
        .hasLabel = true,
        .needs = DIALOGNEEDS_VARIABLE_AND_SOURCE,
        .readOptions = ComboBoxOptions,
        .style = ComboBoxStyle,
        .description
        = L"A drop-down list whose entries come from a variable or a TABLE item; the selection or typed text "
          L"goes to the variable.",
        .help = { L"m id COMBOBOX x y [text variable cx cy source textColor backColor font] /L /R /A /B /T "
                  L"/X /I /N /E /D=c /W=anchor",
            QOR_DIALOG_PLACE_LINES
            QOR_DIALOG_BOX_LABEL_LINE
            L"variable: the variable that holds the selected entry (its number) or, with /E, the text\n"
            QOR_DIALOG_WIDTH_10_LINE
            QOR_DIALOG_HEIGHT_1_LINE
            L"source: the variable whose words (or delimited tokens, /D) are the entries, or with /T or /X "
            L"a TABLE item\n"
            QOR_DIALOG_LOOK_LINES
            QOR_DIALOG_LABEL_LINES
            L"/T: source is a TABLE item whose entries are the list\n"
            L"/X: the same as /T\n"
            L"/I: recorded as an integer box; the box does not read it\n"
            L"/N: recorded as a number box; the box does not read it\n"
            L"/E: an edit field to type into; the variable then holds the text\n"
            L"/D: the one character that separates the entries in the source variable's text; a blank "
            L"takes its words\n"
            QOR_DIALOG_ANCHOR_LINE,
            QOR_DIALOG_WORD_CODES_LINES
            QOR_DIALOG_XY_CODES_LINES
            L"73: with /T or /X, source names no TABLE item\n"
            QOR_DIALOG_GONE_CODE_LINE
            QOR_DIALOG_SOURCE_CODE_LINE
            QOR_DIALOG_FIT_CODE_LINE L"\n"
            L"315: /D without a character\n"
            L"317: /D with more than one character" } },
    { .keyword = L"LISTBOX",
        .classOrdinal = DIALOGCLASS_LISTBOX,
        .exStyle = kClientEdge,
        .defaultWidth = 10,
        .defaultHeight = 3,
        .swapWhenVertical = false,
        .hasLabel = true,
        .needs = DIALOGNEEDS_VARIABLE_AND_SOURCE,
        .readOptions = ListBoxOptions,
        .style = ListBoxStyle,
        .description
        = L"A list whose entries come from a variable or a TABLE item; the selection goes to the variable.",
        .help = { L"m id LISTBOX x y [text variable cx cy source textColor backColor font] /L /R /A /B /T /X "
                  L"/W=anchor",
            QOR_DIALOG_PLACE_LINES
            QOR_DIALOG_LIST_LABEL_LINE
            L"variable: the variable that holds the selected entry, -1 none; with /X the number of entries "
            L"selected\n"
            QOR_DIALOG_WIDTH_10_LINE
            QOR_DIALOG_HEIGHT_3_LINE
            L"source: the variable whose words are the entries, or with /T or /X a TABLE item\n"
            QOR_DIALOG_LOOK_LINES
            QOR_DIALOG_LABEL_LINES
            L"/T: source is a TABLE item; each entry shows as its formatted line\n"
            L"/X: a TABLE source and several entries selectable; the selection is the entries' tags\n"
            QOR_DIALOG_ANCHOR_LINE,
            QOR_DIALOG_CODES_LINES
            QOR_DIALOG_SOURCE_CODE_LINE
            QOR_DIALOG_FIT_CODE_LINE } },
    { .keyword = L"SLIDER",
        .classOrdinal = DIALOGCLASS_TRACKBAR,
        .exStyle = 0,
        .defaultWidth = 10,
        .defaultHeight = 1,
        .swapWhenVertical = true,
        .hasLabel = true,
        .needs = DIALOGNEEDS_VARIABLE,
        .readOptions = SliderOptions,
        .style = SliderStyle,
        .description = L"A slider over the range of a range variable; the value goes to the variable.",
        .help = { L"m id SLIDER x y [text variable cx cy source textColor backColor font] /L /R /A /B /V /2 "
                  L"/S=side /W=anchor",
            QOR_DIALOG_PLACE_LINES
            L"text: the label beside the slider; * or a missing word gives none\n"
            L"variable: the variable that holds the value, or the two values of a selection (/2)\n"
            QOR_DIALOG_WIDTH_10_V_LINE
            QOR_DIALOG_HEIGHT_1_V_LINE
            L"source: optional: the range variable, min max tickstep\n"
            QOR_DIALOG_LOOK_LINES
            QOR_DIALOG_LABEL_LINES
            L"/V: vertical; without it horizontal\n"
            L"/2: a selection band between two values\n"
            L"/S: the side of the tick marks, a word (or its start) or its index from 0; without /S no "
            L"ticks {Left: ticks above or left; Right: below or right; Above: as Left; Below: as Right; "
            L"Both: shown as Above; None: no ticks}\n"
            QOR_DIALOG_ANCHOR_LINE,
            QOR_DIALOG_CODES_LINES
            QOR_DIALOG_VARIABLE_CODE_LINE
            QOR_DIALOG_FIT_CODE_LINE L"\n"
            L"315: /S without a value\n"
            L"316: the /S value is no side word" } },
    { .keyword = L"PROGRESS",
        .classOrdinal = DIALOGCLASS_PROGRESS,
        .exStyle = 0,
        .defaultWidth = 10,
        .defaultHeight = 1,
        .swapWhenVertical = true,
        .hasLabel = true,
        .needs = DIALOGNEEDS_VARIABLE,
        .readOptions = ProgressOptions,
        .style = ProgressStyle,
        .description
        = L"A progress bar that shows the value of a variable or a signal input over a range; a click is a "
          L"VALUE event.",
        .help = { L"m id PROGRESS x y [text variable cx cy source textColor backColor font] /L /R /A /B /V "
                  L"/S /W=anchor",
            QOR_DIALOG_PLACE_LINES
            L"text: the label beside the bar; * or a missing word gives none\n"
            L"variable: the variable whose value the bar shows\n"
            QOR_DIALOG_WIDTH_10_V_LINE
            QOR_DIALOG_HEIGHT_1_V_LINE
            L"source: optional: the range variable, min max (one number sets the minimum)\n"
            QOR_DIALOG_LOOK_LINES
            QOR_DIALOG_LABEL_LINES
            L"/V: vertical, filled from the bottom; without it horizontal\n"
            L"/S: the smooth style of the item's template; the bar is drawn the same\n"
            QOR_DIALOG_ANCHOR_LINE,
            QOR_DIALOG_CODES_LINES
            QOR_DIALOG_VARIABLE_CODE_LINE
            QOR_DIALOG_FIT_CODE_LINE } },
    { .keyword = L"SPIN",
        .classOrdinal = DIALOGCLASS_UPDOWN,
        .exStyle = 0,
        .defaultWidth = 2,
        .defaultHeight = 1,
        .swapWhenVertical = true,
        .hasLabel = true,
        .needs = DIALOGNEEDS_VARIABLE,
        .readOptions = SpinOptions,
        .style = SpinStyle,
        .description
        = L"Up and down arrows that step the value of a variable over a range; a step is an UPDATE event.",
        .help
        = { L"m id SPIN x y [text variable cx cy source textColor backColor font] /L /R /A /B /H /W=anchor",
            QOR_DIALOG_PLACE_LINES
            L"text: the label beside the arrows; * or a missing word gives none\n"
            L"variable: the variable that holds the value\n"
            L"cx[units]=1 (2 with /H): the width; 0, a negative value, * or a missing word gives the "
            L"default\n"
            L"cy[units]=2 (1 with /H): the height; 0, a negative value, * or a missing word gives the "
            L"default\n"
            L"source: optional: the range variable, min max step\n"
            QOR_DIALOG_LOOK_LINES
            QOR_DIALOG_LABEL_LINES
            L"/H: horizontal arrows; without it vertical\n"
            QOR_DIALOG_ANCHOR_LINE,
            QOR_DIALOG_CODES_LINES
            QOR_DIALOG_VARIABLE_CODE_LINE
            QOR_DIALOG_FIT_CODE_LINE } },
    { .keyword = L"GROUPBOX",
        .classOrdinal = DIALOGCLASS_BUTTON,
        .exStyle = kTransparent,
        .defaultWidth = 1,
        .defaultHeight = 1,
        .swapWhenVertical = false,
        .hasLabel = false,
        .needs = DIALOGNEEDS_NONE,
        .readOptions = GroupBoxOptions,
        .style = GroupBoxStyle,
        .enclosesGroup = true,
        .description = L"A frame with a caption around a range of items; no events.",
        .help
        = { L"m id GROUPBOX x y [text variable cx cy source textColor backColor font first last] /W=anchor",
            QOR_DIALOG_PLACE_LINES
            QOR_DIALOG_CAPTION_LINE
            L"variable: not used; * or a missing word\n"
            L"cx[units]=1: the width; 0, a negative value, * or a missing word gives the default\n"
            QOR_DIALOG_HEIGHT_1_LINE
            QOR_DIALOG_NO_SOURCE_LINE
            QOR_DIALOG_LOOK_LINES
            L"first: the id of the first item the frame encloses; * or a missing word: none, the frame "
            L"keeps its own size\n"
            L"last: the id of the last item the frame encloses\n"
            QOR_DIALOG_ANCHOR_LINE,
            QOR_DIALOG_WORD_CODES_LINES
            L"64: x is no number or is negative; or first is no integer or is negative\n"
            L"65: y is no number or is negative; or last is missing, no integer or below first\n"
            QOR_DIALOG_GONE_CODE_LINE
            QOR_DIALOG_FIT_CODE_LINE } },
    { .keyword = L"RADIOBUTTON",
        .classOrdinal = DIALOGCLASS_BUTTON,
        .exStyle = 0,
        .defaultWidth = 2,
        .defaultHeight = 1,
        .swapWhenVertical = false,
        .hasLabel = true,
        .needs = DIALOGNEEDS_NONE,
        .style = RadioButtonStyle,
        .description
        = L"A radio button; a run of them from one with a variable is a group, and a click is a COMMAND "
          L"event of its first.",
        .help = { L"m id RADIOBUTTON x y [text variable cx cy source textColor backColor font] /L /R /A /B "
                  L"/W=anchor",
            QOR_DIALOG_PLACE_LINES
            L"text: the label beside the button; * or a missing word gives none\n"
            L"variable: optional: given, the button starts a group and the variable holds the number of "
            L"the checked button, from 0\n"
            L"cx[units]=2: the width; 0, a negative value, * or a missing word gives the default\n"
            QOR_DIALOG_HEIGHT_1_LINE
            QOR_DIALOG_NO_SOURCE_LINE
            QOR_DIALOG_LOOK_LINES
            QOR_DIALOG_LABEL_LINES
            QOR_DIALOG_ANCHOR_LINE,
            QOR_DIALOG_CODES_LINES
            QOR_DIALOG_FIT_CODE_LINE } },
    { .keyword = L"LISTVIEW",
        .classOrdinal = DIALOGCLASS_LISTVIEW,
        .exStyle = kClientEdge,
        .defaultWidth = 10,
        .defaultHeight = 3,
        .swapWhenVertical = false,
        .hasLabel = true,
        .needs = DIALOGNEEDS_VARIABLE_AND_SOURCE,
        .readOptions = ListViewOptions,
        .style = ListViewStyle,
        .flags = ListViewFlags,
        .description
        = L"A list of the entries of a TABLE item, one column per visible field, with cells that can be "
          L"edited.",
        .help = { L"m id LISTVIEW x y [text variable cx cy source textColor backColor font] /L /R /A /B /X "
                  L"/H /S /G /J /C /E /F=letters /W=anchor",
            QOR_DIALOG_PLACE_LINES
            QOR_DIALOG_LIST_LABEL_LINE
            L"variable: the variable that holds the selected (or caret) entry\n"
            QOR_DIALOG_WIDTH_10_LINE
            QOR_DIALOG_HEIGHT_3_LINE
            L"source: the TABLE item the list shows; selections become its entries' tags\n"
            QOR_DIALOG_LOOK_LINES
            QOR_DIALOG_LABEL_LINES
            L"/X: several entries selectable\n"
            L"/H: a column header\n"
            L"/S: a column header whose columns can be clicked\n"
            L"/G: grid lines\n"
            L"/J: column widths fitted to the texts, the last column to the rest of the list\n"
            L"/C: the selected entry kept in view\n"
            L"/E: the cells of EDITABLE fields can be edited in place\n"
            L"/F: the keys the cell editors report as KEY events, as letters; no letters: all five {P: "
            L"plain characters; F: function keys; A: navigation keys; S: lock keys; C: keys with Ctrl, Alt "
            L"or Shift}\n"
            QOR_DIALOG_ANCHOR_LINE,
            QOR_DIALOG_CODES_LINES
            QOR_DIALOG_SOURCE_CODE_LINE
            QOR_DIALOG_FIT_CODE_LINE } },
    { .keyword = L"TREEVIEW",
        .classOrdinal = DIALOGCLASS_TREEVIEW,
        .exStyle = kClientEdge,
        .defaultWidth = 10,
        .defaultHeight = 10,
        .swapWhenVertical = false,
        .hasLabel = true,
        .needs = DIALOGNEEDS_VARIABLE_AND_SOURCE,
        .readOptions = TreeViewOptions,
        .style = TreeViewStyle,
        .flags = TreeViewFlags,
        .description
        = L"A tree of the elements of the XML document of a FILE item; the selection goes to a variable.",
        .help = { L"m id TREEVIEW x y [text variable cx cy source textColor backColor font] /L /R /A /B /X "
                  L"/E /V /W=anchor",
            QOR_DIALOG_PLACE_LINES
            L"text: the label beside the tree; * or a missing word gives none\n"
            L"variable: the variable that receives the selected element as a saved position P#n; with /X "
            L"the TABLE item of that name receives one T#n entry per selected element\n"
            QOR_DIALOG_WIDTH_10_LINE
            L"cy[units]=10: the height; 0, a negative value, * or a missing word gives the default\n"
            L"source: the FILE item whose XML document the tree shows\n"
            QOR_DIALOG_LOOK_LINES
            QOR_DIALOG_LABEL_LINES
            L"/X: several elements selectable\n"
            L"/E: every element with children expanded\n"
            L"/V: the expanded state kept in each element's attribute Expand\n"
            QOR_DIALOG_ANCHOR_LINE,
            QOR_DIALOG_CODES_LINES
            QOR_DIALOG_SOURCE_CODE_LINE
            QOR_DIALOG_FIT_CODE_LINE } },
} };

#undef QOR_DIALOG_PLACE_LINES
#undef QOR_DIALOG_CAPTION_LINE
#undef QOR_DIALOG_BOX_LABEL_LINE
#undef QOR_DIALOG_LIST_LABEL_LINE
#undef QOR_DIALOG_TEXT_WIDTH_LINE
#undef QOR_DIALOG_WIDTH_10_LINE
#undef QOR_DIALOG_WIDTH_10_V_LINE
#undef QOR_DIALOG_HEIGHT_1_LINE
#undef QOR_DIALOG_HEIGHT_3_LINE
#undef QOR_DIALOG_HEIGHT_1_V_LINE
#undef QOR_DIALOG_NO_SOURCE_LINE
#undef QOR_DIALOG_LOOK_LINES
#undef QOR_DIALOG_LABEL_LINES
#undef QOR_DIALOG_ANCHOR_LINE
#undef QOR_DIALOG_WORD_CODES_LINES
#undef QOR_DIALOG_XY_CODES_LINES
#undef QOR_DIALOG_GONE_CODE_LINE
#undef QOR_DIALOG_CODES_LINES
#undef QOR_DIALOG_VARIABLE_CODE_LINE
#undef QOR_DIALOG_SOURCE_CODE_LINE
#undef QOR_DIALOG_FIT_CODE_LINE
// clang-format on

std::array<const wchar_t*, kDialogItemKindCount + 1> KeywordsOf(std::span<const SDialogKindTraits> rows)
{
    // One element longer than the number of kinds and filled with nulls first. The loop does not
    // reach the last element, so its null ends the list for the keyword table, which receives a
    // bare pointer without a count.
    std::array<const wchar_t*, kDialogItemKindCount + 1> keywords {};
    // Keeps the order of the rows, so that a position in the keyword list is also the kind number.
    // rows must not hold more than kDialogItemKindCount entries, as the index is not checked.
    for (std::size_t i = 0; i < rows.size(); ++i)
        keywords[i] = rows[i].keyword;
    return keywords;
}

} // namespace

// Counts from 1, so Word(1) is words[0]. The view borrows the text and holds as long as words
// lives unchanged.
std::wstring_view SDialogOptionCall::Word(int k) const
{
    // A missing word gives an empty view, the same as a word that is present but empty. A caller
    // that must tell them apart asks HasWord first, as GroupBoxOptions does.
    return HasWord(k) ? std::wstring_view(words[static_cast<std::size_t>(k - 1)].text) : std::wstring_view();
}

// m_table is built from a pointer into m_keywords, so the class must declare m_keywords before
// m_table: members are initialised in the order of declaration, whatever the order written here.
CDialogItemKindRegistry::CDialogItemKindRegistry()
    : m_keywords(KeywordsOf(kRows))
    , m_table(m_keywords.data())
{
}

// The kind number is the index into kRows: STATIC is 0, BUTTON 1, and TREEVIEW, the last row, 12.
// Moving a row therefore renumbers kinds. The pointer refers to constant static data, so it stays
// valid and nobody has to free it.
const SDialogKindTraits* CDialogItemKindRegistry::Find(int kind) const
{
    // Must come before the cast below, which would turn a negative kind into a huge index.
    if (kind < 0 || kind >= kDialogItemKindCount)
        return nullptr;
    return &kRows[static_cast<std::size_t>(kind)];
}

// The position found is a kind number for Find, SetMaker and GetMaker, because KeywordsOf keeps
// the row order.
int CDialogItemKindRegistry::FindKeyword(std::wstring_view word) const
{
    return m_table.Find(word);
}

// A view of the static table, not a copy; the index within the span is the kind number.
std::span<const SDialogKindTraits> CDialogItemKindRegistry::Rows() const
{
    return kRows;
}

// Fills the slot of a kind once. It returns false for an unknown kind, a null maker or a slot
// already taken, even if the same maker is given again. Just the pointer is stored, so the maker
// must live as long as anyone may fetch it through GetMaker.
bool CDialogItemKindRegistry::SetMaker(int kind, const SDialogControlMaker* maker)
{
    if (!Find(kind) || !maker)
        return false;
    // The expected value, an empty slot. A failed exchange overwrites this local with the maker
    // already there, so it has to start as null in each call.
    const SDialogControlMaker* none = nullptr;
    // Test and store are one atomic step: of two threads that register a maker for the same kind,
    // one gets true and the other false, and the first maker stays. A separate test and store
    // could let the second replace it.
    return m_makers[static_cast<std::size_t>(kind)].compare_exchange_strong(none, maker);
}

// Null means either an unknown kind or a kind whose maker has not been registered yet; Find tells
// the two apart.
const SDialogControlMaker* CDialogItemKindRegistry::GetMaker(int kind) const
{
    if (!Find(kind))
        return nullptr;
    // Pairs with the exchange in SetMaker: a thread that sees the pointer also sees everything
    // written to the maker before it was registered. A relaxed load would not promise that.
    return m_makers[static_cast<std::size_t>(kind)].load(std::memory_order_acquire);
}

// The one registry that GetDialogKindTraits uses. Makers have to be set on this object to be found
// by others that call this function.
CDialogItemKindRegistry& DialogItemKindRegistry()
{
    // Built on the first call, which C++ makes thread-safe. Other source files can thus register
    // makers from their own static initialisers, whatever order those run in.
    static CDialogItemKindRegistry registry;
    return registry;
}

// For callers that need a row and not the registry. An unknown kind gives null, so the result has
// to be tested before use.
const SDialogKindTraits* GetDialogKindTraits(int kind)
{
    return DialogItemKindRegistry().Find(kind);
}

} // namespace qor
