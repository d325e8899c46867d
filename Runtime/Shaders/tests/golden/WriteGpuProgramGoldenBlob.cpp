// Writes the golden compiled-program blob that Testing/check_gpu_program_blob.py
// decodes independently, and checks that the engine's reader agrees with
// what the writer was asked to produce.
#include <cstdio>
#include <string>

#include "Runtime/Shaders/GpuProgramBlob/ReadGpuProgramBlob.h"
#include "Testing/GpuProgramBlobWriter.h"
#include "Testing/TestSupport.h"

namespace
{
// The numbers in main's checks are worked out by hand from this description, so the two must
// change together.
GpuProgramBlobDescription GoldenDescription()
{
    GpuProgramBlobDescription d;
    d.programType = 4;
    d.reserved[0] = 0x11111111u;
    d.reserved[1] = 0x22222222u;
    d.reserved[2] = 0x33333333u;
    d.keywords = {"DIRECTIONAL", "SHADOWS_SCREEN", "FOG_EXP2"};
    // 16 bytes for the first line and 15 for the second, line breaks included: the 31 that main
    // checks.
    d.code = "#version 300 es\nvoid main() {}\n";
    d.extraSourceMask = 0x80;
    // Each source sets its bit in the source mask: 0, 2 and 3 give 0x0D, and the extra 0x80 makes
    // 0x8D. Targets 0 and 1 give the target mask 3; target -1 adds no bit.
    d.bindings = {{0, 0}, {2, 1}, {3, -1}};
    d.groups = {{"$Globals",
                 96,
                 {{"_Color", 0, 1, 4, false, 0},
                  {"_Cutoff", 0, 1, 1, false, 16},
                  {"orvex_MatrixVP", 0, 4, 4, true, 32}}},
                {"PerDraw", 64, {{"_Object2World", 0, 4, 4, true, 0}}}};
    // 0xFFFFFF02 reads back as dimension 2 from the low byte and sampler index -1 from the set
    // bits above it.
    d.resources = {
        {"_MainTex", 0, 0, 0xFFFFFF02u}, {"PerDraw", 1, 1, 0}, {"_Skip", 7, 0, 0}, {"_Data", 2, 3, 0}};
    return d;
}

// Hands the condition back so that main can gather results with &= and report every failed check
// in one run.
bool Check(bool condition, const char* what)
{
    if (!condition)
        std::fprintf(stderr, "golden blob: %s\n", what);
    return condition;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: WriteGpuProgramGoldenBlob <output file>\n");
        return 2;
    }
    OrvexTestRuntimeInitialize();
    std::vector<uint8_t> bytes = GpuProgramBlobWriter::Write(GoldenDescription());
    auto program = ReadGpuProgramBlob(bytes.data(), bytes.data() + bytes.size());
    bool ok = Check(program != nullptr, "the reader refused it");
    // The checks need a program, but the file below is written even when the reader refused the
    // bytes or a check failed, so the blob can still be inspected. The exit code keeps the
    // failure.
    if (ok)
    {
        ok &= Check(program->programType == 4, "type");
        ok &= Check(program->code.size() == 31, "code size");
        ok &= Check(program->keywords.IsEnabled(1) && program->keywords.IsEnabled(7) &&
                        program->keywords.IsEnabled(22),
                    "keywords");
        ok &= Check(program->channels.targetMask == 3 && program->channels.sourceMask == 0x8D, "bindings");
        // The members of $Globals land in the program's own lists: _Color and _Cutoff as vectors,
        // the 4 x 4 as a matrix. Only PerDraw becomes a constant buffer, hence the single entry
        // below.
        ok &= Check(program->vectorParams.size() == 2 && program->matrixParams.size() == 1, "globals");
        ok &= Check(program->constantBuffers.size() == 1 &&
                        program->constantBuffers[0].matrixParams.size() == 1,
                    "constant buffer");
        ok &= Check(program->textureParams.size() == 1 && program->textureParams[0].samplerIndex == -1 &&
                        program->textureParams[0].dimension == 2,
                    "texture");
        ok &= Check(program->bufferParams.size() == 1 && program->constantBufferBindings.size() == 1,
                    "buffers");
    }
    FILE* file = std::fopen(argv[1], "wb");
    ok &= Check(file != nullptr, "cannot open the output");
    if (file != nullptr)
    {
        ok &= Check(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(), "short write");
        std::fclose(file);
    }
    OrvexTestRuntimeCleanup();
    return ok ? 0 : 1;
}
