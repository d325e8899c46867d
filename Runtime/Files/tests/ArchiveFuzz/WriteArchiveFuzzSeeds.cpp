// Writes the archive fuzzer's seed corpus with the test fixture writer: every
// container, block type and section placement, streamed blocks, a compressed
// blocks-info section, and legacy files whose directory spans several reads.
#include "Runtime/Files/Archive/ArchiveCodecs.h"
#include "Testing/ArchiveFixtureWriter.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// The seed shifts the number sequence so that blocks differ. As 13 and 97 share no factor, 97
// different numbers pass before the text repeats.
std::string Text(size_t size, int seed)
{
    std::string text;
    for (size_t i = 0; text.size() < size; ++i)
        text += "node " + std::to_string((i * 13 + seed) % 97) + " data/";
    text.resize(size);
    return text;
}
} // namespace

// Exits with 2 on wrong usage, 1 if a seed could not be written and 0 otherwise.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    // The corpus folder is made here (the suite's corpus step and `make fuzz` name a new one).
    std::filesystem::create_directories(argv[1]);
    const std::string folder = argv[1];
    std::vector<std::pair<std::string, std::string>> seeds;
    const std::string a = Text(900, 1), b = Text(700, 2), c = Text(1200, 3);
    // The blocks add up to 900 + 700 + 1200 = 2800 bytes. "level0" fits the first block exactly,
    // "sub/x.resS" crosses from the second into the third, and "sub/deeper/y" overlaps its tail.
    const std::vector<ArchiveFixtureNode> nodes = {{"level0", 0, 900, 4},
                                                   {"sub", 0, 0, 1},
                                                   {"sub/x.resS", 900, 1900, 0},
                                                   {"sub/deeper/y", 2000, 800, 0}};
    for (uint32_t type : {0u, 1u, 2u, 3u})
        for (bool streamed : {false, true})
        {
            // The middle block stays at type 0, so a read across the archive changes codec twice
            // whenever the type is not 0.
            std::vector<ArchiveFixtureBlock> blocks = {
                {type, streamed, a}, {0, false, b}, {type, streamed, c}};
            seeds.push_back({"fs_t" + std::to_string(type) + (streamed ? "_streamed" : ""),
                             WriteArchiveFixtureFS(blocks, nodes)});
        }
    ArchiveFixtureFSOptions atEnd;
    atEnd.blocksInfoAtEnd = true;
    atEnd.blocksInfoType = 2;
    seeds.push_back(
        {"fs_info_at_end_lz4", WriteArchiveFixtureFS({{1, false, a + b}, {2, false, c}}, nodes, atEnd)});
    ArchiveFixtureFSOptions lzmaInfo;
    lzmaInfo.blocksInfoType = 1;
    seeds.push_back(
        {"fs_info_lzma", WriteArchiveFixtureFS({{3, false, a}, {1, true, b + c}}, nodes, lzmaInfo)});
    ArchiveFixtureFSOptions noDirectory;
    noDirectory.withDirectory = false;
    seeds.push_back({"fs_no_directory", WriteArchiveFixtureFS({{2, false, a}}, {}, noDirectory)});
    // Labelled type 2, with the fourth field set so that the 700 bytes are stored unpacked.
    ArchiveFixtureBlock storedAsIs{2, false, b, true};
    seeds.push_back({"fs_stored_as_is", WriteArchiveFixtureFS({storedAsIs}, {{"one", 0, 700, 0}})});

    std::vector<std::pair<std::string, std::string>> files = {
        {"level0", a}, {"shared.assets", b}, {"x.resS", c}};
    // These 30 small files serve mainly to lengthen the directory at the front of the legacy data.
    for (int i = 0; i < 30; ++i)
        files.push_back({"folder/file" + std::to_string(i) + ".bin", Text(40 + i, i)});
    const std::string legacy = MakeLegacyArchiveFixtureData(files);
    // The same data goes into both legacy containers, giving six seeds that differ only in
    // container and version.
    for (uint32_t version : {1u, 3u, 4u})
    {
        seeds.push_back(
            {"web_v" + std::to_string(version), WriteLegacyArchiveFixture(true, version, legacy)});
        seeds.push_back(
            {"raw_v" + std::to_string(version), WriteLegacyArchiveFixture(false, version, legacy)});
    }
    seeds.push_back(
        {"old_archive", WriteOldArchiveFixture({{1, false, a}, {0, false, b}, {2, true, c}}, nodes)});
    // No blocks and no nodes, the smallest case for this container.
    seeds.push_back({"old_archive_empty", WriteOldArchiveFixture({}, {})});

    bool ok = true;
    for (const auto& seed : seeds)
        ok = WriteArchiveFixtureFile(folder + "/seed_" + seed.first, seed.second) && ok;
    return ok ? 0 : 1;
}
