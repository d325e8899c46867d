#pragma once

#include "Runtime/Mono/Scripts/TextAsset.h"

// A text asset under its own class ID, kept so that data files holding such
// objects load; nothing else reads it.
class CGProgram : public TextAsset
{
public:
    static constexpr int kClassID = 109;

    CGProgram(MemoryLabel label, CreationMode mode) : TextAsset(label, mode) {}

    int GetClassID() const override { return kClassID; }
    const EngineString& GetClassNameText() const override { return m_NoClassName; }

    static void RegisterClass();

private:
    EngineString m_NoClassName;
};
