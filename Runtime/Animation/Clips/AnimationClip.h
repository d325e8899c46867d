#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Animation/Bindings/GenericBinding.h"
#include "Runtime/Animation/Clips/AnimationEvent.h"
#include "Runtime/Animation/Clips/ClipCurves.h"
#include "Runtime/Animation/Clips/Motion.h"
#include "Runtime/Animation/Kinetra/Clip/ClipMuscle.h"
#include "Runtime/Animation/Kinetra/Memory/Allocator.h"
#include "Runtime/Foundation/Geometry/AABB.h"

// A keyframed animation (class 74). It keeps the classic curve sets and,
// in its own chained blocks, the muscle clip the animators evaluate, with
// the bindings that say what each muscle-clip curve animates. Compressed
// clips store their rotation curves packed and rebuild them on load. Main
// thread only; once loaded, evaluations read it from job workers.
class AnimationClip : public Motion
{
public:
    static constexpr int kClassID = 74;
    static const char* GetTypeString() { return "AnimationClip"; }

    AnimationClip(MemoryLabel label, CreationMode mode);
    ~AnimationClip() override;
    int GetClassID() const override { return kClassID; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int awakeMode) override;
    void SetName(const char* name) override;
    static void RegisterClass();
    static void InitializeClass();

    float GetLength() override;
    float GetAverageAngularSpeed() override;
    Vector3f GetAverageSpeed() override;
    // |average speed| * (1 + (angular speed / 2)^2).
    float GetApparentSpeed() override;
    // True when a float curve on the Animator names a muscle, or the muscle
    // clip binds anything on the Animator.
    bool IsHumanMotion() override;
    bool IsLooping() override;
    bool IsLegacy() override { return m_Legacy; }
    virtual dynamic_array<PPtr<AnimationClip>> GetAnimationClips();

    // The muscle clip, or null when there is none or its recorded size is 0.
    const kinetra::ClipMuscleConstant* GetMuscleClipConstant() const
    {
        return m_MuscleClip != nullptr && m_MuscleClipSize != 0 ? m_MuscleClip : nullptr;
    }
    kinetra::ClipMuscleConstant* GetMuscleClip() { return m_MuscleClip; }
    uint32_t GetMuscleClipSize() const { return m_MuscleClipSize; }
    void SetMuscleClipSize(uint32_t size) { m_MuscleClipSize = size; }
    const kinetra::memory::ChainedAllocator& GetClipAllocator() const { return m_ClipAllocator; }
    // Muscle clips built in place rather than read: carved from the clip's
    // own blocks (GetClipAllocator), kept until the clip goes.
    kinetra::memory::ChainedAllocator& GetClipAllocator() { return m_ClipAllocator; }
    void SetMuscleClip(kinetra::ClipMuscleConstant* muscle, uint32_t size)
    {
        m_MuscleClip = muscle;
        m_MuscleClipSize = muscle != nullptr ? size : 0;
    }

    // Hands the events the play head swept from "from" to "to" to the event
    // dispatch, in sweep order; reverse for a backwards sweep. A sweep whose
    // end lies before its start (forwards) or after it (backwards) wrapped
    // round the clip.
    void FireAnimationEvents(Component& animator, const AnimatorStateInfo* stateInfo,
                             const AnimatorClipInfo* clipInfo, bool reverse, float from, float to);
    // The indices of those events, in firing order.
    void CollectSweptEvents(bool reverse, float from, float to, dynamic_array<int32_t>& out) const;

    // Packs every rotation curve; warns once when a curve starts before 0.
    void CompressRotationCurves(std::vector<CompressedAnimationCurve>& out) const;
    void DecompressRotationCurves(const std::vector<CompressedAnimationCurve>& compressed);

    float m_SampleRate = 60.0f;
    bool m_Compressed = false;
    bool m_UseHighQualityCurve = true;
    int32_t m_WrapMode = 0;
    std::vector<QuaternionCurve> m_RotationCurves;
    std::vector<Vector3Curve> m_EulerCurves;
    std::vector<Vector3Curve> m_PositionCurves;
    std::vector<Vector3Curve> m_ScaleCurves;
    std::vector<FloatCurve> m_FloatCurves;
    std::vector<PPtrCurve> m_PPtrCurves;
    std::vector<AnimationEvent> m_Events;
    bool m_Legacy = false;
    dynamic_array<GenericBinding> m_GenericBindings{kMemDynamicArray};
    dynamic_array<PPtr<Object>> m_PPtrCurveMapping{kMemDynamicArray};
    AABB m_Bounds;

private:
    template <class TransferFunction> void TransferRotationCurves(TransferFunction& transfer);
    template <class TransferFunction> void TransferMuscleClip(TransferFunction& transfer);
    template <class TransferFunction> void TransferBindingConstant(TransferFunction& transfer);
    void RenameMotionCurvesToRoot();
    // The bindings of data stored before clips kept them, from the muscle
    // clip's value array.
    void RebuildGenericBindings();

    kinetra::memory::ChainedAllocator m_ClipAllocator;
    kinetra::ClipMuscleConstant* m_MuscleClip = nullptr;
    uint32_t m_MuscleClipSize = 0;
};
