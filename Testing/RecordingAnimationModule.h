#pragma once

#include <vector>

#include "Runtime/Objects/Modules/ModuleInterfaces.h"

// An animation module that only records the custom bindings registered with
// it, in order (a null binding is a slot being cleared). Published with
// SetIAnimation for the length of a test.
class RecordingAnimationModule : public IAnimation
{
public:
    struct Registration
    {
        int classID;
        int bindingType;
        IAnimationBinding* binding;
    };

    bool GetSkeletonBoneIndices(Object&, const uint32_t*, int, int16_t*) override { return false; }
    void RegisterAnimationBinding(int classID, int bindingType, IAnimationBinding* binding) override
    {
        registered.push_back({classID, bindingType, binding});
    }
    const JobFenceListSlot* GetAnimatorJobWaitHandle(Object&) override { return nullptr; }

    std::vector<Registration> registered;
};
