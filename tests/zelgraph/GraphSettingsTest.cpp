/*
 * Checks how the graph settings records track changes and how they are assigned, cloned, compared
 * and given defaults. Assign compares two records, copies the differences and leaves in
 * m_changeMask a set of bits telling what has to react. The parameterised cases share one path:
 * build defaults, copy them, edit the copy, assign it back and compare the whole mask. Masks are
 * compared exactly, so an extra bit fails a test just as a lost one does.
 */
#include "runtime/display/settings/GraphSettings.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

// SetDefaults leaves m_changeMask at 0xFFFF, so tests built on this helper start with bits already
// set.
SSPGraphSettings DefaultSettings(bool zoomable = true)
{
    SSPGraphSettings settings(zoomable);
    settings.SetDefaults();
    return settings;
}

TEST(SettingsTest, SettersMarkOnlyRealChanges)
{
    SSPGraphObjectSettings record;
    record.SetInt(record.visible, 0, 0x4);
    EXPECT_EQ(record.m_changeMask, 0u);
    // The setter adds 0x1 to the bit passed in, giving 0x4 | 0x1 = 0x5. Writing the value already
    // held, as above, adds neither.
    record.SetInt(record.visible, 1, 0x4);
    EXPECT_EQ(record.m_changeMask, 0x5u);
    // Passing true consumes the bit once it is reported: 0x5 becomes 0x1, and the same query then
    // returns false.
    EXPECT_TRUE(record.IsChanged(0x4, true));
    EXPECT_EQ(record.m_changeMask, 0x1u);
    EXPECT_FALSE(record.IsChanged(0x4, true));
}

TEST(SettingsTest, SelfAssignmentChangesNothing)
{
    SSPSelectionSettings selection;
    // A nonzero mask is needed here, because with 0 a self-assignment that wrongly cleared the
    // mask would go unnoticed.
    selection.m_changeMask = 0x80;
    selection.Assign(selection);
    EXPECT_EQ(selection.m_changeMask, 0x80u);
    SSPGraphSettings graph = DefaultSettings();
    graph.Assign(graph);
    EXPECT_EQ(graph.m_changeMask, 0xFFFFu);
}

TEST(SettingsTest, MarkingAssignmentKeepsTheGraphObjectBits)
{
    SSPMarkingObjectSettings a;
    SSPMarkingObjectSettings b;
    // Direct writes bypass the setters, so b's own mask stays 0 and the bits seen in a come from
    // the comparison inside Assign.
    b.visible = 1;
    b.xViewMax = 50;
    b.printColor = 0;
    a.Assign(b);
    EXPECT_EQ(a.m_changeMask, 0x4u | 0x100u | 0x1u);
    EXPECT_EQ(a.xViewMax, 50);
    EXPECT_TRUE(a.IsEqual(b) == false); // masks differ: b's is 0
    b.m_changeMask = a.m_changeMask;
    EXPECT_TRUE(a.IsEqual(b));
}

TEST(SettingsTest, SelectionDefaultsAndCodes)
{
    SSPSelectionSettings a;
    EXPECT_EQ(a.selColor, 0xFF0000);
    EXPECT_EQ(a.activeColor, 0x0000FF);
    EXPECT_EQ(a.paneMask, 255);
    EXPECT_EQ(a.transparency, 50);
    EXPECT_EQ(a.color, 0xB469FF);
    EXPECT_EQ(a.font.height, 100);
    SSPSelectionSettings b;
    b.active = true;
    b.world.x = { 1, 2, 3 };
    b.world.y = { 1, 2, 1 };
    b.transparency = 10;
    a.Assign(b);
    EXPECT_EQ(a.m_changeMask, 0x8000u | 0x400u | 0x2000u | 0x1u);
}

// One edit and the exact mask it must produce. The edit is a plain function pointer, so only
// lambdas without captures fit.
struct AssignCase {
    const char* name;
    void (*edit)(SSPGraphSettings&);
    std::uint32_t mask;
};

class GraphAssignTest : public ::testing::TestWithParam<AssignCase> { };

