/*
 * Stores, serializes and registers the name shared by named engine objects. One Transfer template
 * serves the six transfer kinds, going through a temporary EngineString because the member is a
 * shared text.
 */
#include "Runtime/Objects/BaseClasses/NamedObject.h"

#include <cstring>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
constexpr uint32_t kNameMetaFlags = kHiddenFieldFlag;
}

NamedObject::NamedObject(MemoryLabel label, CreationMode mode) : EditorExtension(label, mode) {}

NamedObject::~NamedObject() = default;

template <class TransferFunction> void NamedObject::Transfer(TransferFunction& transfer)
{
    // A name holds no object references, so remapping has nothing to visit.
    if constexpr (std::is_same_v<TransferFunction, PPtrRemap>)
        return;
    else
    {
        EngineString name;
        if constexpr (!TransferFunction::kIsReading)
            name = m_Name.c_str();
        transfer.Transfer(name, "m_Name", kNameMetaFlags);
        // Text length varies, so alignment is restored before derived classes transfer their
        // fields.
        transfer.Align();
        if constexpr (TransferFunction::kIsReading)
        {
            bool found = true;
            // A converting read may not find the field; the current name is then kept instead of
            // being emptied.
            if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
                found = transfer.DidReadLastField();
            if (found)
                m_Name.assign_text(name.c_str(), kMemString);
        }
    }
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(NamedObject)

void NamedObject::SetName(const char* name)
{
    if (name == nullptr)
        name = "";
    if (std::strcmp(m_Name.c_str(), name) == 0)
        return;
    m_Name.assign_text(name, GetMemoryLabel());
}

void NamedObject::RegisterClass()
{
    // The base must be registered before a class that names it as parent.
    RegisterBaseClassIfNeeded(EditorExtension::kClassID);
    RegisterObjectClass(kClassID, EditorExtension::kClassID, "NamedObject", sizeof(NamedObject), nullptr,
                        true);
}
