// The GI inputs' hot paths against their baselines: the dilation and
// halving of a 1024 x 1024 albedo image with a chart map against the halving
// alone, and the environment hash of a skybox material of 20 properties
// against one hash call over as many bytes as its chain hashes, and against
// the same values hashed in the same chain of calls from plain arrays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Foundation/Hashing/SpookyHash.h"
#include "Runtime/Lighting/GI/GIChartMap.h"
#include "Runtime/Lighting/GI/GIEnvironmentInputs.h"
#include "Runtime/Lighting/GI/GIImageDilation.h"
#include "Runtime/Lighting/GI/GILightInputs.h"
#include "Runtime/Lighting/Light/RenderSettings.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"

namespace
{
constexpr int kSize = 1024;
std::vector<uint8_t> s_Image;
std::vector<int32_t> s_Charts;
std::vector<uint8_t> s_Destination;
RenderSettings* s_Settings = nullptr;
Material* s_Skybox = nullptr;
// The bytes the environment hash chain reads, for the one-call baseline.
size_t s_HashedBytes = 0;

bool SetUp()
{
    StartBenchmarkObjectModelWithMessages();
    // Charts of 32 x 32 texels; one texel in four of each row uncovered.
    s_Image.assign(size_t(kSize) * kSize * 4, 0);
    s_Charts.assign(size_t(kSize) * kSize, 0);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const size_t texel = size_t(y) * kSize + size_t(x);
            s_Charts[texel] = (y / 32) * 32 + x / 32;
            if (x % 4 != 3)
            {
                uint8_t* pixel = &s_Image[texel * 4];
                pixel[0] = uint8_t(x);
                pixel[1] = uint8_t(y);
                pixel[2] = uint8_t(x ^ y);
                pixel[3] = 255;
            }
        }
    s_Destination.assign(size_t(kSize / 2) * (kSize / 2) * 4, 0);

