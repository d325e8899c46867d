/*
 * Merges the curve bindings of several animation clips into one set of typed values, so that clips
 * which drive the same target share a value slot. Bindings are first folded into an ordered map,
 * where an entry ends up constant or animated. The entries are then numbered by type, animated
 * before constant, and that numbering drives the rest: per-clip index arrays, the set's value
 * constant, the parameter map and the layer masks. Merging has to be complete before any clip is
 * bound, since a later clip can still turn a constant entry into an animated one. Allocations go
 * through the caller's allocator, and a refused one tears down what was built and returns null.
 */
#include "Runtime/Animation/Bindings/MergedClipBindings.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <new>
#include <vector>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Kinetra/Clip/ClipEvaluation.h"
#include "Runtime/Animation/Kinetra/Names/KnownNames.h"

using namespace kinetra;

namespace
{
constexpr uint16_t kTransformClassID = 4;
constexpr uint16_t kAnimatorClassID = 95;
constexpr uint8_t kHumanCurveCustomType = 8;
constexpr uint8_t kEulerOrderCustomTypeBase = 10;
constexpr uint32_t kObjectTableStride = 4;

// An entry moves only forward through these states: once animated, no later clip makes it constant
// again.
enum class EntryState
{
    kUnseen,
    kConstant,
    kAnimated,
};

// One merged target, shared by the clips that bind it. The binding kept is that of the first clip
// to name it, so its attribute can differ from a later clip's when one uses Euler angles and the
// other a quaternion. An entry that gets no value keeps the type kNoValueType and index -1.
struct Entry
{
    GenericBinding binding;
    EntryState state = EntryState::kUnseen;
    uint32_t type = kNoValueType;
    int32_t index = -1;
    uint32_t valueCount = 0;
    // Four floats hold the widest binding, a quaternion rotation. Only the first valueCount are
    // meaningful, and only while the entry is constant.
    float values[4] = {0, 0, 0, 0};
};

// Decides which bindings count as the same key. Since an Euler binding sorts as rotation, Euler
// and quaternion curves of one path meet in a single entry.
struct Less
{
    bool operator()(const GenericBinding& a, const GenericBinding& b) const
    {
        return GenericBindingLess(a, b);
    }
};

using EntryMap = std::map<GenericBinding, Entry, Less>;

bool IsTransformChannel(const GenericBinding& binding)
{
    return binding.classID == kTransformClassID && binding.attribute >= kBindTransformPosition &&
           binding.attribute <= kBindTransformEuler;
}

// A transform binding whose curves all lie in the constant store holds one
// value for the whole clip; anything else animates its entry.
void MergeBinding(Entry& entry, const GenericBinding& binding, uint32_t curve, uint32_t sampledCurves,
                  const ConstantClip& constants)
{
    // Has to come before the constant test, because an animated binding also needs its binding
    // recorded and returns early.
    if (entry.state == EntryState::kUnseen)
        entry.binding = binding;
    const uint32_t count = CountBindingCurves(binding);
    // The order of the tests matters: the subtraction is unsigned and would wrap for a curve below
    // sampledCurves. With 10 sampled curves and 5 constants, a position at curve 12 needs 12 - 10
    // + 3 = 5 floats and fits; at curve 13 it would need 6 and counts as animated. Bindings of
    // other classes are animated even when their curve lies in the constant store.
    const bool constant = binding.classID == kTransformClassID && curve >= sampledCurves &&
                          curve - sampledCurves + count <= constants.dataSize;
    if (!constant)
    {
        entry.state = EntryState::kAnimated;
        return;
    }
    const float* values = constants.data.Get() + (curve - sampledCurves);
    // The first constant clip supplies the reference values. Later clips must match them bit for
    // bit, so 0.0 against -0.0 already makes the entry animated. Differing counts, such as 3 for
    // Euler against 4 for a quaternion, do the same before any values are compared.
    if (entry.state == EntryState::kUnseen)
    {
        entry.state = EntryState::kConstant;
        entry.valueCount = count;
        std::memcpy(entry.values, values, sizeof(float) * count);
    }
    else if (entry.state == EntryState::kConstant &&
             (entry.valueCount != count || std::memcmp(entry.values, values, sizeof(float) * count) != 0))
        entry.state = EntryState::kAnimated;
}

// Copies a list into allocator memory. An empty list gives null without being a failure, so the
// caller has to look at `failed` and not at the pointer. The flag is only ever set here, never
// cleared, which lets several copies run in a row with one check at the end.
template <class T> T* CopyList(const std::vector<T>& list, memory::Allocator& allocator, bool& failed)
{
    if (list.empty())
        return nullptr;
    T* array = memory::AllocateArray<T>(allocator, list.size(), alignof(T) < 4 ? 4 : alignof(T));
    if (array == nullptr)
    {
        failed = true;
        return nullptr;
    }
    std::uninitialized_copy(list.begin(), list.end(), array);
    return array;
}

// Slots are 16 bits wide, so a curve above 32767 is left unrecorded instead of being stored
// truncated. A null array or an index outside the type's count is ignored as well.
void SetSlot(int16_t* slots, uint32_t count, int32_t index, uint32_t curve)
{
    if (slots != nullptr && index >= 0 && static_cast<uint32_t>(index) < count &&
        curve <= static_cast<uint32_t>(std::numeric_limits<int16_t>::max()))
        slots[index] = static_cast<int16_t>(curve);
}

// The clip's index arrays and the number of its curves to evaluate.
bool BindClip(AnimationSetClip& entry, const ClipMuscleConstant& muscle, const AnimationClip& clip,
              const EntryMap& entries, const ValueCounts& counts, memory::Allocator& allocator)
{
    // One four-byte instance ID per object mapping: three mappings ask for a size of 12, and the
    // third ID is copied to offset 8.
    const uint32_t tableSize = static_cast<uint32_t>(clip.m_PPtrCurveMapping.size()) * kObjectTableStride;
    ClipValueIndexMap* map = CreateClipValueIndexMap(counts, tableSize, allocator);
    if (map == nullptr)
        return false;
    for (size_t i = 0; i < clip.m_PPtrCurveMapping.size(); ++i)
    {
        const int32_t id = clip.m_PPtrCurveMapping[i].GetInstanceID();
        std::memcpy(map->m_IntTable + i * kObjectTableStride, &id, sizeof(id));
    }
    // Walks the clip's curves in binding order, just as the merge loop does. The two must advance
    // by the same counts, or the slots would point at the wrong curves.
    uint32_t curve = 0;
    uint32_t evaluated = 0;
    for (const GenericBinding& binding : clip.m_GenericBindings)
    {
        const uint32_t count = CountBindingCurves(binding);
        // The lookup is dereferenced unchecked. It holds because only clips whose bindings were
        // merged into `entries` get here.
        const Entry& e = entries.find(binding)->second;
        switch (e.type)
        {
        case kPositionType:
            SetSlot(map->m_PositionIndex, map->m_PositionCount, e.index, curve);
            break;
        case kQuaternionType:
            // Tests the clip's own binding and not the merged entry's, as another clip may have
            // created the entry with the other rotation form. Both forms use the same quaternion
            // index but write to separate slot arrays.
            if (binding.attribute == kBindTransformEuler)
            {
                SetSlot(map->m_EulerIndex, map->m_QuaternionCount, e.index, curve);
                // The rotation order travels in the custom type, offset by the base: a custom type
                // of 12 stores order 2.
                if (e.index >= 0 && static_cast<uint32_t>(e.index) < map->m_QuaternionCount)
                    map->m_EulerOrder[e.index] =
                        static_cast<uint8_t>(binding.customType - kEulerOrderCustomTypeBase);
            }
            else
                SetSlot(map->m_QuaternionIndex, map->m_QuaternionCount, e.index, curve);
            break;
        case kScaleType:
            SetSlot(map->m_ScaleIndex, map->m_ScaleCount, e.index, curve);
            break;
        case kFloatType:
            SetSlot(map->m_FloatIndex, map->m_FloatCount, e.index, curve);
            break;
        case kIntType:
            SetSlot(map->m_IntIndex, map->m_IntCount, e.index, curve);
            break;
        // Entries without a value, such as human curves, write no slot, yet their curves still
        // count below.
        default:
            break;
        }
        curve += count;
        // The clip is evaluated up to the end of its last binding that is animated in the set,
        // even if this clip holds it constant. With an animated position at curves 0 to 2 and a
        // set-wide constant rotation at 3 to 6, the count is 3; an animated float at curve 7
        // raises it to 8 and takes the rotation in with it.
        if (e.state == EntryState::kAnimated)
            evaluated = curve;
    }
    // The muscle clip reads curves by index too, so the range is extended to its highest one.
    // Negative indices name no curve.
    for (int32_t index : muscle.m_IndexArray)
        if (index >= 0)
            evaluated = std::max(evaluated, static_cast<uint32_t>(index) + 1);
    entry.m_ValueMap = map;
    entry.m_CurveCount = static_cast<int32_t>(evaluated);
    return true;
}

// Turns on the one slot a value owns in the array of its type. The index is counted within the
// type, not over the whole value array; one beyond the mask's count is skipped.
void SetMaskSlot(ValueArrayMask& mask, const ValueConstant& value)
{
    auto set = [&](OffsetPtr<uint8_t>& slots, uint32_t count)
    {
        if (value.m_Index < count)
            slots.Get()[value.m_Index] = 1;
    };
    switch (value.m_Type)
    {
    case kFloatType:
        set(mask.m_FloatValues, mask.m_FloatCount);
        break;
    case kIntType:
        set(mask.m_IntValues, mask.m_IntCount);
        break;
    case kPositionType:
        set(mask.m_PositionValues, mask.m_PositionCount);
        break;
    case kQuaternionType:
        set(mask.m_QuaternionValues, mask.m_QuaternionCount);
        break;
    case kScaleType:
        set(mask.m_ScaleValues, mask.m_ScaleCount);
        break;
    default:
        break;
    }
}

// Floats always pass a layer; the rest when the layer's skeleton mask
// weighs their path (or any path, for values of the root path 0).
ValueArrayMask* CreateLayerMask(const ValueArrayConstant& constant, const LayerConstant* layer,
                                memory::Allocator& allocator)
{
    ValueArrayMask* mask = CreateValueArrayMask(constant, allocator);
    if (mask == nullptr)
        return nullptr;
    // A missing layer or an empty skeleton mask restricts nothing, so the whole mask is switched
    // on.
    const SkeletonMask* skeleton = layer != nullptr ? layer->m_SkeletonMask.Get() : nullptr;
    if (skeleton == nullptr || skeleton->m_Count == 0)
    {
        FillValueArrayMask(*mask, true);
        return mask;
    }
    ClearValueArrayMask(*mask);
    const SkeletonMaskElement* elements = skeleton->m_Data.Get();
    // Found once up front for the root path. If all weights are zero it stays false, and then no
    // root value passes either.
    bool anyWeighted = false;
    for (uint32_t i = 0; i < skeleton->m_Count; ++i)
        anyWeighted |= elements[i].m_Weight > 0;
    for (uint32_t v = 0; v < constant.m_Count; ++v)
    {
        const ValueConstant& value = constant.m_ValueArray[v];
        bool selected = value.m_Type == kFloatType || (value.m_ID == 0 && anyWeighted);
        for (uint32_t i = 0; i < skeleton->m_Count && !selected; ++i)
            selected = elements[i].m_Weight > 0 && elements[i].m_PathHash == value.m_ID;
        if (selected)
            SetMaskSlot(*mask, value);
    }
    return mask;
}

// Each entry's value type and index within its type, in order, and the
// lists of float, object reference and transform bindings; the constant
// transforms' values follow the animated ones.
void AssignValueSlots(const std::vector<Entry*>& order, std::vector<GenericBinding>& floats,
                      std::vector<GenericBinding>& objects, std::vector<TransformBinding>& transforms,
                      std::vector<float>& constantValues, size_t& animatedTransforms, ValueCounts& counts)
{
    // Relies on `order` listing animated entries before constant ones; the split between the two
    // is stored only as a count.
    for (Entry* entry : order)
    {
        const GenericBinding& b = entry->binding;
        if (b.classID == kTransformClassID)
        {
            // Skipping leaves type and index at their defaults, which is what makes BindClip pass
            // over the entry.
            if (!IsTransformChannel(b))
                continue; // no channel to write: no value
            if (b.attribute == kBindTransformPosition)
            {
                entry->type = kPositionType;
                entry->index = static_cast<int32_t>(counts.positionCount++);
            }
            else if (b.attribute == kBindTransformScale)
            {
                entry->type = kScaleType;
                entry->index = static_cast<int32_t>(counts.scaleCount++);
            }
            else
            {
                // Rotation and Euler share the quaternion numbering. The difference survives in
                // the kind stored with the transform binding, which is the attribute itself.
                entry->type = kQuaternionType;
                entry->index = static_cast<int32_t>(counts.quaternionCount++);
            }
            transforms.push_back(TransformBinding{b.path, static_cast<int32_t>(b.attribute)});
            // While animated entries last, the count follows the list's size; the first constant
            // one freezes it. Constant values are packed without offsets: a constant position
            // followed by a constant quaternion gives 3 + 4 = 7 floats, so a reader has to step
            // through them by each binding's kind.
            if (entry->state == EntryState::kAnimated)
                animatedTransforms = transforms.size();
            else
                constantValues.insert(constantValues.end(), entry->values, entry->values + entry->valueCount);
        }
        else if (b.isPPtrCurve)
        {
            entry->type = kIntType;
            entry->index = static_cast<int32_t>(counts.intCount++);
            objects.push_back(b);
        }
        else if (b.classID == kAnimatorClassID && b.customType == kHumanCurveCustomType)
            continue; // consumed by the muscle clip evaluation
        else
        {
            // Float entries are always animated, because only transform bindings can be merged as
            // constant. Their index equals their position in `floats`, which the parameter map
            // relies on.
            entry->type = kFloatType;
            entry->index = static_cast<int32_t>(counts.floatCount++);
            floats.push_back(b);
        }
    }
}

// The set's values: floats, object references, then transforms by kind.
void FillSetValues(ValueConstant* values, const std::vector<GenericBinding>& floats,
                   const std::vector<GenericBinding>& objects,
                   const std::vector<TransformBinding>& transforms)
{
    // `values` needs room for the three lists together. Floats and objects are identified by
    // attribute, transforms by path.
    uint32_t v = 0;
    for (size_t i = 0; i < floats.size(); ++i)
        values[v++] = ValueConstant{floats[i].attribute, 0, kFloatType, static_cast<uint32_t>(i)};
    for (size_t i = 0; i < objects.size(); ++i)
        values[v++] = ValueConstant{objects[i].attribute, 0, kIntType, static_cast<uint32_t>(i)};
    // Separate counters for position, rotation and scale. They run over the same list order as
    // AssignValueSlots and so arrive at the same indices: position, Euler, position becomes 0, 0,
    // 1.
    uint32_t typed[3] = {0, 0, 0};
    for (const TransformBinding& t : transforms)
    {
        const int slot = t.m_Kind == kBindTransformPosition ? 0 : t.m_Kind == kBindTransformScale ? 2 : 1;
        const uint32_t type = slot == 0 ? kPositionType : slot == 2 ? kScaleType : kQuaternionType;
        values[v++] = ValueConstant{t.m_Path, 0, type, typed[slot]++};
    }
}
} // namespace

