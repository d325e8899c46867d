/*
 * Describes the networking records, the stream handle, the RPC attribute and the view component to
 * the runtime. Each ZemblaDescribe gives a type its managed name, image, flags and fields, and the
 * ZEMBLA_REGISTER after it registers that type. No methods are listed here.
 */
#include "managed/OrvexEngine/Network/NetworkTypes.h"

namespace OrvexEngine
{
void ZemblaDescribe(zembla::ClassBuilder<NetworkPlayer>& c)
{
    c.Name("OrvexEngine", "NetworkPlayer").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, NetworkPlayer, index, zembla::kFieldAttrPrivate);
}
ZEMBLA_REGISTER(NetworkPlayer);

void ZemblaDescribe(zembla::ClassBuilder<NetworkViewID>& c)
{
    c.Name("OrvexEngine", "NetworkViewID").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, NetworkViewID, a, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, NetworkViewID, b, zembla::kFieldAttrPrivate);
    // The first c is the builder parameter and the last is the field of the same name.
    ZEMBLA_FIELD(c, NetworkViewID, c, zembla::kFieldAttrPrivate);
}
ZEMBLA_REGISTER(NetworkViewID);

void ZemblaDescribe(zembla::ClassBuilder<NetworkMessageInfo>& c)
{
    c.Name("OrvexEngine", "NetworkMessageInfo").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    // The fields follow their layout order; the header asserts offsets 8 and 12 for the latter
    // two.
    ZEMBLA_FIELD(c, NetworkMessageInfo, m_TimeStamp, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, NetworkMessageInfo, m_Sender, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, NetworkMessageInfo, m_ViewID, zembla::kFieldAttrPrivate);
}
ZEMBLA_REGISTER(NetworkMessageInfo);

void ZemblaDescribe(zembla::ClassBuilder<BitStream>& c)
{
    c.Name("OrvexEngine", "BitStream").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, BitStream, m_Ptr, zembla::kFieldAttrPrivate);
}
ZEMBLA_REGISTER(BitStream);

void ZemblaDescribe(zembla::ClassBuilder<RPC>& c)
{
    // The attribute carries no fields, so its presence on a method is all it records.
    c.Name("OrvexEngine", "RPC")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
}
ZEMBLA_REGISTER(RPC);

void ZemblaDescribe(zembla::ClassBuilder<NetworkView>& c)
{
    c.Name("OrvexEngine", "NetworkView").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(NetworkView);
} // namespace OrvexEngine
