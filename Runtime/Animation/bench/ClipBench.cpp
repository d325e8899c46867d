// The clip's native stream read of 200 rotation curves of 300 keys against a
// memcpy of the same bytes (the read goes into a warm clip, as a reload does);
// writing 1,000 animated floats over 50 components through their bound curves
// against stores through raw pointers and against the same stores compared
// first, with one change notification per component; and binding curves on
// warm property tables against look-ups in a std::unordered_map of the same
// fields.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Animation/Bindings/AnimationBinding.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Kinetra/Values/ValueArray.h"
#include "Runtime/Foundation/Hashing/CRC32.h"
#include "Runtime/Objects/BaseClasses/Component.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/tests/SceneTestUtilities.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/CacheCursorWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Testing/BenchmarkMain.h"

namespace
{
// Bindings and curves are stored component by component, so 50 * 20 gives 1,000 entries, and entry
// i belongs to node i / 20, field i % 20. Entry 45 is field 5 of node 2. The benchmarks below rely
// on this layout.
constexpr int kFloatsPerComponent = 20;
constexpr int kAnimatedComponents = 50;

// The type tree, the binding hashes and the offset maps all take their names from this table, so
// entry i has to stay the name of values[i].
const char* const kFloatNames[kFloatsPerComponent] = {
    "m_F0",  "m_F1",  "m_F2",  "m_F3",  "m_F4",  "m_F5",  "m_F6",  "m_F7",  "m_F8",  "m_F9",
    "m_F10", "m_F11", "m_F12", "m_F13", "m_F14", "m_F15", "m_F16", "m_F17", "m_F18", "m_F19"};

// A component of 20 animatable floats.
class AnimatedFloats : public Component
{
public:
    // Registration, ProduceObject, the bindings and FindComponentDerivedFrom all use this one ID
    // to reach the class.
    static constexpr int kClassID = 324;
    AnimatedFloats(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    int GetClassID() const override { return kClassID; }
    // Gives each float its own name in the type tree instead of passing one array, so that a
    // single float can be addressed by the hash of its name.
    void TransferTypeTree(TypeTreeBuild& transfer) override
    {
        for (int i = 0; i < kFloatsPerComponent; ++i)
            transfer.Transfer(values[i], kFloatNames[i]);
    }
    // Handed over as a callback by SetUpClipBenchmarks; it has to be in place before the class
    // registry is initialized, since the scene then produces components by class ID.
    static void RegisterClass()
    {
        RegisterObjectClass(kClassID, Component::kClassID, "AnimatedFloats", sizeof(AnimatedFloats),
                            &ProduceObjectOfClass<AnimatedFloats>, false);
    }

    // One contiguous array, which lets the map baselines compute field f as kValuesOffset + f * 4.
    float values[kFloatsPerComponent] = {};
};

// The component is polymorphic, where offsetof is conditionally supported:
// the compilers support it (no virtual bases) but warn, here only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
const int32_t kValuesOffset = static_cast<int32_t>(offsetof(AnimatedFloats, values));
#pragma GCC diagnostic pop

// bindings and curves run in parallel: curves[i] is the result of binding bindings[i]. The curves
// hold raw pointers into the components of nodes, so those objects have to stay alive while any
// benchmark uses them.
struct BindingScene
{
    GameObject* root = nullptr;
    std::vector<GameObject*> nodes;
    std::vector<GenericBinding> bindings;
    std::vector<BoundCurve> curves;
};

// One scene for the whole program, filled by the setup and then shared, so the binding benchmarks
// all touch the same fields.
BindingScene& Scene()
{
    static BindingScene scene;
    return scene;
}

// 50 children of one root, each with a transform and 20 animated floats.
bool SetUpBindingScene()
{
    // Comes first because the BindCurve calls below fetch this cache.
    InitializeAnimationBindingCache();
    BindingScene& scene = Scene();
    scene.root = MakeGameObject("Root");
    for (int n = 0; n < kAnimatedComponents; ++n)
    {
        const std::string name = "Node" + std::to_string(n);
        GameObject& node = *MakeGameObject(name.c_str(), scene.root->GetTransformPtr());
        Component* floats = static_cast<Component*>(
            ProduceObject(AnimatedFloats::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        if (floats == nullptr)
            return false;
        floats->Reset();
        // The component has to be on the node before its curves are bound, as a binding names only
        // a class and a field and the node supplies the object.
        node.AttachComponent(*floats);
        scene.nodes.push_back(&node);
        // The path hash is taken from the node's name below the root, while BindCurve is given the
        // node's own transform.
        const uint32_t path = CRC32End(AppendPathHash(CRC32Begin(), name.c_str()));
        for (int f = 0; f < kFloatsPerComponent; ++f)
        {
            GenericBinding binding;
            binding.path = path;
            binding.classID = AnimatedFloats::kClassID;
            binding.attribute = ComputeAttributeHash(kFloatNames[f]);
            scene.bindings.push_back(binding);
            BoundCurve bound;
            // One curve that fails to bind fails the whole setup. Skipping it instead would shift
            // later curves and break the i / 20 mapping.
            if (!BindCurve(*GetAnimationBindingCache(), binding, node.GetTransform(), bound))
                return false;
            scene.curves.push_back(bound);
        }
    }
    return true;
}

// Two alternating value arrays, so that every write changes its field.
struct AlternatingValues
{
    // Element i of array k holds i * 0.5 + k, so element 3 is 1.5 in one array and 2.5 in the
    // other. The two differ by 1 at every index, and the values are small enough for a float to
    // hold exactly.
    AlternatingValues()
    {
        for (int k = 0; k < 2; ++k)
        {
            floats[k].assign(kAnimatedComponents * kFloatsPerComponent, 0.0f);
            for (size_t i = 0; i < floats[k].size(); ++i)
                floats[k][i] = static_cast<float>(i) * 0.5f + static_cast<float>(k);
            // The value array only points into the vector's storage, so the vectors must not be
            // resized after this.
            arrays[k].m_FloatCount = static_cast<uint32_t>(floats[k].size());
            arrays[k].m_FloatValues = floats[k].data();
        }
    }
    std::vector<float> floats[2];
    kinetra::ValueArray arrays[2];
};

// Measures the real write path: one call applies all 1,000 bound curves from the current value
// array.
void BindingApplyFloatValues(benchmark::State& state)
{
    const BindingScene& scene = Scene();
    AlternatingValues values;
    int which = 0;
    for (auto _ : state)
    {
        ApplyFloatValues(scene.curves.data(), scene.curves.size(), values.arrays[which]);
        // Flips between 0 and 1, so successive passes use different arrays.
        which ^= 1;
        benchmark::ClobberMemory();
    }
    // Items are single floats, 1,000 per pass, which makes the rate comparable with the two store
    // baselines below.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(scene.curves.size()));
}
BENCHMARK(BindingApplyFloatValues);

// The floor for ApplyFloatValues: the same fields written with no binding record, comparison or
// notification in the loop.
void RawPointerStoresBaseline(benchmark::State& state)
{
    const BindingScene& scene = Scene();
    // The addresses are copied into a flat array before timing, so the loop reads just pointers
    // and not whole BoundCurve records.
    std::vector<float*> targets;
    for (const BoundCurve& bound : scene.curves)
        targets.push_back(static_cast<float*>(bound.targetPtr));
    AlternatingValues values;
    int which = 0;
    for (auto _ : state)
    {
        const float* source = values.floats[which].data();
        float* const* target = targets.data();
        // Keeps the compiler from using what it knows about the pointer table to simplify the
        // loop.
        benchmark::DoNotOptimize(target);
        for (size_t i = 0; i < targets.size(); ++i)
            *target[i] = source[i];
        which ^= 1;
        // Makes the compiler treat the stores as observed; without it, stores overwritten by the
        // next pass could be dropped.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(targets.size()));
}
BENCHMARK(RawPointerStoresBaseline);

// The same stores, each compared with the field first, and one virtual
// AwakeAfterLoad (mode 16, after animation) per component that changed: the
// change test and notification every animated write owes its object.
void ComparedStoresWithNotifyBaseline(benchmark::State& state)
{
    const BindingScene& scene = Scene();
    std::vector<float*> targets;
    std::vector<Object*> owners;
    for (const BoundCurve& bound : scene.curves)
    {
        targets.push_back(static_cast<float*>(bound.targetPtr));
        // Kept per curve so that it shares the index of targets, although only the first entry of
        // each group of 20 is read.
        owners.push_back(bound.targetObject);
    }
    AlternatingValues values;
    int which = 0;
    for (auto _ : state)
    {
        const float* source = values.floats[which].data();
        float* const* target = targets.data();
        Object* const* owner = owners.data();
        benchmark::DoNotOptimize(target);
        benchmark::DoNotOptimize(owner);
        // Steps one component at a time: first = 40 covers entries 40 to 59, all on node 2. This
        // holds only while a component's curves are adjacent and number exactly 20.
        for (size_t first = 0; first < targets.size(); first += kFloatsPerComponent)
        {
            bool changed = false;
            for (size_t i = first; i < first + kFloatsPerComponent; ++i)
            {
                // The comparison has to come before the store, which would make both sides equal.
                // The result is gathered without a branch and the store happens either way.
                changed |= *target[i] != source[i];
                *target[i] = source[i];
            }
            // At most 50 notifications per pass, one per component, however many of its 20 floats
            // changed.
            if (changed)
                owner[first]->AwakeAfterLoad(16);
        }
        which ^= 1;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(targets.size()));
}
BENCHMARK(ComparedStoresWithNotifyBaseline);

// Binding every curve again on the warm tables, as an animator rebinding
// after a clip change does.
void BindingBindCurveWarm(benchmark::State& state)
{
    const BindingScene& scene = Scene();
    AnimationBindingCache& cache = *GetAnimationBindingCache();
    // Collected before timing, so the loop measures binding and not the walk from game object to
    // transform.
    std::vector<Transform*> transforms;
    for (GameObject* node : scene.nodes)
        transforms.push_back(node->GetTransformPtr());
    for (auto _ : state)
    {
        for (size_t i = 0; i < scene.bindings.size(); ++i)
        {
            // A fresh result for each curve, so nothing carries over from the previous one and the
            // scene's own curves stay untouched. The return value is not checked because the setup
            // already bound these same bindings successfully.
            BoundCurve bound;
            BindCurve(cache, scene.bindings[i], *transforms[i / kFloatsPerComponent], bound);
            benchmark::DoNotOptimize(bound.targetPtr);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(scene.bindings.size()));
}
BENCHMARK(BindingBindCurveWarm);

// The same fields found by hash in a std::unordered_map of offsets.
void UnorderedMapLookupBaseline(benchmark::State& state)
{
    const BindingScene& scene = Scene();
    // One map serves all 50 components, since a field has the same offset in each. Field 5 lies 5
    // * 4 = 20 bytes past kValuesOffset.
    std::unordered_map<uint32_t, int32_t> offsets;
    for (int f = 0; f < kFloatsPerComponent; ++f)
        offsets[ComputeAttributeHash(kFloatNames[f])] = kValuesOffset + f * 4;
    std::vector<uint8_t*> bases;
    // The offsets count from the start of AnimatedFloats, so this relies on its Component base
    // lying at that same address.
    for (GameObject* node : scene.nodes)
        bases.push_back(reinterpret_cast<uint8_t*>(node->FindComponentDerivedFrom(AnimatedFloats::kClassID)));
    for (auto _ : state)
    {
        for (size_t i = 0; i < scene.bindings.size(); ++i)
        {
            const auto found = offsets.find(scene.bindings[i].attribute);
            // The address is computed but never read through, so the cost is the hash look-up and
            // the addition alone.
            void* address = found != offsets.end() ? bases[i / kFloatsPerComponent] + found->second : nullptr;
            benchmark::DoNotOptimize(address);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(scene.bindings.size()));
}
BENCHMARK(UnorderedMapLookupBaseline);

// The map look-up as above, with the component of the binding's class found
// on the node's game object inside the loop, as a binding must find it.
void ComponentAndMapLookupBaseline(benchmark::State& state)
{
    const BindingScene& scene = Scene();
    std::unordered_map<uint32_t, int32_t> offsets;
    for (int f = 0; f < kFloatsPerComponent; ++f)
        offsets[ComputeAttributeHash(kFloatNames[f])] = kValuesOffset + f * 4;
    for (auto _ : state)
    {
        for (size_t i = 0; i < scene.bindings.size(); ++i)
        {
            GameObject& node = *scene.nodes[i / kFloatsPerComponent];
            // Searched again for each of the 1,000 bindings, though 20 in a row share a component,
            // since each BindCurve call also starts from just a transform and a binding.
            auto* base = reinterpret_cast<uint8_t*>(node.FindComponentDerivedFrom(scene.bindings[i].classID));
            const auto found = offsets.find(scene.bindings[i].attribute);
            // Both look-ups can miss; a missing component must not have an offset added to its
            // null base.
            void* address = base != nullptr && found != offsets.end() ? base + found->second : nullptr;
            benchmark::DoNotOptimize(address);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(scene.bindings.size()));
}
BENCHMARK(ComponentAndMapLookupBaseline);

// 200 curves of 300 keys give 60,000 quaternion keys, enough for the key data to dominate the
// stored clip.
constexpr int kCurveCount = 200;
constexpr int kKeyCount = 300;

// Filled once by SetUpClipBenchmarks. The stream read and the memcpy both take their input and
// their byte count from here, so their throughput refers to the same data.
std::vector<uint8_t>& StoredClip()
{
    static std::vector<uint8_t> bytes;
    return bytes;
}

// The order matters: class callbacks are installed first, then the registry is initialized, and
// only then can the scene and the clip be produced by class ID. Returning false reports that a
// step failed.
bool SetUpClipBenchmarks()
{
    // The class list reaches the clip through the director, which this program does not link.
    InstallPlayerClassCallbacks(Motion::kClassID, &Motion::RegisterClass, nullptr, nullptr, nullptr);
    InstallPlayerClassCallbacks(AnimationClip::kClassID, &AnimationClip::RegisterClass, nullptr, nullptr,
                                nullptr);
    InitNativeClassRegistrations();
    RegisterClassCallbacks(AnimatedFloats::kClassID, &AnimatedFloats::RegisterClass, nullptr, nullptr,
                           nullptr);
    InitializeClassRegistry();
    if (!SetUpBindingScene())
        return false;
    AnimationClip* clip = static_cast<AnimationClip*>(
        ProduceObject(AnimationClip::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    if (clip == nullptr)
        return false;
    clip->m_RotationCurves.resize(kCurveCount);
    for (int c = 0; c < kCurveCount; ++c)
    {
        clip->m_RotationCurves[c].path = "bone";
        for (int k = 0; k < kKeyCount; ++k)
        {
            KeyframeQuaternion key;
            // Keys are spaced at 30 per second, so times rise strictly from 0 to 299 / 30, about
            // 9.97 seconds.
            key.time = static_cast<float>(k) / 30.0f;
            key.value = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
            clip->m_RotationCurves[c].curve.GetKeys().push_back(key);
        }
    }
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    StreamWrite write(0);
    write.GetCachedWriter().InitWrite(memory);
    clip->TransferWrite(write);
    // Finishes the write before the length and the blocks are read below.
    write.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t>& bytes = StoredClip();
    bytes.resize(static_cast<size_t>(memory.GetFileLength()));
    // The writer keeps its data in separate blocks, so it is copied out byte by byte into one flat
    // array. With 256 bytes per block, byte 600 comes from block 2 at offset 88.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = memory.GetCacheBlocks()[i / 256][i % 256];
    // Only the bytes are needed from here on; ClipStreamRead produces its own clip.
    DestroyAndFreeObject(clip);
    return true;
}
ORVEX_BENCHMARK_SETUP(&SetUpClipBenchmarks, nullptr);

// Times TransferRead alone. The clip is produced once before the loop and reused, so object
// creation is not measured.
void ClipStreamRead(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = StoredClip();
    AnimationClip* clip = static_cast<AnimationClip*>(
        ProduceObject(AnimationClip::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    // Puts the flat bytes back into blocks, the form the reader takes. The reader is given the
    // writer's block table, so memory has to outlive blocks.
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    CacheCursorWriter cursor;
    cursor.InitWrite(memory);
    cursor.WriteLarge(bytes.data(), bytes.size());
    cursor.CompleteWriting();
    // The block size here has to agree with the 256 used when the setup flattened the blocks, or
    // reads would land at the wrong offsets.
    MemoryCacherReadBlocks blocks(memory.GetCacheBlocks(), static_cast<int32_t>(bytes.size()), 256);
    for (auto _ : state)
    {
        // Each pass gets a new reader positioned at 0, as the previous pass has consumed the
        // stream.
        StreamRead transfer(0, kMemBaseObject);
        transfer.GetCachedReader().InitRead(blocks, 0, bytes.size());
        clip->TransferRead(transfer);
        transfer.GetCachedReader().EndRead();
        benchmark::DoNotOptimize(clip->m_RotationCurves.data());
    }
    // Reported as bytes rather than items, so the result can be set directly against
    // MemcpyBaseline.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    DestroyAndFreeObject(clip);
}
BENCHMARK(ClipStreamRead);

void MemcpyBaseline(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = StoredClip();
    // Sized, and so zero-filled, before timing; the loop pays neither for the allocation nor for
    // the first touch of its memory.
    std::vector<uint8_t> target(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(target.data());
        // Together with DoNotOptimize this keeps the copy in the loop, since nothing else reads
        // target.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(MemcpyBaseline);
} // namespace
