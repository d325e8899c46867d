// The serialized form of Sprite and its render data. Vertex arrays hold the
// positions only; files of vertex version 1 also stored the uv, which the
// converting read keeps until the UVs are rebuilt.
#include <type_traits>

#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Textures/Sprite/Sprite.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

namespace
{
} // namespace

template <> struct SerializeTraits<Rectf>
{
    // The order of the fields is the stored layout, so x, y, width and height must keep their
    // places.
    template <class TransferFunction> static void Transfer(Rectf& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.width, "width");
        transfer.Transfer(data.height, "height");
    }
};
ORVEX_SERIALIZE_TYPE_NAME(Rectf, "Rectf");

template <class TransferFunction> void SpriteVertex::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(pos, "pos", kVectorFieldFlag);
    // The uv has a place in the data of version 1 alone, so it is asked for just there; reading it
    // from newer data would look for a field that was not written.
    if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
    {
        if (transfer.IsVersionSmallerOrEqual(1))
            transfer.Transfer(uv, "uv");
    }
}

template <class TransferFunction> void SpriteRenderData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    transfer.Transfer(alphaTexture, "alphaTexture");
    // Remapping references needs the two textures and nothing else, so the mesh is neither
    // unshared nor walked.
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemap>)
    {
        // Must come before the arrays are touched: a read fills them in place, and the render
        // thread may still hold the old data.
        UnshareData();
        transfer.Transfer(sharedData->vertices, "vertices");
        transfer.Transfer(sharedData->indices, "indices");
        // Indices take two bytes, so an odd number of them, such as 3 (6 bytes), would leave the
        // rectangle unaligned.
        transfer.Align();
        transfer.Transfer(textureRect, "textureRect");
        transfer.Transfer(textureRectOffset, "textureRectOffset", kVectorFieldFlag);
        transfer.Transfer(settingsRaw, "settingsRaw");
        transfer.Transfer(uvTransform, "uvTransform", kVectorFieldFlag);
    }
}

template <class TransferFunction> void Sprite::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemap>)
    {
        transfer.Transfer(m_Rect, "m_Rect");
        transfer.Transfer(m_Offset, "m_Offset", kVectorFieldFlag);
        transfer.Transfer(m_Border, "m_Border", kVectorFieldFlag);
        transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
        transfer.Transfer(m_Extrude, "m_Extrude");
        transfer.Transfer(m_IsPolygon, "m_IsPolygon");
        transfer.Align();
    }
    // Stays outside the condition because the render data holds the texture references that a
    // remap has to reach.
    transfer.Transfer(m_RD, "m_RD");
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemap>)
        transfer.Align();
}

ORVEX_INSTANTIATE_TRANSFER(SpriteVertex);
ORVEX_INSTANTIATE_TRANSFER(SpriteRenderData);
ORVEX_IMPLEMENT_OBJECT_TRANSFERS(Sprite)
