#pragma once

// The clipping pass that the canvas update registry runs between the layout
// and the graphic passes: every registered clipper recomputes and applies
// its clip rect. The clippers themselves come with rect masks; until one
// registers, the pass has nothing to do.

#include "Platform/Zembla/Object.h"

namespace OrvexEngine
{
class ClipperRegistry final : public zembla::Object
{
    ZEMBLA_CLASS(ClipperRegistry, zembla::Object)
public:
    // Created on first use and kept for the process.
    static zembla::Ref<ClipperRegistry> get_instance();
    // The clipping pass.
    void Cull() {}

    static zembla::Ref<ClipperRegistry> s_Instance;
};
} // namespace OrvexEngine
