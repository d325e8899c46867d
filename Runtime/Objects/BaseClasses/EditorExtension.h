#pragma once

#include "Runtime/Objects/BaseClasses/Object.h"

// Base of game objects, components and named assets; adds nothing to Object.
class EditorExtension : public Object
{
public:
    static constexpr int kClassID = 18;

    EditorExtension(MemoryLabel label, CreationMode mode) : Object(label, mode) {}
    ~EditorExtension() override = default;

    int GetClassID() const override { return kClassID; }

    static void RegisterClass();
};
