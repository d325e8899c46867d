/*
 * Registers the EditorExtension class under Object, with a factory that can create instances; the
 * base is registered first.
 */
#include "Runtime/Objects/BaseClasses/EditorExtension.h"

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"

void EditorExtension::RegisterClass()
{
    RegisterBaseClassIfNeeded(Object::kClassID);
    RegisterObjectClass(kClassID, Object::kClassID, "EditorExtension", sizeof(EditorExtension),
                        &ProduceObjectOfClass<EditorExtension>, false);
}
