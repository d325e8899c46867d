// BuildObjectLightBlock for 10,000 objects with 8 candidate lights each (the
// camera's main directional light scored first, then 7 of 24 point lights in
// descending score, pixel light count 4: a main light, four per-pixel lights
// with the last one faded into the vertex lights, and the rest per vertex),
// against copying each object's candidates into a block of the same shape
// (the ambient SH, the counts and 8 light pointers), and against the choice
// rules read directly one candidate after another into the same blocks.
// Every object has a renderer that uses no light probes. Items are objects.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Lighting/Light/ForwardLights.h"
#include "Testing/BenchmarkMain.h"
#include "Runtime/Lighting/Light/tests/ForwardLightsDirectBlock.h"

namespace
{
constexpr int kObjectCount = 10000;
constexpr int kCandidates = 8;
constexpr int kPointLights = 24;

// A renderer as the loop sees one: its layer and light-probe use are asked.
class BenchRenderer : public BaseRenderer
{
public:
    BenchRenderer() : BaseRenderer(kRendererMesh) {}
    void Render(int) override {}
    uint32_t GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(); }
    uint32_t GetStaticBatchKey() const override { return 0; }
    void UpdateTransformInfo() override {}
};

// The input shared by the three benchmarks. Candidates lie in one flat array, so those of object o
// start at o * kCandidates. Culled lights point into data and nodes point at renderer, so a Scene
// must stay where it was built.
struct Scene
{
    Scene()
    {
        // The fixed seed gives the same lights, nodes and candidates in each run with the same
        // standard library, which keeps timings and the block signature comparable.
        std::mt19937 random(107);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        // Sized once before the loop, since each culled light keeps the address of its element;
        // growing the vector later would leave those pointers dangling.
        data.resize(kPointLights + 1);
        lights.lights.resize_initialized(kPointLights + 1);
        for (int i = 0; i <= kPointLights; ++i)
        {
            SharedLightData& light = data[static_cast<size_t>(i)];
            // Index 0 is the directional light and indices 1 to 24 are the point lights; the
            // candidates below rely on this numbering.
            light.m_Type = i == 0 ? kLightDirectional : kLightPoint;
            light.m_WorldPosition = Vector3f(40.0f * unit(random), 4.0f * unit(random), 40.0f * unit(random));
            light.m_Range = 8.0f;
            light.m_VertexLight.attenuation = 25.0f / 64.0f;
            CulledLight& culled = lights.lights[static_cast<size_t>(i)];
            culled.lightData = &light;
            culled.type = light.m_Type;
            culled.onScreen = true;
        }
        lights.hasMainLight = true;
        lights.numLights = kPointLights + 1;
        // As light culling leaves the set.
        ClassifyCulledLights(lights);
        settings.pixelLightCount = 4;
        settings.ambientSH.AddAmbientLight(ColorRGBA(0.2f, 0.2f, 0.25f, 1.0f));

        nodes.resize(kObjectCount);
        std::vector<int> order(kPointLights);
        for (int o = 0; o < kObjectCount; ++o)
        {
            VisibleNode& node = nodes[static_cast<size_t>(o)];
            node.renderer = &renderer;
            const Vector3f centre(40.0f * unit(random), 0.0f, 40.0f * unit(random));
            node.transformInfo.worldAABB = AABB(centre, Vector3f(0.5f, 0.5f, 0.5f));
            node.transformInfo.localAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
            // Light 0 leads each list. Its score of 16 is above those that follow, which start
            // from 1 and only shrink.
            candidates.push_back(LightImportance{0, 16.0f});
            // Refilled with 1 to 24 for each object before the shuffle. Picking from a permutation
            // means that no point light occurs twice among an object's candidates.
            for (int i = 0; i < kPointLights; ++i)
                order[static_cast<size_t>(i)] = i + 1;
            std::shuffle(order.begin(), order.end(), random);
            float score = 1.0f;
            for (int k = 1; k < kCandidates; ++k)
            {
                // Each factor lies between 0.6 and 0.9, so scores fall strictly, as the candidate
                // order requires. The seventh point light ends up between about 0.028 (0.6^7) and
                // 0.478 (0.9^7).
                score *= 0.6f + 0.3f * unit(random);
                candidates.push_back(LightImportance{order[static_cast<size_t>(k)], score});
            }
        }
    }

    std::vector<SharedLightData> data;
    BenchRenderer renderer;
    CulledLightSet lights;
    ForwardLightSettings settings;
    std::vector<VisibleNode> nodes;
    std::vector<LightImportance> candidates;
};

// Built on the first call and then shared. Each benchmark calls this before its loop, so
// construction is never timed, and all three see identical input.
Scene& GetScene()
{
    static Scene scene;
    return scene;
}

