// The serialized form of Renderer: the rendering settings after the
// component part. m_UseLightProbes is stored as a bool (usage 1) and read back
// as usage 0 or 1; the PPtr-remapping pass normalises the usage the same way.
#include <type_traits>

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Shaders/Material/Material.h"

namespace
{
// Shared by the four lightmap fields below; the two tiling offsets add the vector flag.
constexpr uint32_t kLightmapFieldFlags = kNotAnimatableFlag | kHiddenFieldFlag;
} // namespace

// One body serves each transfer direction, so the order of the calls and the Align steps is the
// stored layout. Moving, adding or dropping one changes what existing data means. The quoted names
// are stored names and may differ from the member, as with m_DynamicLightmapIndex and
// "m_LightmapIndexDynamic".
template <class TransferFunction> void Renderer::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kHiddenFieldFlag);
    transfer.Align();
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows");
    transfer.Align();
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", kLightmapFieldFlags);
    transfer.Transfer(m_DynamicLightmapIndex, "m_LightmapIndexDynamic", kLightmapFieldFlags);
    transfer.Transfer(m_LightmapST, "m_LightmapTilingOffset", kLightmapFieldFlags | kVectorFieldFlag);
    transfer.Transfer(m_DynamicLightmapST, "m_LightmapTilingOffsetDynamic",
                      kLightmapFieldFlags | kVectorFieldFlag);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", kHiddenFieldFlag);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", kHiddenFieldFlag);
    bool useLightProbes = m_LightProbeUsage == 1;
    transfer.Transfer(useLightProbes, "m_UseLightProbes");
    // Only a reading transfer copies the bool back; a write must leave the live renderer's usage
    // as it was.
    if constexpr (TransferFunction::kIsReading)
        m_LightProbeUsage = useLightProbes ? 1 : 0;
    if constexpr (std::is_same_v<TransferFunction, PPtrRemap>)
        m_LightProbeUsage = m_LightProbeUsage == 1 ? 1 : 0;
    transfer.Align();
    transfer.Transfer(m_ReflectionProbeUsage, "m_ReflectionProbeUsage");
    transfer.Transfer(m_ProbeAnchor, "m_ProbeAnchor");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", kHiddenFieldFlag);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", kHiddenFieldFlag);
    transfer.Align();
}

// Transfer is a template defined in this source file, so its instantiations have to be made here
// for other files to link against them.
ORVEX_IMPLEMENT_OBJECT_TRANSFERS(Renderer)