    s_Settings = static_cast<RenderSettings*>(
        ProduceObject(RenderSettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    s_Skybox =
        static_cast<Material*>(ProduceObject(Material::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    if (s_Settings == nullptr || s_Skybox == nullptr)
        return false;
    s_Settings->Reset();
    s_Settings->m_AmbientMode = kAmbientSkybox;
    s_Settings->m_SkyboxMaterial = PPtr<Material>(s_Skybox->GetInstanceID());
    OrvexPropertySheet& saved = s_Skybox->GetSavedProperties();
    for (int i = 0; i < 20; ++i)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "_SkyProperty%02d", i);
        FastPropertyName name;
        name.Init(text);
        s_HashedBytes += std::strlen(text);
        if (i % 4 == 0)
        {
            saved.m_TexEnvs[name] = OrvexTexEnv();
            s_HashedBytes += 16;
        }
        else if (i % 4 == 1)
        {
            saved.m_Colors[name] = ColorRGBAf(0.5f, 0.25f, float(i), 1.0f);
            s_HashedBytes += 16;
        }
        else
        {
            saved.m_Floats[name] = float(i);
            s_HashedBytes += 4;
        }
    }
    // The entries, the flags, the direction, its hash and the two values.
    s_HashedBytes += 20 * 16 + 4 + s_Skybox->GetShaderKeywordsString().size() + 12 + 16 + 4 + 4 + 4;
    return true;
}

void TearDown()
{
    DestroyObjectImmediate(s_Skybox, 0);
    DestroyObjectImmediate(s_Settings, 0);
}
ORVEX_BENCHMARK_SETUP(&SetUp, &TearDown);

void BM_DilateAndDownsample1024WithChartMap(benchmark::State& state)
{
    GIChartMap map{s_Charts.data(), kSize, kSize};
    for (auto _ : state)
    {
        DilateAndDownsampleGIImage(s_Image.data(), kSize, kSize, 1, 1, s_Destination.data(), &map, Hash128());
        benchmark::DoNotOptimize(s_Destination.data());
    }
}
BENCHMARK(BM_DilateAndDownsample1024WithChartMap)->Unit(benchmark::kMillisecond);

void BM_Downsample1024Only(benchmark::State& state)
{
    for (auto _ : state)
    {
        DilateAndDownsampleGIImage(s_Image.data(), kSize, kSize, 1, 0, s_Destination.data(), nullptr,
                                   Hash128());
        benchmark::DoNotOptimize(s_Destination.data());
    }
}
BENCHMARK(BM_Downsample1024Only)->Unit(benchmark::kMillisecond);

void BM_EnvironmentHashSkybox20Properties(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeGIEnvironmentHash(*s_Settings, false));
}
BENCHMARK(BM_EnvironmentHashSkybox20Properties);

void BM_HashSameBytesInOneCall(benchmark::State& state)
{
    std::vector<uint8_t> bytes(s_HashedBytes, 0x5a);
    for (auto _ : state)
    {
        uint64_t a = 0;
        uint64_t b = 0;
        SpookyHash::Hash128(bytes.data(), bytes.size(), &a, &b);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_HashSameBytesInOneCall);

// The values the environment hash chains, gathered once into plain arrays:
// per property its name's hash and its value bytes (a texture's scale and
// offset in two calls), then the material's flags and keywords.
struct ChainValues
{
    struct Entry
    {
        Hash128 name;
        uint8_t bytes[16];
        size_t first = 0;
        size_t second = 0;
    };
    std::vector<Entry> entries;
    uint32_t lightmapFlags = 0;
    std::string keywords;
    float intensity = 0.0f;
};

Hash128 HashOfName(const FastPropertyName& name)
{
    Hash128 hash;
    SpookyHash::Hash128(name.GetName(), std::strlen(name.GetName()), &hash.u64[0], &hash.u64[1]);
    return hash;
}

ChainValues GatherChainValues()
{
    ChainValues values;
    const OrvexPropertySheet& saved = s_Skybox->GetSavedProperties();
    for (const auto& [name, texture] : saved.m_TexEnvs)
    {
        ChainValues::Entry& entry = values.entries.emplace_back();
        entry.name = HashOfName(name);
        std::memcpy(entry.bytes, &texture.m_Scale, 8);
        std::memcpy(entry.bytes + 8, &texture.m_Offset, 8);
        entry.first = entry.second = 8;
    }
    for (const auto& [name, value] : saved.m_Floats)
    {
        ChainValues::Entry& entry = values.entries.emplace_back();
        entry.name = HashOfName(name);
        std::memcpy(entry.bytes, &value, 4);
        entry.first = 4;
    }
    for (const auto& [name, colour] : saved.m_Colors)
    {
        ChainValues::Entry& entry = values.entries.emplace_back();
        entry.name = HashOfName(name);
        const float channels[4] = {colour.r, colour.g, colour.b, colour.a};
        std::memcpy(entry.bytes, channels, 16);
        entry.first = 16;
    }
    values.lightmapFlags = s_Skybox->GetLightmapFlags();
    values.keywords = s_Skybox->GetShaderKeywordsString().c_str();
    values.intensity = s_Settings->m_AmbientIntensity;
    return values;
}

// The same values in the same chain of hash calls, read from the arrays:
// the quantised sun direction, one call per value seeded by its name's hash,
// the sorted entries, the flags, the keywords, then the direction's hash, the
// colour space, the intensity and the salt.
void BM_HashSameValuesInTheSameChain(benchmark::State& state)
{
    const ChainValues values = GatherChainValues();
    std::vector<Hash128> entries(values.entries.size());
    const int32_t linearSpace = 0;
    const uint32_t salt = 0x0C02C18A;
    auto hashInto = [](Hash128& hash, const void* bytes, size_t length)
    { SpookyHash::Hash128(bytes, length, &hash.u64[0], &hash.u64[1]); };
    for (auto _ : state)
    {
        const int32_t quantised[3] = {QuantizeGIHashFloat(0.0f), QuantizeGIHashFloat(0.0f),
                                      QuantizeGIHashFloat(-1.0f)};
        Hash128 direction;
        hashInto(direction, quantised, sizeof(quantised));
        for (size_t i = 0; i < values.entries.size(); ++i)
        {
            const ChainValues::Entry& entry = values.entries[i];
            entries[i] = entry.name;
            hashInto(entries[i], entry.bytes, entry.first);
            if (entry.second != 0)
                hashInto(entries[i], entry.bytes + entry.first, entry.second);
        }
        std::sort(entries.begin(), entries.end(),
                  [](const Hash128& a, const Hash128& b)
                  { return a.u64[0] != b.u64[0] ? a.u64[0] < b.u64[0] : a.u64[1] < b.u64[1]; });
        Hash128 hash;
        hashInto(hash, entries.data(), entries.size() * sizeof(Hash128));
        hashInto(hash, &values.lightmapFlags, sizeof(values.lightmapFlags));
        hashInto(hash, values.keywords.c_str(), values.keywords.size());
        hashInto(hash, &direction, sizeof(direction));
        hashInto(hash, &linearSpace, sizeof(linearSpace));
        hashInto(hash, &values.intensity, sizeof(values.intensity));
        hashInto(hash, &salt, sizeof(salt));
        benchmark::DoNotOptimize(hash);
    }
}
BENCHMARK(BM_HashSameValuesInTheSameChain);
} // namespace
