#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "LoopbackServer.h"
#include "ipc/http/RestWorkers.h"

namespace qor {
namespace {

TEST(RestWorkersTest, OnlyAbsoluteHttpUrlsWithAHostAreValid)
{
    struct Case {
        const wchar_t* url;
        bool valid;
    };
    for (const Case& c : {
             Case { L"http://127.0.0.1:8080/a?b=c", true },
             Case { L"https://example.org", true },
             Case { L"HTTP://example.org/x", true },
             Case { L"ftp://example.org/x", false },
             Case { L"not a url", false },
             Case { L"/relative/path", false },
             Case { L"http://", false },
             Case { L"", false },
         })
        EXPECT_EQ(IsValidRestUrl(c.url), c.valid) << c.url;
}

// Requests without a waiting caller run on threads of their own; cancelling waits for all of
// them, whether they have finished, are under way or were refused by the server.
TEST(RestWorkersTest, CancelWaitsForDetachedWorkers)
{
    test::CLoopbackServer server;
    ASSERT_TRUE(server.Running());
    for (int i = 0; i < 20; ++i) {
        auto request = std::make_unique<SRestGetRequest>();
        request->tag = L"t";
        request->url = FromUtf8(server.Url() + (i % 2 ? "/bytes?n=100000" : "/missing"));
        ASSERT_TRUE(StartRestGet(std::move(request), false));
    }
    CancelRestWorkers();
}

} // namespace
} // namespace qor
