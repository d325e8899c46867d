/*
 * Checks the native embedding interface: start-up from the metadata manifest, opening assemblies
 * by name, and the table of internal calls. The start-up test damages a valid manifest in several
 * ways, runs zembla_init on each and looks for the reason in the collected error text. The domain
 * and the internal call table are shared by the whole process, so tests must leave the running
 * domain usable and allow for names that others registered.
 */
#include "Platform/Zembla/MetadataManifest.h"
#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/tests/ZemblaTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include <filesystem>
#include <fstream>

using namespace zembla;

namespace
{
// InternalCallA and InternalCallB are not called here; only their addresses are compared.
// Different return values keep the bodies distinct, so a linker that folds identical functions
// cannot give both one address.
int InternalCallA()
{
    return 1;
}
int InternalCallB()
{
    return 2;
}

std::vector<uint8_t> ValidManifestBytes()
{
    MetadataManifest manifest;
    manifest.imageFileNames = {"mscorlib.dll", "OrvexEngine.dll"};
    return EncodeMetadataManifest(manifest);
}

// The stream closes on return, so the bytes are on disk before the caller starts the runtime.
// Truncation matters because an older, longer manifest would otherwise leave its tail behind.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
} // namespace

// No test calls zembla_init first, so the domain must already be running when this one starts.
TEST(Runtime, StartedWithTheRootDomain)
{
    Domain* domain = zembla_get_domain();
    ASSERT_NE(domain, nullptr);
    EXPECT_EQ(zembla_domain_get_name(domain), std::string("ZEMBLA Root Domain"));
    EXPECT_EQ(zembla_domain_get_version(domain), std::string("v2.0.50727"));
    EXPECT_EQ(zembla_image_get_name(zembla_get_corlib()), std::string("mscorlib"));
}

TEST(Runtime, MissingOrCorruptMetadataFailsStartUp)
{
    zembla::testing::TemporaryDataFolder folder({"mscorlib.dll"});
    const std::vector<uint8_t> valid = ValidManifestBytes();
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes; // empty: no file
        const char* error;
    };
    std::vector<uint8_t> badMagic = valid;
    // Each damaged copy changes one thing, so that one particular check has to report it.
    badMagic[0] = 'X';
    std::vector<uint8_t> badHash = valid;
    // Flipping a single bit keeps the length and the first bytes intact, leaving the hash as the
    // check that fails.
    badHash[20] ^= 1;
    std::vector<uint8_t> truncated(valid.begin(), valid.end() - 6);
    std::vector<uint8_t> trailing = valid;
    trailing.push_back(0);
    MetadataManifest withoutCorlib;
    // This manifest is encoded properly; only its list of images is unacceptable.
    withoutCorlib.imageFileNames = {"OrvexEngine.dll"};
    const Case cases[] = {
        {"missing", {}, "is missing"},
        {"magic", badMagic, "wrong magic"},
        {"hash", badHash, "hash mismatch"},
        {"truncated", truncated, "corrupt"},
        {"trailing", trailing, "corrupt"},
        {"no core library", EncodeMetadataManifest(withoutCorlib), "does not list the core library"},
    };
    for (const Case& c : cases)
    {
        // Without the removal the "missing" case would find the folder's own manifest, and later
        // cases the one written before them.
        std::filesystem::remove(folder.MetadataPath());
        if (!c.bytes.empty())
            WriteBytes(folder.MetadataPath(), c.bytes);
        // Drops messages left from earlier work, so that the text searched below comes from this
        // start-up alone.
        zembla::testing::TakeRuntimeErrors();
        // Must come before zembla_init, which takes no path of its own.
        zembla_set_data_dir(folder.Path().c_str());
        EXPECT_EQ(zembla_init("ZEMBLA Root Domain", "v2.0.50727"), nullptr) << c.what;
        const std::string errors = zembla::testing::TakeRuntimeErrors();
        EXPECT_NE(errors.find(c.error), std::string::npos) << c.what << ": " << errors;
    }
    // The running domain is untouched, and a good file gives it back.
    WriteBytes(folder.MetadataPath(), valid);
    // A successful second start hands back the existing domain and does not build another.
    EXPECT_EQ(zembla_init("ZEMBLA Root Domain", "v2.0.50727"), zembla_get_domain());
    EXPECT_EQ(zembla::testing::TakeRuntimeErrors(), "");
}