TEST_P(GraphAssignTest, ChangeMaskNamesTheConsumers)
{
    SSPGraphSettings current = DefaultSettings();
    SSPGraphSettings edited(current);
    GetParam().edit(edited);
    // Assign starts the mask afresh: current holds 0xFFFF from the defaults, yet the identical
    // case must end at 0.
    current.Assign(edited);
    EXPECT_EQ(current.m_changeMask, GetParam().mask);
}

// One field can raise several bits. For example, orientation gives 0x825 = 0x800 | 0x20 | 0x4 |
// 0x1, while the title text gives only 0x1.
INSTANTIATE_TEST_SUITE_P(Fields, GraphAssignTest,
    ::testing::Values(AssignCase { "identical", [](SSPGraphSettings&) {}, 0x0 },
        AssignCase { "xView", [](SSPGraphSettings& s) { s.axes[0].viewMax = 10; }, 0x811 },
        AssignCase { "frameScreen", [](SSPGraphSettings& s) { s.frameBackground[0] = 0x123456; }, 0x2011 },
        AssignCase { "zScales", [](SSPGraphSettings& s) { s.scalePositions[2] = 16; }, 0x10085 },
        AssignCase { "labelFont", [](SSPGraphSettings& s) { s.labelFont.height = 120; }, 0x45 },
        AssignCase { "orientation", [](SSPGraphSettings& s) { s.orientation = 90; }, 0x825 },
        AssignCase { "selection", [](SSPGraphSettings& s) { s.selection.text = L"a"; }, 0x41001 },
        AssignCase { "title text", [](SSPGraphSettings& s) { s.titleText = L"T"; }, 0x1 },
        AssignCase {
            "user ticks", [](SSPGraphSettings& s) { s.gridMajorTicks[1].SetValues(0, 1, { 0.5 }); }, 0x101 },
        AssignCase { "new function",
            [](SSPGraphSettings& s) {
                auto params = std::make_unique<SSPWaterfallParams>(L"w", 1);
                params->m_changeMask = 0x15; // an appended record brings its own mask
                s.functionParams.push_back(std::move(params));
            },
            0x15 }),
    [](const auto& testInfo) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "title text"
        // becomes "titletext". Names must still be unique once the spaces are gone.
        std::string name = testInfo.param.name;
        std::erase(name, ' ');
        return name;
    });

// Even an equal waterfall record raises 0x4000, without the 0x1 that accompanies real changes, so
// a zero mask cannot be expected once such a record is present.
TEST(GraphSettingsTest, IdenticalWaterfallRecordsLeaveOnlyTheirOwnBit)
{
    SSPGraphSettings current = DefaultSettings();
    current.functionParams.push_back(std::make_unique<SSPWaterfallParams>(L"w", 1));
    SSPGraphSettings edited(current);
    current.Assign(edited);
    EXPECT_EQ(current.m_changeMask, 0x4000u);
}

TEST(GraphSettingsTest, DefaultsFromTheTable)
{
    SSPGraphSettings s = DefaultSettings(false);
    EXPECT_EQ(s.m_changeMask, 0xFFFFu);
    EXPECT_EQ(s.frameBackground[1], 0xFFFFFF);
    EXPECT_EQ(s.titlePositions[1], 10);
    // The outer parentheses keep the preprocessor from splitting the braced initialiser at its
    // commas.
    EXPECT_EQ(s.gridPen, (LOGPEN { PS_DOT, { 1, 0 }, 0x7F7F7F }));
    EXPECT_EQ(s.axes[1].rangeMin, -1);
    EXPECT_EQ(s.axes[2].viewMax, 10);
    EXPECT_EQ(s.labelWidthGroup, -1);
    EXPECT_EQ(s.cursorSecondColor[0], 0x800080);
    EXPECT_EQ(s.playCursorColor, 0x008000);
    EXPECT_TRUE(s.overview);
    EXPECT_EQ(s.titleFont.GetFaceName(), L"Arial Unicode MS");
    EXPECT_EQ(s.selection.paneMask, 255);
    // Construction alone loads no defaults: the tick length and mask stay 0 until SetDefaults
    // runs.
    SSPGraphSettings empty(true);
    EXPECT_EQ(empty.majorTickLength, 0);
    EXPECT_EQ(empty.m_changeMask, 0u);
}

