#include "Runtime/Objects/BaseClasses/NamedObject.h"

#include <cstring>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"

NamedObject::NamedObject(MemoryLabel label, CreationMode mode) : EditorExtension(label, mode) {}

NamedObject::~NamedObject() = default;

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
    RegisterBaseClassIfNeeded(EditorExtension::kClassID);
    RegisterObjectClass(kClassID, EditorExtension::kClassID, "NamedObject", sizeof(NamedObject), nullptr, true);
}