TEST(Runtime, ManifestRoundTrips)
{
    MetadataManifest manifest;
    manifest.imageFileNames = {"mscorlib.dll", "AppScripts.dll"};
    zembla::testing::TemporaryDataFolder folder({});
    ASSERT_TRUE(WriteMetadataManifest(folder.MetadataPath(), manifest));
    MetadataManifest read;
    std::string error;
    ASSERT_TRUE(ReadMetadataManifest(folder.MetadataPath(), read, error)) << error;
    EXPECT_EQ(read.imageFileNames, manifest.imageFileNames);
}

TEST(Runtime, AssembliesOpenByFileNameWhenTheMetadataListsThem)
{
    Image* engine = zembla_assembly_open("/bundle/Data/Managed/OrvexEngine.dll");
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(zembla_image_get_name(engine), std::string("OrvexEngine"));
    // The directory part plays no role: the full path above and the bare file name give the same
    // Image pointer.
    EXPECT_EQ(zembla_assembly_open("OrvexEngine.dll"), engine);
    EXPECT_EQ(zembla_assembly_open("mscorlib.dll"), zembla_get_corlib());
    EXPECT_EQ(zembla_assembly_open("Unlisted.dll"), nullptr);
    EXPECT_EQ(zembla_assembly_open(nullptr), nullptr);
}

TEST(Runtime, InternalCallsResolveByExactNameThenWithoutParameters)
{
    zembla_add_internal_call("OrvexEngine.Time::get_time", reinterpret_cast<const void*>(&InternalCallA));
    // Registered without a parameter list, asked for with one: the lookup falls back to the name
    // before the parenthesis.
    EXPECT_EQ(zembla_resolve_internal_call("OrvexEngine.Time::get_time()"),
              reinterpret_cast<const void*>(&InternalCallA));
    EXPECT_EQ(zembla_resolve_internal_call("OrvexEngine.Time::get_time"),
              reinterpret_cast<const void*>(&InternalCallA));
    // Registering a name again replaces its function, here InternalCallA by InternalCallB.
    zembla_add_internal_call("OrvexEngine.Time::get_time", reinterpret_cast<const void*>(&InternalCallB));
    EXPECT_EQ(zembla_resolve_internal_call("OrvexEngine.Time::get_time()"),
              reinterpret_cast<const void*>(&InternalCallB));
    zembla_add_internal_call("OrvexEngine.Time::get_time(System.Int32)",
                             reinterpret_cast<const void*>(&InternalCallA));
    // The bare name now holds InternalCallB, so getting InternalCallA proves that the exact
    // signature is tried before the fallback.
    EXPECT_EQ(zembla_resolve_internal_call("OrvexEngine.Time::get_time(System.Int32)"),
              reinterpret_cast<const void*>(&InternalCallA));
    EXPECT_EQ(zembla_resolve_internal_call("OrvexEngine.Time::get_never()"), nullptr);
    EXPECT_EQ(zembla_resolve_internal_call(nullptr), nullptr);
}

TEST(Runtime, TheInternalCallListVisitsEachNameOnceInOrder)
{
    // B is registered before A, and A twice: the expected list is sorted by name and holds A once,
    // with its latest function.
    zembla_add_internal_call("OrvexEngine.ListedB::Call", reinterpret_cast<const void*>(&InternalCallA));
    zembla_add_internal_call("OrvexEngine.ListedA::Call", reinterpret_cast<const void*>(&InternalCallA));
    zembla_add_internal_call("OrvexEngine.ListedA::Call", reinterpret_cast<const void*>(&InternalCallB));
    std::vector<std::pair<std::string, const void*>> listed;
    zembla_foreach_internal_call(
        [](const char* name, const void* function, void* userData)
        {
            // The prefix is 18 characters long and filters out calls registered elsewhere in the
            // process. The lambda captures nothing, as a plain function pointer requires, so the
            // vector arrives through userData.
            if (std::strncmp(name, "OrvexEngine.Listed", 18) == 0)
                static_cast<std::vector<std::pair<std::string, const void*>>*>(userData)->emplace_back(
                    name, function);
        },
        &listed);
    const std::vector<std::pair<std::string, const void*>> expected = {
        {"OrvexEngine.ListedA::Call", reinterpret_cast<const void*>(&InternalCallB)},
        {"OrvexEngine.ListedB::Call", reinterpret_cast<const void*>(&InternalCallA)}};
    EXPECT_EQ(expected, listed);
    // A null callback must be accepted and do nothing.
    zembla_foreach_internal_call(nullptr, nullptr);
}
