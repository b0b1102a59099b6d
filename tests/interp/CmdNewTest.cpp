/*
 * Runs NEW command lines in an interpreter world and checks the return code, the result text and
 * what the shell's item list holds afterwards. Each test builds its own SInterpreterWorld, so
 * names, automatic numbers and use counts start afresh; the text passed to its constructor
 * supplies the macro and class the lines refer to. Within a test the order of commands matters,
 * because later lines share, delete or collide with items made by earlier ones.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/items/TableEntry.h"
#include "runtime/macro/MacroCode.h"
#include "tests/support/ShellFixture.h"

namespace qor::test {
namespace {

// One command line and its outcome. A refused line has "*" as its result instead of a name. With
// /L or /? the code also carries the bit 0x8000: "NEW TABLE bad 0" gives 2, the same line with /L
// gives 0x8002.
struct SNewCase {
    const wchar_t* line;
    int code;
    const wchar_t* result; // the command's result text (#NEW on success)
};

TEST(CmdNewTest, CodesAndResults)
{
    // The rows run in order in one world. "NEW FILE f" succeeds although two rows before it failed
    // with the name f, so a refused line must not occupy its name. The last two rows need the
    // table t of the first row, and they show that a name is taken for all kinds: a FILE cannot be
    // called t either.
    const SNewCase cases[] = {
        { L"NEW TABLE t", 0, L"t" },
        { L"NEW TABLE t2 /u /G", 0, L"t2" },
        { L"NEW TABLE bad 0", 2, L"*" },
        { L"NEW TABLE bad 0 /L", 2 | 0x8000, L"*" },
        { L"NEW TABLE bad x", 66, L"*" },
        { L"NEW TABLE bad * a:Float", 112, L"*" },
        { L"NEW TABLE bad * a:Float /?", 112 | 0x8000, L"*" },
        { L"NEW TABLE bad * a:Int:0", 113, L"*" },
        { L"NEW TABLE bad 1 a b", 114, L"*" },
        { L"NEW TABLE bad 2 a a", 114, L"*" },
        { L"NEW TABLE bad /I=5", 110, L"*" },
        { L"NEW TABLE bad 1 /I=0", 111, L"*" },
        { L"NEW TABLE bad 1 /N=x", 111, L"*" },
        { L"NEW TABLE bad /Y", 426, L"*" },
        { L"NEW TABLE bad /C", 2, L"*" },
        { L"NEW TABLE bad nosuch /C", 96, L"*" },
        { L"NEW NOSUCHKIND x", 64, L"*" },
        { L"NEW FILE f /T", 2, L"*" },
        { L"NEW FILE f missing.txt /T /I", 318 | 0x8000, L"*" },
        { L"NEW FILE bad missing.txt /T", 46, L"*" },
        { L"NEW FILE f", 0, L"f" },
        { L"NEW VALUE v", 0, L"v" },
        { L"NEW VALUE bad Off 100 0 /V 0", 64, L"*" },
        { L"NEW SPU s", 2, L"*" },
        { L"NEW SPU s def a", 99, L"*" },
        { L"NEW DISPLAY d title", 2, L"*" },
        { L"NEW DISPLAY d title 21", 67, L"*" },
        { L"NEW DISPLAY d title 2 3", 68, L"*" },
        { L"NEW DISPLAY d title 2 1 5", 69, L"*" },
        { L"NEW DISPLAY d title 0", 325, L"*" },
        { L"NEW DISPLAY d title 2 1 2", 324, L"*" }, // no display service in unit tests
        { L"NEW DISPLAY d title 1 /S=x", 5, L"*" },
        { L"NEW DISPLAY d title 1 /D=q", 5, L"*" },
        { L"NEW DISPLAY d title 1 /S=d /D=left", 324, L"*" },
        { L"NEW GRAPH g 0 d", 469, L"*" },
        { L"NEW GRAPH g 2 d", 67, L"*" },
        { L"NEW WAVE w", 0, L"w" }, // a wave item without a stream
        { L"NEW MENU m", 2, L"*" },
        { L"NEW DIALOG m nosuch", 66, L"*" },
        { L"NEW DDECONV c svc", 2, L"*" },
        { L"NEW DDECONV c svc topic x", 3, L"*" },
        { L"NEW DDECONV c svc topic", 7, L"*" }, // no DDE server in unit tests: the connect fails
        { L"NEW IP i x", 66, L"*" },
        { L"NEW IP ip *", 0, L"ip" },
        { L"NEW DCOM c", 2, L"*" },
        { L"NEW DCOM c prog", 0, L"c" }, // made without a server (its failure is shown)
        { L"NEW INSTANCE i", 2, L"*" },
        { L"NEW INSTANCE i Nosuch", 312, L"*" },
        { L"NEW INSTANCE i m", 466, L"*" },
        { L"NEW INSTANCE k K", 0, L"k" },
        // the name is in use: nothing is made and the first item stays
        { L"NEW TABLE t 3", 265, L"*" },
        { L"NEW FILE t", 265, L"*" },
    };
    // m is a macro and K a class, which separates the two INSTANCE failures: an unknown name gives
    // 312, an existing macro that is no class gives 466.
    SInterpreterWorld w(L"[MACRO m]\nEXIT 0\n[CLASS K]\npublic_f:\nEXIT 0");
    for (const SNewCase& c : cases) {
        const auto outcome = w.Command(c.line);
        EXPECT_EQ(outcome.code, c.code) << c.line;
        EXPECT_EQ(outcome.result, c.result) << c.line;
    }
    // Only the successful lines left entries: t, t2, f, v, w, ip, c, k.
    int count = 0;
    // Walking the whole list also finds an entry that a refused line left under any name; it would
    // raise the count above 8.
    for (SIdNode* node = w.shell->GetItems().GetHead(); node; node = node->next)
        ++count;
    EXPECT_EQ(count, 8);
    ASSERT_NE(w.Item(L"c"), nullptr);
    // Refused DDECONV rows used the name c before, so the kind shows that the entry comes from the
    // DCOM row.
    EXPECT_EQ(ItemKindOf(w.Item(L"c")->value), ITEM_DCOM);
    ASSERT_NE(w.Item(L"ip"), nullptr);
    EXPECT_EQ(ItemKindOf(w.Item(L"ip")->value), ITEM_IP);
    ASSERT_NE(w.Table(L"t"), nullptr);
    // Without a field count a table gets one field. This also proves that the refused "NEW TABLE t
    // 3" did not replace the first table.
    EXPECT_EQ(w.Table(L"t")->GetNumFields(false), 1);
    EXPECT_TRUE(w.Table(L"t")->IsPlain());
    // The mask keeps just the two flags and the kind, so other bits of the item word cannot upset
    // the comparison.
    EXPECT_EQ(w.Item(L"t2")->value & (ITEM_PROTECTED | ITEM_TEMPORARY | ITEM_KIND_MASK),
        ITEM_PROTECTED | ITEM_TEMPORARY | ITEM_TABLE);
}

TEST(CmdNewTest, AutomaticNamesCountInHex)
{
    SInterpreterWorld w;
    // Ten tables use up T#0 to T#9. The next number is 10, which is written as the hex digit A, so
    // the name is T#A and not T#10.
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(w.Command(L"NEW TABLE *").code, 0);
    const auto outcome = w.Command(L"NEW TABLE *");
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.result, L"T#A");
    EXPECT_EQ(w.Var(L"#NEW"), L"T#A");
    EXPECT_NE(w.Table(L"T#0"), nullptr);
    EXPECT_NE(w.Table(L"T#9"), nullptr);
}

TEST(CmdNewTest, FieldDefinitionsWithTypesAndRepeats)
{
    SInterpreterWorld w;
    // With "*" as field count the number follows from the definitions, written name:type:repeat.
    // Here a and b give one field each and c gives three, numbered from 0 as c0, c1 and c2, so 1 +
    // 1 + 3 = 5. A field without a type, like a, becomes a STRING.
    ASSERT_EQ(w.Command(L"NEW TABLE t * a b:Integer c:Number:3").code, 0);
    CShellTable* table = w.Table(L"t");
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->IsExtended());
    ASSERT_EQ(table->GetNumFields(false), 5);
    const struct {
        const wchar_t* name;
        int type;
    } expected[] = { { L"a", TFIELD_STRING }, { L"b", TFIELD_INTEGER }, { L"c0", TFIELD_NUMBER },
        { L"c1", TFIELD_NUMBER }, { L"c2", TFIELD_NUMBER } };
    for (int i = 0; i < 5; ++i) {
        const CTField* field = table->GetField(i);
        ASSERT_NE(field, nullptr) << i;
        EXPECT_EQ(field->name, expected[i].name);
        EXPECT_EQ(field->type, expected[i].type);
    }

    // "*" skips a field number; a parameter table's fields default to NUMBER.
    ASSERT_EQ(w.Command(L"NEW TABLE p 3 * x /P").code, 0);
    // The skipped number stays undefined and its place is not closed up: field 0 is null and x
    // becomes field 1.
    CShellTable* params = w.Table(L"p");
    ASSERT_NE(params, nullptr);
    EXPECT_TRUE(params->IsParameter());
    EXPECT_EQ(params->GetField(0), nullptr);
    ASSERT_NE(params->GetField(1), nullptr);
    EXPECT_EQ(params->GetField(1)->type, TFIELD_NUMBER);

    // Sizes come from the options.
    ASSERT_EQ(w.Command(L"NEW TABLE s 1 /I=200 /N=70").code, 0);
    EXPECT_EQ(w.Table(L"s")->GetStartSize(), 200);
    EXPECT_EQ(w.Table(L"s")->GetChunkSize(), 70);
}

TEST(CmdNewTest, CopyAndShare)
{
    SInterpreterWorld w;
    ASSERT_EQ(w.Command(L"NEW TABLE src 2 one two").code, 0);
    // Option C makes a separate table with the field definitions of src, so the pointers differ
    // while field 1 is called "two" in both.
    ASSERT_EQ(w.Command(L"NEW TABLE cp src /C").code, 0);
    CShellTable* copy = w.Table(L"cp");
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, w.Table(L"src"));
    ASSERT_NE(copy->GetField(1), nullptr);
    EXPECT_EQ(copy->GetField(1)->name, L"two");

    // Option Z makes no new table but enters the same one under a second name; the share count is
    // then 2, one for each item.
    ASSERT_EQ(w.Command(L"NEW TABLE alias src /Z").code, 0);
    EXPECT_EQ(w.Table(L"alias"), w.Table(L"src"));
    EXPECT_EQ(w.Table(L"src")->GetShareCount(), 2);
    EXPECT_EQ(w.Command(L"NEW TABLE a2 nosuch /Z").code, 332);
    EXPECT_EQ(w.Command(L"NEW TABLE a2 nosuch /Z /?").code, 332 | 0x8000);
    // The word after the source names the shell to take it from; an unknown shell gives 15, before
    // any item is made.
    EXPECT_EQ(w.Command(L"NEW TABLE a2 src nosuchshell /Z").code, 15);
    // src exists but is a table, so it cannot be shared as a VALUE.
    EXPECT_EQ(w.Command(L"NEW VALUE a2 src /Z").code, 96);
    EXPECT_EQ(w.Command(L"NEW TABLE a2 src /Z /C").code, 426);
    // Deleting one name gives up one share only, and the table lives on under src.
    EXPECT_EQ(w.Command(L"DELETE alias").code, 0);
    EXPECT_EQ(w.Table(L"src")->GetShareCount(), 1);
}

TEST(CmdNewTest, InstanceHoldsItsClass)
{
    SInterpreterWorld w(L"[CLASS K]\npublic_f:\nEXIT 0");
    // The count is taken before the instance is made, so the checks compare differences and do not
    // depend on how many uses the world itself holds.
    const int uses = w.Code(L"K")->GetUseCount();
    ASSERT_EQ(w.Command(L"NEW INSTANCE * K").code, 0);
    EXPECT_EQ(w.Var(L"#NEW"), L"I#0");
    SIdNode* node = w.Item(L"I#0");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(ItemKindOf(node->value), ITEM_INSTANCE);
    // The entry's data is taken as a CShellItem first and only then cast down to the instance,
    // because a base class need not lie at the same address as the derived object.
    auto* instance = static_cast<CShellInstance*>(static_cast<CShellItem*>(node->data));
    EXPECT_EQ(instance->GetClassCode(), w.Code(L"K"));
    EXPECT_EQ(w.Code(L"K")->GetUseCount(), uses + 1);
    EXPECT_EQ(w.Command(L"DELETE I#0").code, 0);
    // After DELETE the instance pointer must not be used any more; only the class is asked.
    EXPECT_EQ(w.Code(L"K")->GetUseCount(), uses);
}

// An instance shared under a second name (option Z) keeps its class in use until the last of
// its items is gone, so that the class cannot be replaced or unloaded under the other item.
TEST(CmdNewTest, SharedInstanceHoldsItsClassUntilItsLastItemGoes)
{
    SInterpreterWorld w(L"[CLASS K]\npublic_f:\nEXIT 0");
    const int uses = w.Code(L"K")->GetUseCount();
    ASSERT_EQ(w.Command(L"NEW INSTANCE a K").code, 0);
    ASSERT_EQ(w.Command(L"NEW INSTANCE b a /Z").code, 0);
    // Two items but one instance: the use belongs to the instance, so the count rises by one and
    // not by two.
    EXPECT_EQ(w.Code(L"K")->GetUseCount(), uses + 1);
    EXPECT_EQ(w.Command(L"DELETE b").code, 0);
    EXPECT_EQ(w.Code(L"K")->GetUseCount(), uses + 1);
    EXPECT_EQ(w.Command(L"DELETE a").code, 0);
    EXPECT_EQ(w.Code(L"K")->GetUseCount(), uses);
}

TEST(CmdNewTest, GuardianMarksEveryItem)
{
    SInterpreterWorld w;
    ASSERT_EQ(w.Command(L"NEW TABLE old").code, 0);
    ASSERT_EQ(w.Command(L"NEW TABLE guard /U").code, 0);
    // The table old was made before the guardian and is marked all the same. Only guard itself
    // carries ITEM_GUARDIAN in addition.
    EXPECT_EQ(w.Item(L"old")->value & ITEM_GUARDED, ITEM_GUARDED);
    EXPECT_EQ(w.Item(L"guard")->value & (ITEM_GUARDED | ITEM_GUARDIAN), ITEM_GUARDED | ITEM_GUARDIAN);
    // A second guardian is refused while the first lives; #NEW keeps its value.
    const auto second = w.Command(L"NEW TABLE guard2 /U");
    EXPECT_EQ(second.code, 5);
    EXPECT_EQ(w.Var(L"#NEW"), L"guard");
    EXPECT_EQ(w.Item(L"guard2"), nullptr);
}

} // namespace
} // namespace qor::test