// Number of consecutive curves a binding takes up in its clip. Merging and BindClip both step by
// it, and its largest result, 4, is also the capacity of an entry's values.
uint32_t CountBindingCurves(const GenericBinding& binding)
{
    if (binding.classID != kTransformClassID)
        return 1;
    switch (binding.attribute)
    {
    case kBindTransformPosition:
    case kBindTransformScale:
    case kBindTransformEuler:
        return 3;
    case kBindTransformRotation:
        return 4;
    default:
        return 1;
    }
}

MergedClipBindings* CreateMergedClipBindings(AnimationClip* const* clips, uint32_t clipCount,
                                             uint32_t layerCount, const ValueArrayConstant* controllerValues,
                                             memory::Allocator& allocator)
{
    // Without controller values there are neither parameters nor layer masks, whatever layerCount
    // says.
    const uint32_t parameterCount = controllerValues != nullptr ? controllerValues->m_Count : 0;
    const uint32_t maskCount = controllerValues != nullptr ? layerCount : 0;
    AnimationSetBindings* set = CreateAnimationSetBindings(clipCount, maskCount, parameterCount, allocator);
    if (set == nullptr)
        return nullptr;
    set->m_IntTableStride = kObjectTableStride;

    // 1-2. Record the clips and merge the bindings of those with a muscle clip.
    EntryMap entries;
    std::vector<const ClipMuscleConstant*> muscles(clipCount, nullptr);
    for (uint32_t c = 0; c < clipCount; ++c)
    {
        set->m_Clips[c].m_Clip = clips[c];
        const ClipMuscleConstant* muscle = clips[c] != nullptr ? clips[c]->GetMuscleClipConstant() : nullptr;
        // Such a clip stays recorded in the set, but adds no bindings and gets no index arrays, as
        // its place in `muscles` remains null.
        if (muscle == nullptr || muscle->m_Clip.IsNull())
            continue;
        muscles[c] = muscle;
        set->m_HasMotionCurves |= HasMotionCurves(*muscle);
        const Clip& data = *muscle->m_Clip;
        // Curves are numbered through the streamed store, then the dense one, then the constants.
        // With 4 streamed and 6 dense curves, curve 10 is the first constant.
        const uint32_t sampled = CountStreamedCurves(data) + data.m_DenseClip.m_CurveCount;
        uint32_t curve = 0;
        for (const GenericBinding& binding : clips[c]->m_GenericBindings)
        {
            // Indexing the map creates an unseen entry the first time a binding turns up.
            MergeBinding(entries[binding], binding, curve, sampled, data.m_ConstantClip);
            curve += CountBindingCurves(binding);
        }
    }

    // 3. Animated entries first, then the constant ones, each in merge order.
    std::vector<Entry*> order;
    // The pointers into the map stay valid because map nodes do not move and nothing is inserted
    // after this.
    order.reserve(entries.size());
    for (EntryState state : {EntryState::kAnimated, EntryState::kConstant})
        for (auto& [binding, entry] : entries)
            if (entry.state == state)
                order.push_back(&entry);

    // 4-5. Types, indices and the lists.
    std::vector<GenericBinding> floats, objects;
    std::vector<TransformBinding> transforms;
    std::vector<float> constantValues;
    size_t animatedTransforms = 0;
    ValueCounts counts;
    AssignValueSlots(order, floats, objects, transforms, constantValues, animatedTransforms, counts);

    // Once set, the steps below are skipped, and everything is released in one place.
    bool failed = false;
    // 6. Per clip: index arrays and the curves to evaluate.
    for (uint32_t c = 0; c < clipCount && !failed; ++c)
        if (muscles[c] != nullptr && clips[c] != nullptr)
            failed = !BindClip(set->m_Clips[c], *muscles[c], *clips[c], entries, counts, allocator);

    // 7. The set's value constant: floats, object references, transforms.
    const uint32_t valueCount = static_cast<uint32_t>(floats.size() + objects.size() + transforms.size());
    if (!failed)
    {
        // A null constant is accepted when there are no values at all; the later steps therefore
        // test the pointer as well as the flag.
        set->m_Constant = CreateValueArrayConstant(kFloatType, valueCount, allocator);
        failed = set->m_Constant == nullptr && valueCount != 0;
    }
    if (!failed && set->m_Constant != nullptr)
        FillSetValues(set->m_Constant->m_ValueArray.Get(), floats, objects, transforms);

    // 8. Controller parameters driven by float curves on the Animator.
    if (!failed && controllerValues != nullptr)
        for (size_t i = 0; i < floats.size(); ++i)
        {
            if (floats[i].classID != kAnimatorClassID)
                continue;
            // The float's attribute is looked up among the parameters' IDs. What gets stored is
            // the index in `floats`, which is also its float value index. If two floats name the
            // same parameter, the later one wins.
            const int32_t parameter = FindValueIndex(controllerValues, floats[i].attribute);
            if (parameter >= 0 && static_cast<uint32_t>(parameter) < set->m_ParameterCount)
                set->m_ParameterMap[parameter] = static_cast<int32_t>(i);
        }

    // 9. The gravity weight, a float value by its known name.
    if (!failed && set->m_Constant != nullptr)
    {
        // The lookup returns a position in the whole value array, while the stored index counts
        // floats only. The type is checked because an object or transform value could carry the
        // same ID.
        const int32_t position = FindValueIndex(set->m_Constant, GetKnownNameID(kKnownNameGravityWeight));
        if (position >= 0 && set->m_Constant->m_ValueArray[position].m_Type == kFloatType)
            set->m_GravityWeightIndex = static_cast<int32_t>(set->m_Constant->m_ValueArray[position].m_Index);
    }

    // 10. The record and its lists.
    MergedClipBindings* merged = nullptr;
    if (!failed)
    {
        void* storage = allocator.Allocate(sizeof(MergedClipBindings), alignof(MergedClipBindings));
        failed = storage == nullptr;
        if (!failed)
            merged = new (storage) MergedClipBindings();
    }
    if (failed)
    {
        // No record owns the set yet, so it is destroyed directly. From the next step on the
        // record owns it, and a failure goes through DestroyMergedClipBindings.
        DestroyAnimationSetBindings(set, allocator);
        return nullptr;
    }
    merged->m_SetBindings = set;
    merged->m_GenericBindings = CopyList(floats, allocator, failed);
    // Counts follow the pointer, so a list that could not be copied never reports elements.
    merged->m_GenericBindingCount = merged->m_GenericBindings != nullptr ? floats.size() : 0;
    merged->m_PPtrBindings = CopyList(objects, allocator, failed);
    merged->m_PPtrBindingCount = merged->m_PPtrBindings != nullptr ? objects.size() : 0;
    merged->m_TransformBindings = CopyList(transforms, allocator, failed);
    merged->m_TransformBindingCount = merged->m_TransformBindings != nullptr ? transforms.size() : 0;
    merged->m_AnimatedTransformCount = merged->m_TransformBindings != nullptr ? animatedTransforms : 0;
    merged->m_ConstantValues = CopyList(constantValues, allocator, failed);
    merged->m_ConstantValueCount = merged->m_ConstantValues != nullptr ? constantValues.size() : 0;
    if (failed)
    {
        DestroyMergedClipBindings(merged, allocator);
        return nullptr;
    }
    return merged;
}

