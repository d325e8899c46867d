/*
 * Registers CGProgram with the class registry as a child of TextAsset, after making sure TextAsset
 * is registered.
 */
#include "Runtime/Shaders/Shader/CGProgram.h"

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"

void CGProgram::RegisterClass()
{
    RegisterBaseClassIfNeeded(TextAsset::kClassID);
    RegisterObjectClass(kClassID, TextAsset::kClassID, "CGProgram", sizeof(CGProgram),
                        &ProduceObjectOfClass<CGProgram>, false);
}