void BM_BuildObjectLightBlock(benchmark::State& state)
{
    Scene& scene = GetScene();
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    for (auto _ : state)
    {
        // Empties the buffer so that each iteration writes its blocks from offset 0. After the
        // loop it therefore holds the blocks of the last iteration only, which the signature below
        // reads.
        buffer.resize_uninitialized(0);
        for (int o = 0; o < kObjectCount; ++o)
            benchmark::DoNotOptimize(
                BuildObjectLightBlock(buffer, scene.candidates.data() + o * kCandidates, kCandidates,
                                      scene.lights, scene.nodes[static_cast<size_t>(o)], scene.settings));
        benchmark::ClobberMemory();
    }
    // Equal for equal blocks: the main light, the lists, the fades and the SH.
    uint64_t signature = 0;
    // A running hash in unsigned arithmetic that wraps at 64 bits. It depends on the order of the
    // values, so the same lights in another order normally give another signature.
    const auto mix = [&signature](uint64_t value) { signature = signature * 1000003u + value; };
    // Blocks differ in length, so the walk has to compute each block's size from its own counts to
    // find the next one.
    for (size_t offset = 0; offset < buffer.size();)
    {
        const ObjectLightBlock& block = *reinterpret_cast<const ObjectLightBlock*>(buffer.data() + offset);
        const CulledLight* base = scene.lights.lights.data();
        // Lights are hashed by index, not by address, so the result doesn't change with where the
        // array lies. The added 1 keeps light 0 (hashed as 1) apart from no main light (0).
        mix(block.mainLight != nullptr ? static_cast<uint64_t>(block.mainLight - base) + 1 : 0);
        uint32_t bits;
        // Hashes the exact bit pattern, so even a difference in the last bit of a fade shows up,
        // which a rounded comparison would hide.
        std::memcpy(&bits, &block.lastPixelLightFade, sizeof(bits));
        mix(bits);
        std::memcpy(&bits, &block.lastVertexLightFade, sizeof(bits));
        mix(bits);
        for (float value : block.sh.sh)
        {
            std::memcpy(&bits, &value, sizeof(bits));
            mix(bits);
        }
        const int count = block.pixelLightCount + block.vertexLightCount;
        // Packs both counts into one value: 4 pixel lights out of 7 listed give 4 * 64 + 7 = 263.
        // The total stays below 64 here, so the two parts don't overlap.
        mix(static_cast<uint64_t>(block.pixelLightCount) * 64 + static_cast<uint64_t>(count));
        for (int i = 0; i < count; ++i)
            mix(static_cast<uint64_t>(block.GetLights()[i] - base));
        // Rounds the block's size up to a multiple of 8: 60 becomes 64, and 64 stays 64. This has
        // to match the spacing BuildObjectLightBlock uses, or the next header would be read from
        // the wrong place.
        offset += (sizeof(ObjectLightBlock) + sizeof(const CulledLight*) * static_cast<size_t>(count) + 7) &
                  ~size_t(7);
    }
    // The remainder is below 1000003, so the conversion to double is exact and the printed counter
    // can be compared between runs.
    state.counters["block signature"] = static_cast<double>(signature % 1000003u);
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}

// The baseline applies no choice rules: all eight candidates go in as pixel lights, there is no
// main light and both fades are 1. What remains is the cost of growing the buffer and filling
// blocks.
void BM_CopyCandidatesIntoBlocks(benchmark::State& state)
{
    Scene& scene = GetScene();
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    for (auto _ : state)
    {
        buffer.resize_uninitialized(0);
        for (int o = 0; o < kObjectCount; ++o)
        {
            // The position is kept as an offset because the resize may move the buffer. The block
            // reference is formed only after it and is used only until the next resize.
            const size_t offset = buffer.size();
            buffer.resize_uninitialized(
                offset + sizeof(ObjectLightBlock) + sizeof(const CulledLight*) * kCandidates, true);
            ObjectLightBlock& block = *reinterpret_cast<ObjectLightBlock*>(buffer.data() + offset);
            block.sh = scene.settings.ambientSH;
            block.mainLight = nullptr;
            block.pixelLightCount = kCandidates;
            block.vertexLightCount = 0;
            block.lastPixelLightFade = 1.0f;
            block.lastVertexLightFade = 1.0f;
            const CulledLight** list = const_cast<const CulledLight**>(block.GetLights());
            const LightImportance* c = scene.candidates.data() + o * kCandidates;
            for (int k = 0; k < kCandidates; ++k)
                list[k] = &scene.lights.lights[static_cast<size_t>(c[k].index)];
            benchmark::DoNotOptimize(offset);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}

// The choice rules read directly (the light-block tests' reference), each
// object's result written into a block of the same shape.
void BM_DirectRulesIntoBlocks(benchmark::State& state)
{
    Scene& scene = GetScene();
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    for (auto _ : state)
    {
        buffer.resize_uninitialized(0);
        for (int o = 0; o < kObjectCount; ++o)
        {
            const LightImportance* c = scene.candidates.data() + o * kCandidates;
            // The reference takes its candidates as a vector, so the time of this benchmark
            // includes building that vector for each object.
            const DirectBlock direct =
                BuildDirectBlock(std::vector<LightImportance>(c, c + kCandidates), scene.lights,
                                 scene.nodes[static_cast<size_t>(o)], scene.settings);
            // The main light has its own field in the block and is not part of this count.
            const size_t count = direct.pixel.size() + direct.vertex.size();
            const size_t offset = buffer.size();
            buffer.resize_uninitialized(
                offset + ((sizeof(ObjectLightBlock) + sizeof(const CulledLight*) * count + 7) & ~size_t(7)),
                true);
            ObjectLightBlock& block = *reinterpret_cast<ObjectLightBlock*>(buffer.data() + offset);
            block.sh = direct.sh;
            block.mainLight = direct.mainLight;
            block.pixelLightCount = static_cast<int>(direct.pixel.size());
            block.vertexLightCount = static_cast<int>(direct.vertex.size());
            block.lastPixelLightFade = direct.lastPixelFade;
            block.lastVertexLightFade = direct.lastVertexFade;
            const CulledLight** list = const_cast<const CulledLight**>(block.GetLights());
            std::copy(direct.pixel.begin(), direct.pixel.end(), list);
            // The vertex lights follow the pixel lights in a single list, so a reader needs
            // pixelLightCount to find where they begin.
            std::copy(direct.vertex.begin(), direct.vertex.end(), list + direct.pixel.size());
            benchmark::DoNotOptimize(offset);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
} // namespace

BENCHMARK(BM_BuildObjectLightBlock)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyCandidatesIntoBlocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectRulesIntoBlocks)->Unit(benchmark::kMicrosecond);
