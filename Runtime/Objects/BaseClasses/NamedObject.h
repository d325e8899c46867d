#pragma once

#include "Runtime/Objects/BaseClasses/EditorExtension.h"
#include "Runtime/Objects/BaseClasses/SharedNameString.h"

// Base of every engine asset that carries a name. The name is a shared text:
// names equal to a built-in common string allocate nothing, and copies share
// one block. Its serialized form is "m_Name"; reads store the name under the
// String label. Derived classes serialize their fields after it.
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
    ORVEX_DECLARE_OBJECT_TRANSFERS;

    const SharedNameString& GetSharedName() const { return m_Name; }

    static void RegisterClass();

protected:
    SharedNameString m_Name;
};
