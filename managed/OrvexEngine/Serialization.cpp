/*
 * Registers the runtime descriptions of the attribute and of the callback interface, giving each
 * its managed name, image and flags.
 */
#include "managed/OrvexEngine/Serialization.h"

namespace OrvexEngine
{
void ZemblaDescribe(zembla::ClassBuilder<SerializeField>& c)
{
    c.Name("OrvexEngine", "SerializeField")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
}
ZEMBLA_REGISTER(SerializeField);

void ZemblaDescribe(zembla::ClassBuilder<ISerializationCallbackReceiver>& c)
{
    // An interface method has no body and opens a virtual slot of its own, hence abstract, virtual
    // and new-slot together; both callbacks share the set.
    constexpr uint32_t kFlags = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual |
                                zembla::kMethodAttrAbstract | zembla::kMethodAttrNewSlot;
    c.Name("OrvexEngine", "ISerializationCallbackReceiver")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic);
    c.Method<&ISerializationCallbackReceiver::OnBeforeSerialize>("OnBeforeSerialize", kFlags);
    c.Method<&ISerializationCallbackReceiver::OnAfterDeserialize>("OnAfterDeserialize", kFlags);
}
ZEMBLA_REGISTER(ISerializationCallbackReceiver);
} // namespace OrvexEngine
