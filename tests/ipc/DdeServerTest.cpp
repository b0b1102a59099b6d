// The program's DDE server without a bus: what it answers to the transactions of peers.
// One server per process, so the tests share it.
#include <gtest/gtest.h>

#include "ipc/dde/DdeConv.h"
#include "ipc/dde/DdeFormats.h"
#include "ipc/dde/QORDDEServer.h"

namespace qor {
namespace {

// The server is built on the first call and never deleted, so its state carries over from test to
// test: data poked into an item stays there, and the status text is that of the latest
// transaction.
CQORDDEServer& Server()
{
    static CQORDDEServer* server = [] {
        auto* s = new CQORDDEServer;
        // ASSERT_TRUE cannot stand here, because it returns without a value and this lambda must
        // return a pointer.
        EXPECT_TRUE(s->Create(L"QOR", false));
        return s;
    }();
    return *server;
}

// Builds the expected CF_UNICODETEXT bytes: each unit low byte first, then a two-byte zero. "OPEN"
// gives 4F 00 50 00 45 00 4E 00 00 00, ten bytes.
DdeBytes Utf16(const std::u16string& text)
{
    DdeBytes bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

// Copies one byte per char and adds a single zero, which the server's CF_TEXT answers carry too;
// "OPEN x" becomes seven bytes.
DdeBytes Ansi(const std::string& text)
{
    DdeBytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

TEST(DdeServer, AnswersTheSystemItems)
{
    CQORDDEServer& server = Server();
    CDDEConv* system = server.AcceptConnection(L"System", ":1.5");
    // The topic is asked for in lower case; the match ignores case and the conversation reports
    // the server's own spelling, QOR.
    CDDEConv* program = server.AcceptConnection(L"qor", ":1.5");
    ASSERT_TRUE(system && program);
    EXPECT_EQ(program->GetTopic(), L"QOR");
    const std::string items = "TopicItemList\tFormats\tTopics\tSysItems";
    struct Case {
        CDDEConv* conv;
        const wchar_t* item;
        std::uint16_t format;
        bool ok;
        DdeBytes data;
    };
    // SysItems is answered under System but refused under QOR, while TopicItemList gives the same
    // list under both. The data of a refused row is not compared.
    const Case cases[] = {
        { system, L"Topics", CF_TEXT, true, Ansi("System\tQOR") },
        { system, L"Topics", CF_UNICODETEXT, true, Utf16(u"System\tQOR") },
        { system, L"SysItems", CF_TEXT, true, Ansi(items) },
        { system, L"TopicItemList", CF_TEXT, true, Ansi(items) },
        { program, L"TopicItemList", CF_TEXT, true, Ansi(items) },
        { program, L"SysItems", CF_TEXT, false, {} },
        { system, L"Formats", CF_TEXT, true, Ansi("TEXT\tUNICODETEXT") },
        { program, L"CommandList", CF_UNICODETEXT, true, Utf16(u"OPEN") },
        { program, L"CommandList", RegisterClipboardFormat(L"CSV"), true, {} },
    };
    for (const Case& c : cases) {
        // The buffer starts with two stray bytes, so the CSV row, which expects success with no
        // data, passes only if ServeRequest empties it.
        DdeBytes data { 1, 2 };
        EXPECT_EQ(server.ServeRequest(*c.conv, c.format, c.item, data), c.ok) << c.item;
        if (c.ok) {
            EXPECT_EQ(data, c.data) << c.item;
        }
    }
    // The text comes from the last row of the table, so a new last row changes what is expected
    // here.
    EXPECT_EQ(server.GetStatusText(), L"Request QOR|CommandList");
    server.ServeDisconnect(*system);
    server.ServeDisconnect(*program);
}

TEST(DdeServer, RefusesUnknownTopicsAndASecondServer)
{
    CQORDDEServer& server = Server();
    EXPECT_EQ(server.AcceptConnection(L"Nope", ":1.5"), nullptr);
    EXPECT_EQ(server.GetStatusText(), L"Connect to Nope refused");
    CQORDDEServer second;
    // A second Create must fail while the shared server is registered, and the failed attempt must
    // not displace it as the result of GetServer.
    EXPECT_FALSE(second.Create(L"Other", false));
    EXPECT_EQ(CDDEServer::GetServer(), &server);
}

TEST(DdeServer, AnswersAWildConnectWithEveryTopic)
{
    CQORDDEServer& server = Server();
    EXPECT_EQ(server.AnswerWildConnect(), (std::vector<std::wstring> { L"System", L"QOR" }));
    EXPECT_EQ(server.GetStatusText(), L"Wild connect to <null>");
}

TEST(DdeServer, AnExecuteThatNobodyTakesFails)
{
    CQORDDEServer& server = Server();
    CDDEConv* program = server.AcceptConnection(L"QOR", ":1.7");
    ASSERT_NE(program, nullptr);
    // No environment, so no master shell: the client must learn that nothing ran.
    EXPECT_FALSE(server.ServeExecute(*program, L"hello"));
    EXPECT_EQ(server.GetStatusText(), L"Exec failed");
    // The handle is read first, because the conversation pointer must not be used once its peer
    // has vanished; the lookup by handle then shows that the server dropped it.
    const std::uint32_t handle = program->GetHandle();
    server.OnPeerVanished(":1.7");
    EXPECT_EQ(server.FindConversation(handle), nullptr);
}

TEST(DdeServer, KeepsStatusTextsOfLongNamesShort)
{
    CQORDDEServer& server = Server();
    CDDEConv* program = server.AcceptConnection(L"QOR", ":1.8");
    ASSERT_NE(program, nullptr);
    DdeBytes data;
    EXPECT_FALSE(server.ServeRequest(*program, CF_TEXT, std::wstring(5000, L'x'), data));
    EXPECT_LT(server.GetStatusText().size(), 300u);
    // rfind with position 0 can match only at the start, so this is a prefix test: the shortened
    // text still begins with the topic and the item.
    EXPECT_EQ(server.GetStatusText().rfind(L"Request QOR|xxx", 0), 0u);
    server.ServeDisconnect(*program);
}

TEST(DdeServer, PokesAndAdviseLoops)
{
    CQORDDEServer& server = Server();
    CDDEConv* program = server.AcceptConnection(L"QOR", ":1.9");
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(server.ServePoke(*program, CF_TEXT, L"CommandList", Ansi("OPEN x"), false));
    DdeBytes data;
    EXPECT_TRUE(server.ServeRequest(*program, CF_TEXT, L"CommandList", data));
    EXPECT_EQ(data, Ansi("OPEN x"));
    EXPECT_FALSE(server.ServePoke(*program, CF_TEXT, L"nosuch", Ansi("x"), false));
    EXPECT_EQ(server.GetStatusText(), L"Poke QOR|nosuch failed");

    EXPECT_FALSE(server.ServeAdviseStart(*program, CF_TEXT, L"nosuch", true));
    EXPECT_EQ(server.GetStatusText(), L"Can't advise on QOR|nosuch");
    // CommandList can be advised on in CF_TEXT, as the next call shows, yet a request for this
    // registered format is refused.
    EXPECT_FALSE(
        server.ServeAdviseStart(*program, RegisterClipboardFormat(L"XlTable"), L"CommandList", true));
    EXPECT_TRUE(server.ServeAdviseStart(*program, CF_TEXT, L"CommandList", false));
    ASSERT_EQ(program->GetAdviseLinks().size(), 1u);
    EXPECT_FALSE(program->GetAdviseLinks()[0].withData);
    // The item is given in lower case and still finds the link. That removes it, so the same stop
    // repeated below returns false.
    EXPECT_TRUE(server.ServeAdviseStop(*program, CF_TEXT, L"commandlist"));
    EXPECT_FALSE(server.ServeAdviseStop(*program, CF_TEXT, L"CommandList"));
    // Puts back the value that AnswersTheSystemItems expects from the shared server; without it
    // that test would fail when run after this one.
    EXPECT_TRUE(server.ServePoke(*program, CF_TEXT, L"CommandList", Ansi("OPEN"), false));
    server.ServeDisconnect(*program);
}

TEST(DdeServer, AConversationHeldByItsUserOutlivesItsDisconnect)
{
    CQORDDEServer& server = Server();
    CDDEConv* conv = server.AcceptConnection(L"System", ":1.10");
    ASSERT_NE(conv, nullptr);
    const std::uint32_t handle = conv->GetHandle();
    // This reference keeps conv valid after Disconnect, when the server lets go of it. The count
    // of 1 checked below is the test's own, and after the Release conv must not be used.
    conv->AddRef();
    EXPECT_TRUE(conv->Disconnect());
    EXPECT_EQ(server.FindConversation(handle), nullptr);
    EXPECT_EQ(conv->GetRefCount(), 1);
    EXPECT_FALSE(conv->IsConnected());
    EXPECT_FALSE(conv->Disconnect()); // not connected any more
    conv->Release();

    // Made directly instead of through AcceptConnection, this conversation was never connected, so
    // both Disconnect and RequestFormat return false. Its count starts at 0: one AddRef and one
    // Release bring it back there.
    auto* client = new CDDEConv(&server);
    client->AddRef();
    EXPECT_FALSE(client->Disconnect());
    DdeBytes data;
    EXPECT_FALSE(client->RequestFormat(L"Topics", CF_TEXT, 100, data));
    EXPECT_EQ(client->Release(), 0);
}

TEST(DdeFormats, NamesFormatsByTable)
{
    EXPECT_EQ(GetClipboardFormatText(CF_TEXT), L"TEXT");
    EXPECT_EQ(GetClipboardFormatText(8), L"DIB");
    EXPECT_EQ(GetClipboardFormatText(CF_UNICODETEXT), L"UNICODETEXT");
    const std::uint16_t csv = RegisterClipboardFormat(L"CSV");
    EXPECT_GE(csv, kFirstRegisteredFormat);
    // Names are matched without regard to case, so the second spelling yields the same number, and
    // the text stays as first registered.
    EXPECT_EQ(RegisterClipboardFormat(L"csv"), csv);
    EXPECT_EQ(GetClipboardFormatText(csv), L"CSV");
    EXPECT_EQ(ClipboardFormatFromName(L"UNICODETEXT"), CF_UNICODETEXT);
    EXPECT_EQ(GetClipboardFormatText(0xBFFF), L"");
    // 0 means that registering failed; a name of 256 characters is too long.
    EXPECT_EQ(RegisterClipboardFormat(std::wstring(256, L'n')), 0);
}

} // namespace
} // namespace qor

namespace qor {
namespace {

// The plain names gain the prefix "org.qor.dde.", while the name that already has dots passes
// unchanged.
TEST(DdeServiceNames, MapToBusNames)
{
    EXPECT_EQ(DdeServiceBusName(L"QOR"), "org.qor.dde.QOR");
    EXPECT_EQ(DdeServiceBusName(L"Excel"), "org.qor.dde.Excel");
    EXPECT_EQ(DdeServiceBusName(L"com.example.Sheet"), "com.example.Sheet");
}

} // namespace
} // namespace qor
