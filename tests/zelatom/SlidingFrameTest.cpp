// The frame that slides along its buffer: after every step it holds the last L samples of the
// sequence written into it, zeros where none were written yet, for hops that divide L and hops
// that do not, over enough steps that its values move back to the front many times.
#include <gtest/gtest.h>

#include "zelatom/FilterAtom.h"

namespace qor {
namespace {

TEST(SlidingFrameTest, HoldsTheLastSamplesWrittenAtEveryStep)
{
    struct SCase {
        int length;
        int hop;
    };
    // Without clearing, the caller's writes alone fill the new places.
    for (const bool clear : { true, false })
        for (const SCase c : { SCase { 10, 3 }, SCase { 16, 4 }, SCase { 8, 8 }, SCase { 7, 1 } }) {
            CSlidingFrame frame;
            ASSERT_TRUE(frame.Reset(c.length, c.hop));
            for (int i = 0; i < c.length; ++i)
                EXPECT_EQ(frame.Values()[i], 0.0);
            // Step s writes the samples s hop + 1 .. (s + 1) hop (sample j has the value j) into
            // the hop places at the frame's end; the frame then ends at sample (s + 1) hop.
            for (int s = 0; s < 100; ++s) {
                frame.Advance(clear);
                double* values = frame.Values();
                for (int i = c.length - c.hop; i < c.length && clear; ++i)
                    EXPECT_EQ(values[i], 0.0) << c.length << "/" << c.hop << " step " << s << " place " << i;
                for (int i = 0; i < c.hop; ++i)
                    values[c.length - c.hop + i] = s * c.hop + 1 + i;
                const int last = (s + 1) * c.hop;
                for (int i = 0; i < c.length; ++i) {
                    const int sample = last - (c.length - 1 - i);
                    EXPECT_EQ(values[i], sample >= 1 ? sample : 0.0)
                        << c.length << "/" << c.hop << " step " << s << " place " << i;
                }
            }
        }
}

} // namespace
} // namespace qor
