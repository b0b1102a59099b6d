/*
 * Checks the two linked lists of named nodes. CIdList either copies its names and can search them,
 * or only keeps the caller's pointers and then finds nothing by name. CIdNameList keeps insertion
 * order in its links and looks names up through an index ordered by length and then by text
 * without case. The tests follow nodes through adding, finding and removing, and check that links,
 * count and index still agree after each kind of change.
 */
#include "base/shell/IdList.h"

#include <gtest/gtest.h>

#include <cwctype>

#include <string>
#include <vector>

#include "platform/WideFormat.h"

namespace qor {
namespace {

// Follows the next links from the head, so it shows the order of the list itself and does not
// depend on any lookup.
std::vector<std::wstring> NamesInOrder(const CIdList& list)
{
    std::vector<std::wstring> names;
    for (SIdNode* node = list.GetHead(); node; node = node->next)
        names.emplace_back(node->Name());
    return names;
}

TEST(IdListTest, OwningListCopiesNamesAndFindsWithoutCase)
{
    CIdList list(true);
    std::wstring name = L"Alpha";
    int a = 1, b = 2;
    SIdNode* first = list.Add(name.c_str(), &a, 7);
    ASSERT_NE(first, nullptr);
    // Changes the caller's string after Add. The node must still say Alpha, which holds only if
    // the list made its own copy.
    name = L"changed";
    list.Add(L"beta", &b, 8);

    EXPECT_EQ(first->Name(), L"Alpha");
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.Find(L"ALPHA"), first);
    EXPECT_EQ(list.Find(L"alpha")->value, 7u);
    EXPECT_EQ(list.Find(L"BETA")->data, &b);
    // A mere prefix of a stored name is no match.
    EXPECT_EQ(list.Find(L"alph"), nullptr);
    EXPECT_EQ(list.Find(L""), nullptr);
}

TEST(IdListTest, OwningListRefusesEmptyNames)
{
    CIdList list(true);
    EXPECT_EQ(list.Add(L"", nullptr, 0), nullptr);
    EXPECT_EQ(list.Add(nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(IdListTest, FindWrapsAroundFromTheLastHit)
{
    CIdList list(true);
    for (const wchar_t* name : { L"a", L"b", L"c", L"d" })
        list.Add(name, nullptr, 0);
    // After finding "c" the search starts there; "a" is found after wrapping, and "c" again
    // at once.
    SIdNode* c = list.Find(L"c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(list.Find(L"a"), list.GetHead());
    EXPECT_EQ(list.Find(L"c"), c);
    EXPECT_EQ(list.Find(L"d"), list.GetTail());
    // A missing name must end the search after one round, although the search starts in the middle
    // and wraps.
    EXPECT_EQ(list.Find(L"x"), nullptr);
}

TEST(IdListTest, NonOwningListKeepsCallerNamesAndNeverFinds)
{
    CIdList list(false);
    const wchar_t* text = L"shared";
    int data = 3;
    SIdNode* node = list.Add(text, &data, 1);
    ASSERT_NE(node, nullptr);
    // Compares addresses, not text: the node holds the caller's own pointer, so the caller must
    // keep the string alive as long as the node uses it.
    EXPECT_EQ(node->name, text);
    // Unlike an owning list, this one takes an empty name.
    EXPECT_EQ(list.Add(L"", nullptr, 0)->Name(), L"");
    EXPECT_EQ(list.Find(L"shared"), nullptr);
    EXPECT_EQ(list.FindByData(&data), node);
    EXPECT_EQ(list.GetAt(0), node);
    // The list holds two nodes, so 2 is the first index past the end.
    EXPECT_EQ(list.GetAt(2), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);
}

TEST(IdListTest, RemoveUnlinksAndReturnsData)
{
    CIdList list(true);
    int a = 1, b = 2, c = 3;
    list.Add(L"a", &a, 0);
    SIdNode* middle = list.Add(L"b", &b, 0);
    list.Add(L"c", &c, 0);
    // Remove hands back the data pointer, which stays the caller's, and taking out the middle node
    // must join its neighbours in both directions, as the checks of next and prev below show.
    EXPECT_EQ(list.Remove(middle), &b);
    EXPECT_EQ(list.Remove(nullptr), nullptr);
    EXPECT_EQ(NamesInOrder(list), (std::vector<std::wstring> { L"a", L"c" }));
    EXPECT_EQ(list.GetHead()->next, list.GetTail());
    EXPECT_EQ(list.GetTail()->prev, list.GetHead());
    EXPECT_EQ(list.Remove(list.GetHead()), &a);
    // This was the last node, so head and tail must both become null.
    EXPECT_EQ(list.Remove(list.GetHead()), &c);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetTail(), nullptr);
}

// Nodes taken out are used again for the next names: every name, length, value and datum is
// the new one, and lookups find exactly the names now in the list.
TEST(IdListTest, NodesTakenOutServeTheNextNames)
{
    CIdNameList list;
    int data[3] = {};
    for (int round = 0; round < 3; ++round) {
        // The suffix has 0, 40 and then 80 characters, so the first name grows from 5 to 45 to 85.
        // A node used again therefore cannot rely on the space its earlier name needed.
        const std::wstring suffix = std::wstring(static_cast<std::size_t>(round * 40), L'z');
        ASSERT_NE(list.Add(L"first" + suffix, &data[0], 7), nullptr);
        ASSERT_NE(list.Add(L"x", &data[1], 8), nullptr);
        SIdNode* removed = list.FindN(L"x", 0);
        ASSERT_NE(removed, nullptr);
        // Takes out x just before second is added, so the new name may get the same node. Nothing
        // of x may remain, neither its text, value and data nor its entry for lookups.
        EXPECT_EQ(list.Remove(removed), &data[1]);
        ASSERT_NE(list.Add(L"second", &data[2], 9), nullptr);
        SIdNode* second = list.FindN(L"SECOND", 0);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->Name(), L"second");
        EXPECT_EQ(second->data, &data[2]);
        EXPECT_EQ(second->value, 9u);
        EXPECT_EQ(list.FindN(L"x", 0), nullptr);
        // The neighbour that was not removed must still be found under its full name.
        EXPECT_EQ(list.FindN(L"first" + suffix, 0)->Name(), L"first" + suffix);
        EXPECT_EQ(list.GetCount(), 2);
        list.RemoveAll();
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_EQ(list.GetHead(), nullptr);
        // Emptying the list must also empty what FindN searches, or it would return a node that is
        // no longer in the list.
        EXPECT_EQ(list.FindN(L"second", 0), nullptr);
    }
    CIdList plain(false);
    const wchar_t* const caller = L"caller's";
    plain.Add(L"owned elsewhere", nullptr, 1);
    plain.RemoveAll();
    // After RemoveAll a new node must again point at the caller's text, not at anything left from
    // the earlier name.
    SIdNode* node = plain.Add(caller, nullptr, 2);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->name, caller);
    EXPECT_EQ(node->Name(), L"caller's");
}

TEST(IdNameListTest, AcceptsEmptyNamesAndKeepsInsertionOrder)
{
    CIdNameList list;
    EXPECT_NE(list.Add(L"", nullptr, 0), nullptr);
    list.Add(L"zeta", nullptr, 0);
    list.Add(L"ab", nullptr, 0);
    list.Add(L"Mid", nullptr, 0);
    // The index order would be "", ab, Mid, zeta, by length first. The links must not follow it.
    EXPECT_EQ(NamesInOrder(list), (std::vector<std::wstring> { L"", L"zeta", L"ab", L"Mid" }));
    EXPECT_EQ(list.GetAt(1)->Name(), L"zeta");
}

TEST(IdNameListTest, FindNComparesLengthThenTextWithoutCase)
{
    CIdNameList list;
    SIdNode* load = list.Add(L"load", nullptr, 0);
    SIdNode* loader = list.Add(L"loader", nullptr, 0);
    list.Add(L"lo", nullptr, 0);

    struct Case {
        const wchar_t* text;
        int n;
        SIdNode* expected;
    };
    // A positive n takes the first n characters as the key, while 0 and -1 take the whole text.
    // LOADER with 4 is thus LOAD and finds load, not loader. LO with 4 asks for more characters
    // than there are and finds nothing, not even the stored lo.
    const Case cases[] = {
        { L"LOADER", 4, load },
        { L"LOADER", 0, loader },
        { L"Loader", -1, loader },
        { L"LO", 4, nullptr },
        { L"LOA", 0, nullptr },
        { L"load", 0, load },
        { L"loadx", 4, load },
        { L"LOADERS", 0, nullptr },
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.FindN(c.text, c.n), c.expected) << c.text << " n=" << c.n;
    EXPECT_EQ(list.Find(L"LOAD"), load);
}

TEST(IdNameListTest, FindsEveryNameAmongManyOfMixedLengthAndCase)
{
    CIdNameList list;
    std::vector<std::wstring> names;
    // 7919 has no factor in common with 1000, so the 300 numbers all differ and no name occurs
    // twice. The first three are Var0, x919 and LongerName838.
    for (int i = 0; i < 300; ++i)
        names.push_back(FormatW(L"%s%d",
            (i % 3 == 0)       ? L"Var"
                : (i % 3 == 1) ? L"x"
                               : L"LongerName",
            i * 7919 % 1000));
    for (const std::wstring& name : names)
        list.Add(name, nullptr, 0);
    for (const std::wstring& name : names) {
        std::wstring upper = name;
        for (wchar_t& ch : upper)
            ch = static_cast<wchar_t>(std::towupper(ch));
        SIdNode* node = list.Find(upper);
        ASSERT_NE(node, nullptr) << name;
        // The node keeps the case it was added with, so it is compared with the original name
        // without regard to case.
        EXPECT_TRUE(EqualIdNames(node->Name(), name));
    }
    // Only a prefix of stored names, never added by itself.
    EXPECT_EQ(list.Find(L"Var"), nullptr);
}

// Names of every length, long ones beyond 63 characters among them, found and no longer found
// as they come and go; the last name of a length removed, the others still found.
TEST(IdNameListTest, NamesComeAndGoAtEveryLength)
{
    CIdNameList list;
    std::vector<std::wstring> names;
    // One name for each length, made of one repeated letter: b for length 1, cc for length 2. The
    // name at index i has length i + 1, so the even indices removed below are the odd lengths.
    for (std::size_t length = 1; length <= 80; ++length)
        names.push_back(std::wstring(length, static_cast<wchar_t>(L'a' + length % 26)));
    for (const std::wstring& name : names)
        list.Add(name, nullptr, 0);
    for (const std::wstring& name : names)
        EXPECT_NE(list.FindN(name, 0), nullptr) << name.size();
    // Removing every name of odd length: the even ones are still found, the odd ones not.
    for (std::size_t i = 0; i < names.size(); i += 2)
        list.Remove(list.FindN(names[i], 0));
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(list.FindN(names[i], 0) != nullptr, i % 2 == 1) << names[i].size();
    // A name of a length no name has any more, and a longer one that shares the last bit.
    EXPECT_EQ(list.FindN(L"q", 0), nullptr);
    EXPECT_EQ(list.FindN(std::wstring(90, L'z'), 0), nullptr);
    // The length 1 had lost its only name, and adding one must make it searchable again, in either
    // case.
    list.Add(L"Q", nullptr, 0);
    EXPECT_NE(list.FindN(L"q", 0), nullptr);
    list.RemoveAll();
    // After RemoveAll an old name must be gone, and adding it again must work as in a new list.
    EXPECT_EQ(list.FindN(names[1], 0), nullptr);
    list.Add(names[1], nullptr, 0);
    EXPECT_NE(list.FindN(names[1], 0), nullptr);
    // The first n characters as the key.
    EXPECT_NE(list.FindN(names[1] + L"tail", static_cast<int>(names[1].size())), nullptr);
}

TEST(IdNameListTest, FindOrPositionTellsWhereAMissingNameGoes)
{
    // Names added at the positions a failed search gives are found as those added by Add:
    // every name, in any case, and none that was not added.
    CIdNameList byPosition;
    CIdNameList byAdd;
    std::vector<std::wstring> names;
    // 7919 and 500 have no common factor, so the 200 numbers are all different.
    for (int i = 0; i < 200; ++i)
        names.push_back(FormatW(L"%s%d", i % 2 ? L"n" : L"Name", i * 7919 % 500));
    for (const std::wstring& name : names) {
        // Starts at -1, outside the valid range, so that a failed search must really set the
        // position.
        int position = -1;
        SIdNode* found = byPosition.FindOrPosition(name, position);
        if (found) {
            EXPECT_TRUE(EqualIdNames(found->Name(), name));
            continue;
        }
        ASSERT_GE(position, 0);
        // The count itself is a valid position: the place after the last entry.
        ASSERT_LE(position, byPosition.GetCount());
        // The position describes the list as the search saw it, so it is used at once, before
        // another name is added.
        ASSERT_NE(byPosition.AddAt(name, position, nullptr, 0), nullptr);
        byAdd.Add(name, nullptr, 0);
    }
    EXPECT_EQ(byPosition.GetCount(), byAdd.GetCount());
    for (const std::wstring& name : names) {
        std::wstring upper = name;
        for (wchar_t& ch : upper)
            ch = static_cast<wchar_t>(std::towupper(ch));
        int position = -1;
        SIdNode* node = byPosition.FindOrPosition(upper, position);
        ASSERT_NE(node, nullptr) << name;
        EXPECT_TRUE(EqualIdNames(node->Name(), name));
        // Both lookups must reach the same node, not just nodes with equal names.
        EXPECT_EQ(byPosition.FindN(upper, 0), node);
    }
    // Near misses: the bare prefixes n and Name, and numbers above 499, which the names never
    // reach.
    for (const wchar_t* missing : { L"", L"n", L"Name", L"n1000", L"Name9999", L"zz" }) {
        int position = -1;
        EXPECT_EQ(byPosition.FindOrPosition(missing, position), nullptr) << missing;
        EXPECT_EQ(byAdd.FindN(missing, 0), nullptr) << missing;
    }
}

TEST(IdNameListTest, IndexGrowsByDoublingAndShrinksByHalving)
{
    CIdNameList list;
    // The capacity starts at 32 and the 33rd name doubles it to 64. At 32 names it stays 64, and
    // only 31, less than half, brings it back to 32. Adding and removing one name around the limit
    // therefore does not resize the index each time.
    EXPECT_EQ(list.GetIndexCapacity(), 32);
    for (int i = 0; i < 33; ++i)
        list.Add(FormatW(L"n%d", i), nullptr, 0);
    EXPECT_EQ(list.GetIndexCapacity(), 64);
    list.Remove(list.Find(L"n0"));
    EXPECT_EQ(list.GetCount(), 32);
    EXPECT_EQ(list.GetIndexCapacity(), 64);
    list.Remove(list.Find(L"n1"));
    EXPECT_EQ(list.GetCount(), 31);
    EXPECT_EQ(list.GetIndexCapacity(), 32);
    // The index still finds what is left, and nothing that was removed.
    EXPECT_NE(list.Find(L"N32"), nullptr);
    EXPECT_EQ(list.Find(L"n1"), nullptr);
    for (int i = 0; i < 40; ++i)
        list.Add(FormatW(L"m%d", i), nullptr, 0);
    // There are 31 + 40 = 71 names here, more than 64 places can hold, so RemoveAll has to give
    // back a grown index.
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetIndexCapacity(), 32);
    EXPECT_EQ(list.Find(L"m3"), nullptr);
}

TEST(IdNameListTest, NamesThatDifferOnlyInCaseAreOneName)
{
    CIdNameList list;
    SIdNode* node = list.Add(L"Straße", nullptr, 0);
    // The letter ß has no single capital in the usual one-to-one case mapping, so it stays the
    // same in the upper-case spelling.
    EXPECT_EQ(list.Find(L"STRAßE"), node);
    EXPECT_EQ(list.Find(L"straße"), node);
    EXPECT_EQ(CompareIdNames(L"ab", L"AB"), 0);
    // Length counts before text: zz comes before aaa because 2 is less than 3. At equal length the
    // letters decide without case, so abc comes before ABD.
    EXPECT_LT(CompareIdNames(L"zz", L"aaa"), 0);
    EXPECT_LT(CompareIdNames(L"abc", L"ABD"), 0);
}

} // namespace
} // namespace qor
