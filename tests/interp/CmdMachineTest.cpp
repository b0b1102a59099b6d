#include <gtest/gtest.h>

#include <ctime>
#include <memory>

#include "../platform/ScopedEnv.h"
#include "interp/commands/CmdMachine.h"

namespace qor {
namespace {

// TIME's forms in a fixed time zone, UTC+2 (POSIX writes it "UTC-2").
class CmdMachineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_zone = std::make_unique<test::ScopedEnv>("TZ", "UTC-2");
        ::tzset();
    }
    void TearDown() override
    {
        m_zone.reset();
        ::tzset();
    }

private:
    std::unique_ptr<test::ScopedEnv> m_zone;
};

TEST_F(CmdMachineTest, MinutesCountFromTheThirdOfJanuary1970)
{
    // 00:00 on 4 January 1970 at UTC+2 is 22:00 UTC on 3 January.
    const std::time_t fourthOfJanuary = 3 * 86400 - 2 * 3600;
    EXPECT_EQ(MinutesSinceOrigin(fourthOfJanuary), 1440);
    EXPECT_EQ(MinutesSinceOrigin(fourthOfJanuary - 86400), 0);
    EXPECT_EQ(MinutesSinceOrigin(fourthOfJanuary - 86400 + 119), 1);
}

TEST_F(CmdMachineTest, LocalDateAndTime)
{
    // 2026-12-14 00:03:48 UTC (calendar.timegm) is 02:03:48 at UTC+2.
    EXPECT_EQ(FormatLocalTime(1797206628), L"2026.12.14  02.03.48");
}

} // namespace
} // namespace qor
