#pragma once

#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Objects/BaseClasses/NamedObject.h"
#include "Runtime/Player/Objects/ObjectLinkList.h"

// The base of every asset an animator controller state can play (class 207,
// abstract). Objects that derive data from a motion link their own list into
// its user list and hear "OnDidModifyMotion" and "OnDidDeleteMotion".
class Motion : public NamedObject
{
public:
    static constexpr int kClassID = 207;
    static const char* GetTypeString() { return "Motion"; }

    Motion(MemoryLabel label, CreationMode mode);
    ~Motion() override;
    int GetClassID() const override { return kClassID; }
    void CleanupBeforeDestroy() override;
    static void RegisterClass();

    virtual float GetLength() = 0;
    virtual float GetAverageAngularSpeed() = 0;
    virtual Vector3f GetAverageSpeed() = 0;
    virtual float GetApparentSpeed() = 0;
    virtual bool IsHumanMotion() = 0;
    virtual bool IsLooping() = 0;
    virtual bool IsLegacy() = 0;
    // Links the user's list and this motion's user list to each other.
    virtual void AddObjectUser(ObjectLinkList& userList);

    ObjectLinkList& GetUsers() { return m_Users; }

protected:
    ObjectLinkList m_Users;
};
