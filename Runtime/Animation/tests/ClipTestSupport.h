#pragma once

#include <string>
#include <vector>

#include "Runtime/Animation/Clips/Motion.h"

// An object that derives data from motions and avatars: it links its list into their
// user lists and records the messages it hears ("<message> <name>").
class RecordingMotionUser : public NamedObject
{
public:
    static constexpr int kClassID = 323;
    RecordingMotionUser(MemoryLabel label, CreationMode mode) : NamedObject(label, mode), links(this) {}
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    static void InitializeClass();

    ObjectLinkList links;
    // Set: hearing a message clears the sender's whole user list.
    Motion* clearOnMessage = nullptr;
};

std::vector<std::string>& MotionUserLog();