TEST(GraphSettingsTest, FunctionRecordsMergeByNameIgnoringCase)
{
    SSPGraphSettings current = DefaultSettings();
    current.functionParams.push_back(std::make_unique<SSPXYFunctionParams>(L"Pitch", 1));
    SSPGraphSettings edited(current);
    auto renamed = std::make_unique<SSPXYFunctionParams>(L"PITCH", 2);
    renamed->pen.color = 0x00FF00;
    // Dropping the copied "Pitch" leaves "PITCH" as the only candidate to match current's record.
    // Matching by case would leave three records instead of two.
    edited.functionParams.clear();
    edited.functionParams.push_back(std::move(renamed));
    edited.functionParams.push_back(std::make_unique<SSPScatterFunctionParams>(L"dots", 1));
    current.Assign(edited);
    ASSERT_EQ(current.functionParams.size(), 2u);
    auto* pitch = dynamic_cast<SSPXYFunctionParams*>(current.FindFunctionParams(L"pitch"));
    ASSERT_NE(pitch, nullptr);
    EXPECT_EQ(pitch->pane, 2);
    EXPECT_EQ(pitch->pen.color, 0x00FF00u);
    EXPECT_EQ(current.functionParams[1]->GetTypeId(), kFunctionScatter);
    EXPECT_EQ(current.FindFunctionParams(L"none"), nullptr);
}

TEST(GraphSettingsTest, SpectrogramCopiesOnlyItsColourCount)
{
    SSPSpectrogramParams a(L"s", 1);
    SSPSpectrogramParams b(L"s", 1);
    // The count limits how many palette entries are copied. With 0, the edited entries 0 and 3
    // stay behind; with 4, index 3 is the last one included.
    b.colorCount = 0;
    b.screenPalette[0] = 0x123456;
    b.printPalette[3] = 0x654321;
    a.Assign(b);
    EXPECT_EQ(a.colorCount, 0);
    EXPECT_EQ(a.screenPalette[0], 0u);
    EXPECT_EQ(a.printPalette[3], 0u);
    b.colorCount = 4;
    a.Assign(b);
    EXPECT_EQ(a.screenPalette[0], 0x123456u);
    EXPECT_EQ(a.printPalette[3], 0x654321u);
    b.colorCount = 100000; // beyond the palette: only the palette is copied
    a.Assign(b);
    EXPECT_EQ(a.colorCount, 100000);
}

TEST(GraphSettingsTest, CloneCopiesEverythingAndEqualityNoticesDifferences)
{
    SSPParamFunctionParams p(L"f0", 3);
    p.value = 2.5;
    p.m_changeMask = 0x11;
    // Clone returns a base pointer, so the cast proves that the derived type survived along with
    // its value, pane and mask.
    auto copy = p.Clone();
    auto* same = dynamic_cast<SSPParamFunctionParams*>(copy.get());
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->value, 2.5);
    EXPECT_EQ(same->pane, 3);
    EXPECT_EQ(same->m_changeMask, 0x11u);

    SSPGraphSettings a = DefaultSettings();
    a.functionParams.push_back(p.Clone());
    SSPGraphSettings b(a);
    EXPECT_TRUE(a.IsEqual(b));
    // Copying the settings must clone the function records. If a and b shared this one, the edit
    // would alter both and they would still compare equal.
    dynamic_cast<SSPParamFunctionParams&>(*b.functionParams[0]).value = 3;
    EXPECT_FALSE(a.IsEqual(b));
    SSPGraphSettings c(a);
    c.units[2] = L"Hz";
    EXPECT_FALSE(a.IsEqual(c));
}

TEST(GraphSettingsTest, ConstructingFromAnotherTakesItsFieldsAndOwnZoomFlag)
{
    SSPGraphSettings a = DefaultSettings(false);
    a.titleText = L"Title";
    // The source was built with false, so a true result shows that the flag comes from the first
    // argument and is not overwritten by the copied fields.
    SSPGraphSettings b(true, a);
    EXPECT_EQ(b.titleText, L"Title");
    EXPECT_TRUE(b.IsViewEnabled());
}

} // namespace
} // namespace qor
