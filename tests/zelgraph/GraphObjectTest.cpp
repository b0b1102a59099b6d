/*
 * Checks how a graph object keeps its turn, mirroring, visibility, owner and settings record. The
 * placement cases set orientation and mirroring first and then map codes 1 to 8, so a case covers
 * a whole permutation. The other tests look at what a refused or repeated setter leaves behind,
 * when an invalidation gets through to the owning pane, and whether drawing may take the object's
 * lock again.
 */
#include "zelgraph/objects/GraphObject.h"

#include <gtest/gtest.h>

#include <thread>

#include "FakePane.h"

namespace qor {
namespace {

// A drawable that changes its own state while drawing, as derived objects do.
class ProbeObject : public CGraphObject {
public:
    int OnDraw(CGdiDC&, const RECT&, int colorMode) override
    {
        SetVisible(IsVisible()); // takes the lock again on the drawing thread
        lastMode = colorMode;
        return 7;
    }
    int lastMode = -1;
};

struct PlacementCase {
    int orientation;
    int mirroring;
    std::array<int, 8> expected;
};

class PlacementTest : public ::testing::TestWithParam<PlacementCase> { };

TEST_P(PlacementTest, CodesTurnAndMirrorWithTheGraph)
{
    ProbeObject object;
    object.SetOrientation(GetParam().orientation);
    ASSERT_TRUE(object.SetMirroring(static_cast<unsigned>(GetParam().mirroring)));
    // Codes start at 1 and the array at 0: with 90 degrees, code 4 is compared with expected[3],
    // which is 1.
    for (int code = 1; code <= 8; ++code)
        EXPECT_EQ(object.TransformPlacement(code), GetParam().expected[static_cast<std::size_t>(code - 1)])
            << "code " << code;
}

INSTANTIATE_TEST_SUITE_P(Table, PlacementTest,
    ::testing::Values(PlacementCase { 0, 0, { 1, 2, 3, 4, 5, 6, 7, 8 } },
        PlacementCase { 90, 0, { 2, 3, 4, 1, 6, 7, 8, 5 } },
        PlacementCase { 0, 1, { 5, 8, 7, 6, 1, 4, 3, 2 } },
        PlacementCase { 0, 2, { 7, 6, 5, 8, 3, 2, 1, 4 } },
        // 180 degrees: row (2 + 2) mod 4 = 0 and both bits inverted, so code 1 goes to T[0][3] = 3:
        // two steps of the 90-degree cycles.
        PlacementCase { 180, 0, { 3, 4, 1, 2, 7, 8, 5, 6 } }));

TEST(GraphObjectTest, MirroringAbove3IsRefused)
{
    ProbeObject object;
    EXPECT_TRUE(object.SetMirroring(3));
    EXPECT_TRUE(object.IsMirroringChanged());
    EXPECT_FALSE(object.SetMirroring(4));
    // The refused 4 must leave the earlier 3 in place.
    EXPECT_EQ(object.GetMirroring(), 3);
}

TEST(GraphObjectTest, SameOrientationLeavesTheChangedFlag)
{
    ProbeObject object;
    EXPECT_FALSE(object.IsOrientationChanged());
    // True means the value was accepted, not that it changed: 0 is already the orientation, so the
    // flag stays down.
    EXPECT_TRUE(object.SetOrientation(0));
    EXPECT_FALSE(object.IsOrientationChanged());
    object.SetOrientation(90);
    EXPECT_TRUE(object.IsOrientationChanged());
}

TEST(GraphObjectTest, InvalidateNeedsAVisibleObjectWithALiveOwner)
{
    test::FakePane pane(RECT { 0, 0, 100, 50 }, 1);
    ProbeObject object;
    EXPECT_FALSE(object.Invalidate(true));
    object.SetOwner(&pane);
    // An owner alone is not enough, as the object is still invisible.
    EXPECT_FALSE(object.Invalidate(true));
    EXPECT_TRUE(pane.invalidated.empty());
    object.SetVisible(1);
    EXPECT_TRUE(object.Invalidate(true));
    EXPECT_EQ(pane.invalidated.size(), 1u);
    pane.alive = false;
    EXPECT_FALSE(object.InvalidateRect(RECT { 1, 1, 2, 2 }, false));
    EXPECT_EQ(pane.invalidated.size(), 1u);
}

TEST(GraphObjectTest, ApplySettingsNeedsTheChangeBit)
{
    ProbeObject object;
    SSPGraphObjectSettings record;
    record.visible = 1;
    record.orientation = 270;
    object.ApplySettings(record);
    EXPECT_EQ(object.IsVisible(), 0);
    // These bits let the orientation through but not the visibility, although the record holds
    // both; the mask itself comes back unaltered.
    record.m_changeMask = 0x1 | 0x8;
    object.ApplySettings(record);
    EXPECT_EQ(object.IsVisible(), 0);
    EXPECT_EQ(object.GetOrientation(), 270);
    EXPECT_EQ(record.m_changeMask, 0x9u);
    SSPGraphObjectSettings out;
    EXPECT_TRUE(object.GetSettings(out));
    EXPECT_EQ(out.orientation, 270);
    EXPECT_EQ(out.m_changeMask, 0u);
}

TEST(GraphObjectTest, DrawHoldsAReentrantLockAgainstOtherThreads)
{
    ProbeObject object;
    QImage image = MakeGdiImage(4, 4);
    CGdiDC dc(image);
    // OnDraw calls SetVisible while Draw holds the lock, so a lock that is not recursive would
    // hang here.
    EXPECT_EQ(object.Draw(dc, RECT { 0, 0, 4, 4 }), 7);
    EXPECT_EQ(object.lastMode, kColorModeScreen);
    // Another thread's change waits for a draw in progress and then goes through.
    std::thread other([&object] { object.SetVisible(1); });
    // Draw has returned by now; had it kept the lock, the other thread would block and this join
    // would not end.
    other.join();
    EXPECT_EQ(object.IsVisible(), 1);
}

} // namespace
} // namespace qor
