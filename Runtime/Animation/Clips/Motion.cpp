/*
 * Keeps the list of objects that use a motion and registers the abstract class. Cleanup empties
 * the list before the base class cleans up, while the object is still whole.
 */
#include "Runtime/Animation/Clips/Motion.h"

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"

Motion::Motion(MemoryLabel label, CreationMode mode) : NamedObject(label, mode), m_Users(this) {}

Motion::~Motion() = default;

void Motion::CleanupBeforeDestroy()
{
    m_Users.Clear();
    NamedObject::CleanupBeforeDestroy();
}

void Motion::AddObjectUser(ObjectLinkList& userList)
{
    ObjectLinkList::AddLink(userList, m_Users);
}

void Motion::RegisterClass()
{
    RegisterBaseClassIfNeeded(NamedObject::kClassID);
    RegisterObjectClass(kClassID, NamedObject::kClassID, "Motion", sizeof(Motion), nullptr, true);
}
