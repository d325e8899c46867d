// Writes seed blobs for GpuProgramBlobFuzzer into the given folder.
#include <cstdio>
#include <filesystem>
#include <string>

#include "Testing/GpuProgramBlobWriter.h"

// Exit code 2 means wrong usage, 1 a seed that could not be written in full, 0 success.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: GpuProgramBlobFuzzSeeds <folder>\n");
        return 2;
    }
    // The corpus folder is made here (the suite's corpus step and `make fuzz` name a new one).
    std::filesystem::create_directories(argv[1]);
    std::vector<std::vector<uint8_t>> seeds;
    // The seeds go from a default description through a plain GLSL program to one that fills
    // keywords, bindings, groups and resources, so the fuzzer starts with inputs that already
    // reach the later parts of the reader.
    seeds.push_back(GpuProgramBlobWriter::Write(GpuProgramBlobDescription{}));
    seeds.push_back(WriteGlslEs3ProgramBlob("#version 300 es\nvoid main() { gl_Position = vec4(0.0); }\n"));
    GpuProgramBlobDescription full;
    full.keywords = {"DIRECTIONAL", "SHADOWS_SCREEN", "CUSTOM_KEYWORD"};
    full.code = "code";
    full.extraSourceMask = 0x80;
    full.bindings = {{0, 0}, {2, 1}, {3, -1}, {7, 27}};
    full.groups = {{"$Globals",
                    96,
                    {{"_Color", 0, 1, 4, false, 0},
                     {"_Cutoff", 0, 1, 1, false, 16},
                     {"glstate_matrix_mvp", 0, 4, 4, true, 32}}},
                   {"PerDraw", 64, {{"_Object2World", 0, 4, 4, true, 0}, {"_Time", 0, 1, 4, false, 64}}}};
    full.resources = {{"_MainTex", 0, 0, 0xFFFFFF02u},
                      {"_Cube", 0, 1, 0x304},
                      {"PerDraw", 1, 1, 0},
                      {"_Skip", 3, 0, 0},
                      {"_Data", 2, 3, 0}};
    seeds.push_back(GpuProgramBlobWriter::Write(full));
    // The same content under another program type: only this field differs from the seed before.
    full.programType = 23;
    seeds.push_back(GpuProgramBlobWriter::Write(full));
    int written = 0;
    for (size_t i = 0; i < seeds.size(); ++i)
    {
        std::string path = std::string(argv[1]) + "/seed" + std::to_string(i) + ".blob";
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            return 1;
        // A short write does not end the loop but leaves the count below seeds.size(), which turns
        // the exit code into 1. A file that can't be opened ends the run at once.
        written += std::fwrite(seeds[i].data(), 1, seeds[i].size(), file) == seeds[i].size() ? 1 : 0;
        std::fclose(file);
    }
    return written == static_cast<int>(seeds.size()) ? 0 : 1;
}
