// The serialized form of Camera: the viewing settings after the behaviour
// part. The culling mask is a version-2 "BitField"; a version-1 mask with
// layer 5 set also gets the layers 16 to 31, which that version drew with it.
#include <type_traits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
constexpr uint32_t kShowInInspectorFlag = 0x800;

struct CameraViewportRect
{
    Rectf* rect;
};

struct CameraCullingMask
{
    uint32_t* bits;
};
}

ORVEX_SERIALIZE_TYPE_NAME(CameraViewportRect, "Rectf");
ORVEX_SERIALIZE_TYPE_NAME(CameraCullingMask, "BitField");

template <>
struct SerializeTraits<CameraViewportRect>
{
    template <class TransferFunction>
    static void Transfer(CameraViewportRect& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(data.rect->x, "x");
        transfer.Transfer(data.rect->y, "y");
        transfer.Transfer(data.rect->width, "width");
        transfer.Transfer(data.rect->height, "height");
    }
};

template <>
struct SerializeTraits<CameraCullingMask>
{
    template <class TransferFunction>
    static void Transfer(CameraCullingMask& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(*data.bits, "m_Bits", 0x400001);
        if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
        {
            if (transfer.IsVersionSmallerOrEqual(1) && (*data.bits & (1u << 5)) != 0)
                *data.bits |= 0xFFFF0000u;
        }
    }
};

template <class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags", kShowInInspectorFlag);
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor", kShowInInspectorFlag);
    CameraViewportRect viewport{&m_NormalizedViewPortRect};
    transfer.Transfer(viewport, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", kShowInInspectorFlag);
    transfer.Transfer(m_Orthographic, "orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    CameraCullingMask mask{&m_CullingMask};
    transfer.Transfer(mask, "m_CullingMask");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
    transfer.Transfer(m_TargetEye, "m_TargetEye");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
    transfer.Align();
    transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
    transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
    transfer.Transfer(m_StereoMirrorMode, "m_StereoMirrorMode");
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(Camera)
