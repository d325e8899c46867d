// A script error inside a coroutine, in the player process: the engine logs
// the error, the coroutine step that met it ends, and the player runs on to
// its last frame and exits as usual.
#include "Classes/tests/PlayerShotSupport.h"

#include "Testing/LoopbackHttpServer.h"
#include "Testing/SkyServiceReplies.h"

namespace
{
using namespace player_shot;

size_t CountOf(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

TEST(PlayerScriptError, ANullReferenceInACoroutineIsLoggedOnceAndThePlayerRunsOn)
{
    namespace replies = sky_replies;
    LoopbackHttpServer server;
    ASSERT_TRUE(server.Start());
    server.Serve(replies::kAddressKeyPath, replies::Ok(replies::AddressKeyReply("K42")));
    // A network location reply that is JSON but a bare text, not the record
    // of place fields: the location coroutine reads a field of it, a null
    // node, and meets the null-reference error there.
    server.ServePrefix(replies::kNetworkLocatePath, replies::Ok("\"no place here\""));
    TemporaryFolder home;
    PrepareSkyHome(home.Path(), server.Url(""));
    std::string out;
    const int status = RunPlayer({"-bundlePath", fs::path(ORVEX_SAMPLE_DATA_DIR).parent_path().string(), "-frames",
                                  "90", "-screenSize", "32x32", "-screenshot", "last.png", "-virtualClock"},
                                 home.Path(), out);
    EXPECT_EQ(status, 0) << out;
    ASSERT_EQ(server.RequestCount(replies::kNetworkLocatePath), 1u) << out;
    EXPECT_EQ(CountOf(out, "NullReferenceException"), 1u) << out;
    // The error came before the end: the frames after it ran (the last
    // frame's screenshot, when there is a device to take it) and the
    // engine shut down as usual.
    const size_t error = out.find("NullReferenceException");
    ASSERT_NE(error, std::string::npos) << out;
    if (!GoldenKey(out).empty())
    {
        EXPECT_TRUE(fs::exists(home.Path() / "orvex3d" / "Documents" / "last.png")) << out;
    }
}
} // namespace
