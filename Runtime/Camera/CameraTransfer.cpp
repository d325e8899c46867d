// The serialized form of Camera: the viewing settings after the behaviour
// part; the culling mask is a "BitField" (BitFieldTransfer.h).
#include <type_traits>

#include "Runtime/Camera/BitFieldTransfer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

namespace
{
// Gives the camera's rectangle a serialized form of its own while reading and writing the camera's
// field in place, so nothing has to be copied back. The pointer must be set before the transfer.
struct CameraViewportRect
{
    Rectf* rect;
};
} // namespace

// The wrapper is stored under the plain rectangle's type name, so its own name does not appear in
// the data.
ORVEX_SERIALIZE_TYPE_NAME(CameraViewportRect, "Rectf");

template <> struct SerializeTraits<CameraViewportRect>
{
    template <class TransferFunction>
    static void Transfer(CameraViewportRect& data, TransferFunction& transfer)
    {
        // Belongs to the rectangle's own record; Camera sets its version separately.
        transfer.SetVersion(2);
        transfer.Transfer(data.rect->x, "x");
        transfer.Transfer(data.rect->y, "y");
        transfer.Transfer(data.rect->width, "width");
        transfer.Transfer(data.rect->height, "height");
    }
};

// The strings are the stored names and do not follow the member names ("near clip plane" for
// m_NearClip), so renaming a member must leave its string alone.
template <class TransferFunction> void Camera::Transfer(TransferFunction& transfer)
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
    BitFieldTransfer mask{&m_CullingMask};
    transfer.Transfer(mask, "m_CullingMask");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
    transfer.Transfer(m_TargetEye, "m_TargetEye");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
    // The two flags above share this one alignment. Another Align between them would move
    // m_OcclusionCulling in the stored layout.
    transfer.Align();
    transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
    transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
    transfer.Transfer(m_StereoMirrorMode, "m_StereoMirrorMode");
}

// The template's body is visible only in this source file, so its instantiations have to be made
// here.
ORVEX_IMPLEMENT_OBJECT_TRANSFERS(Camera)