// With no controller values passed, the layer count of 1 creates no mask.
MergedClipBindings* CreateMergedClipBindingsForClips(AnimationClip* const* clips, uint32_t clipCount,
                                                     memory::Allocator& allocator)
{
    return CreateMergedClipBindings(clips, clipCount, 1, nullptr, allocator);
}

MergedClipBindings* CreateMergedClipBindingsForController(const ControllerConstant* controller,
                                                          const dynamic_array<PPtr<AnimationClip>>& clips,
                                                          memory::Allocator& allocator)
{
    if (controller == nullptr)
        return nullptr;
    // A reference that resolves to null keeps its place, so clip indices in the set match those of
    // the controller's list.
    std::vector<AnimationClip*> resolved(clips.size(), nullptr);
    for (size_t i = 0; i < clips.size(); ++i)
        resolved[i] = clips[i];
    const ValueArrayConstant* values = controller->m_Values.Get();
    // An empty array in place of null: null would be read as having no controller and would leave
    // out the layer masks too.
    ValueArrayConstant noParameters;
    MergedClipBindings* merged = CreateMergedClipBindings(
        resolved.data(), static_cast<uint32_t>(resolved.size()), controller->m_LayerCount,
        values != nullptr ? values : &noParameters, allocator);
    if (merged == nullptr)
        return nullptr;
    AnimationSetBindings& set = *merged->m_SetBindings;
    // Lets a mask be made for every layer even if the clips produced no values.
    ValueArrayConstant empty;
    const ValueArrayConstant& constant = set.m_Constant != nullptr ? *set.m_Constant : empty;
    // Masks can only be built now, since they are laid out after the set's finished value
    // constant. If one is refused, the whole record is destroyed.
    for (uint32_t i = 0; i < set.m_LayerMaskCount; ++i)
    {
        const LayerConstant* layer = controller->m_LayerArray.Get()[i].Get();
        set.m_LayerMasks[i] = CreateLayerMask(constant, layer, allocator);
        if (set.m_LayerMasks[i] == nullptr)
        {
            DestroyMergedClipBindings(merged, allocator);
            return nullptr;
        }
    }
    return merged;
}

// Takes the allocator the record was created with. Empty lists are null and are handed over as
// they are, so Deallocate has to accept null. The record's own memory goes last, after its
// pointers have been read.
void DestroyMergedClipBindings(MergedClipBindings* bindings, memory::Allocator& allocator)
{
    if (bindings == nullptr)
        return;
    allocator.Deallocate(bindings->m_ConstantValues);
    allocator.Deallocate(bindings->m_TransformBindings);
    allocator.Deallocate(bindings->m_PPtrBindings);
    allocator.Deallocate(bindings->m_GenericBindings);
    DestroyAnimationSetBindings(bindings->m_SetBindings, allocator);
    bindings->~MergedClipBindings();
    allocator.Deallocate(bindings);
}
