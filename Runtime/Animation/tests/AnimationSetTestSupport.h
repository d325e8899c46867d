#pragma once

// Animation clips with built muscle clips and their bindings, for the set
// and playable tests: the muscle clip is carved from the clip's own blocks.

#include <vector>

#include "Runtime/Animation/Bindings/GenericBinding.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Animation/Kinetra/tests/KinetraClipBuilder.h"

namespace animation_testing
{
inline GenericBinding TransformChannel(uint32_t path, uint32_t kind, uint8_t customType = 0)
{
    GenericBinding binding;
    binding.path = path;
    binding.attribute = kind;
    binding.classID = 4;
    binding.customType = customType;
    return binding;
}

inline GenericBinding FloatProperty(uint16_t classID, uint32_t attribute, uint32_t path = 0,
                                    uint8_t customType = 0)
{
    GenericBinding binding;
    binding.path = path;
    binding.attribute = attribute;
    binding.classID = classID;
    binding.customType = customType;
    return binding;
}

inline AnimationClip* NewAnimationClip(const char* name = "clip")
{
    AnimationClip* clip = static_cast<AnimationClip*>(
        ProduceObject(AnimationClip::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    clip->SetName(name);
    return clip;
}

// A clip whose muscle clip the builder describes, with these bindings in curve order.
inline AnimationClip* BuildAnimationClip(const kinetra_testing::ClipBuilder& builder,
                                         const std::vector<GenericBinding>& bindings,
                                         const char* name = "clip")
{
    AnimationClip* clip = NewAnimationClip(name);
    kinetra::ClipMuscleConstant* muscle = builder.Build(clip->GetClipAllocator());
    clip->SetMuscleClip(muscle, sizeof(kinetra::ClipMuscleConstant));
    for (const GenericBinding& binding : bindings)
        clip->m_GenericBindings.push_back(binding);
    return clip;
}

// Clips destroyed with the test.
class ClipOwner
{
public:
    ~ClipOwner()
    {
        for (Object* object : m_Objects)
            DestroyAndFreeObject(object);
    }
    AnimationClip* Keep(AnimationClip* clip)
    {
        m_Objects.push_back(clip);
        return clip;
    }

private:
    std::vector<Object*> m_Objects;
};
} // namespace animation_testing
