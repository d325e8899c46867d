#pragma once

// The stack the immediate-mode GUI keeps its state on: the class library's
// non-generic stack, with nothing of its own (a new one is empty with room
// for 16 items).

#include "Platform/Zembla/corlib/Stack.h"

namespace OrvexEngine
{
class EngineStack : public zembla::Stack
{
    ZEMBLA_CLASS(EngineStack, zembla::Stack)
public:
    void Ctor() { zembla::Stack::Ctor(); }
};
} // namespace OrvexEngine
