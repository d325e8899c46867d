#pragma once

#include "Runtime/Foundation/Utilities/ThreadSharedObject.h"

class ShaderPropertySheet;

// A recorded piece of the render command stream that can be played again and
// again. Calling it refreshes its patched shader values from `properties`
// (the sheet it was recorded against, or one of the same layout) and plays it
// on the current device. Reference counted: lists are released with
// ThreadSharedObject::ReleaseWithoutLabel.
class GfxDisplayList : public ThreadSharedObject
{
public:
    virtual void Call(const ShaderPropertySheet* properties) = 0;

protected:
    ~GfxDisplayList() override = default;
};
