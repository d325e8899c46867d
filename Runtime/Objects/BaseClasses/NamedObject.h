#pragma once

#include "Runtime/Objects/BaseClasses/EditorExtension.h"
#include "Runtime/Objects/BaseClasses/SharedNameString.h"

// Base of every engine asset that carries a name. The name is a shared text:
// names equal to a built-in common string allocate nothing, and copies share
// one block. The "m_Name" field transfer comes with the serialization layer,
// which reads names under the String label.
class NamedObject : public EditorExtension
{
public:
    static constexpr int kClassID = 130;

    NamedObject(MemoryLabel label, CreationMode mode);
    ~NamedObject() override;

    const char* GetName() const override { return m_Name.c_str(); }
    // Unchanged text changes nothing; a new one is stored under the object's label.
    void SetName(const char* name) override;
    int GetClassID() const override { return kClassID; }

    const SharedNameString& GetSharedName() const { return m_Name; }

    static void RegisterClass();

protected:
    SharedNameString m_Name;
};
