// Writes seeds for AnimationBlobsFuzzer into the folder given: controllers,
// avatars and muscle clips built with the test builders and stored by the
// engine's writer, each behind its blob's selector byte. The "regression-"
// seeds are kept findings: a controller stored without its parameter table,
// and one whose bool parameter is stored as the byte 255.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/Animation/Kinetra/Avatar/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/Clip/ClipMuscle.h"
#include "Runtime/Animation/Kinetra/tests/KinetraAvatarBuilder.h"
#include "Runtime/Animation/Kinetra/tests/KinetraBuilders.h"
#include "Runtime/Animation/Kinetra/tests/KinetraClipBuilder.h"
#include "Runtime/Animation/Kinetra/tests/KinetraControllerBuilder.h"
#include "Testing/TestSupport.h"

namespace
{
// Gives the stream's state after both writes: a path that cannot be opened sets the fail bit, the
// writes then do nothing and the result is false. The selector goes out as a raw byte value, not
// as a digit, so a stored form of 40 bytes makes a file of 41.
bool Seed(const std::filesystem::path& path, char blob, const std::vector<uint8_t>& bytes)
{
    // Binary mode matters: where text mode translates line ends, each stored byte 0x0A would grow
    // to two and shift everything after it.
    std::ofstream out(path, std::ios::binary);
    out.put(blob);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 1;
    }
    const std::filesystem::path folder = argv[1];
    // Makes missing parent folders too and accepts a folder that already exists; this overload
    // throws when it fails.
    std::filesystem::create_directories(folder);
    OrvexTestRuntimeInitialize();
    // Each later line calls Seed on the left of the &&, so the remaining seeds are still written
    // after one has failed, and ok stays false from then on.
    bool ok = true;
    {
        kinetra::memory::ChainedAllocator blob;
        kinetra_testing::ControllerBuilder builder;
        builder.parameters = {{0x77, kinetra::kFloatType, 0.5f}, {0x78, kinetra::kBoolType, 0.0f}};
        builder.layers = {kinetra_testing::LayerSpec()};
        kinetra_testing::MachineSpec machine;
        kinetra_testing::StateSpec first;
        first.nameID = 10;
        first.trees = {{kinetra_testing::Leaf(0)}};
        kinetra_testing::StateSpec second;
        second.nameID = 11;
        second.trees = {{kinetra_testing::Leaf(1, 2)}};
        machine.states = {first, second};
        builder.machines = {machine};
        kinetra::ControllerConstant* controller = builder.Build(blob);
        // Taken before the controller is changed below: these bytes are both the plain seed and
        // the base for the one with the altered bool.
        const std::vector<uint8_t> stored = kinetra_testing::WriteBlob(*controller, &blob);
        ok = Seed(folder / "controller", 0, stored) && ok;
        // The same controller with its bool parameter's stored byte 255: the
        // byte that differs from the controller whose parameter is true.
        {
            kinetra::memory::ChainedAllocator trueBlob;
            // Reusing the builder with only this value changed keeps the two stored forms alike
            // except where the bool shows.
            builder.parameters[1].value = 1.0f;
            const std::vector<uint8_t> storedTrue =
                kinetra_testing::WriteBlob(*builder.Build(trueBlob), &trueBlob);
            builder.parameters[1].value = 0.0f;
            std::vector<uint8_t> notABool = stored;
            // Finds the bool's place by comparison instead of by a fixed offset: where one form
            // holds 0 and the other 1, the byte becomes 0xFF, and equal bytes stay as they are.
            for (size_t i = 0; i < notABool.size() && i < storedTrue.size(); ++i)
                if (notABool[i] != storedTrue[i])
                    notABool[i] = 0xFF;
            ok = Seed(folder / "regression-controller-bool-parameter-stored-as-255", 0, notABool) && ok;
        }
        // Changes the built controller in place, so it has to come after the seeds that need the
        // table.
        controller->m_Values.Set(nullptr);
        ok = Seed(folder / "regression-controller-without-parameter-table", 0,
                  kinetra_testing::WriteBlob(*controller, &blob)) &&
             ok;
    }
    {
        kinetra::memory::ChainedAllocator blob;
        ok = Seed(folder / "avatar-generic", 1,
                  kinetra_testing::WriteBlob(*kinetra_testing::BuildGenericAvatar(blob, 2), &blob)) &&
             ok;
        ok = Seed(folder / "avatar-humanoid", 1,
                  kinetra_testing::WriteBlob(*kinetra_testing::BuildHumanoidAvatar(blob), &blob)) &&
             ok;
    }
    {
        kinetra::memory::ChainedAllocator blob;
        kinetra_testing::ClipBuilder builder;
        // One clip gets streamed keys, dense values and constants together, so a single seed
        // covers the three. The streamed keys sit at 0 and 1, the same two values given to Times.
        builder
            .Streamed(2, {{0.0f, {kinetra_testing::StreamedKey{0, 0, 0, 0, 1}}},
                          {1.0f, {kinetra_testing::StreamedKey{1, 1, 0, 0, 2}}}})
            .Dense(2, 2, 30, 0, {1, 2, 3, 4})
            .Constants({0.5f, 0.25f})
            .Times(0, 1);
        ok = Seed(folder / "clip", 2, kinetra_testing::WriteBlob(*builder.Build(blob), &blob)) && ok;
    }
    return ok ? 0 : 1;
}
