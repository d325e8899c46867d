#pragma once

// The clipping pass that the canvas update registry runs between the layout
// and the graphic passes: every registered clipper (a rect mask) recomputes
// and pushes its clip rect, once per pass however often it registered.
//
// Main thread only.

#include "managed/OrvexEngine/UI/UIIndexedSet.h"
#include "managed/UI/Masking/MaskInterfaces.h"

namespace OrvexEngine
{
class ClipperRegistry final : public zembla::Object
{
    ZEMBLA_CLASS(ClipperRegistry, zembla::Object)
public:
    using ClipperSet = UIIndexedSet<zembla::Ref<IClipper>>;

    // Created on first use and kept for the process.
    static zembla::Ref<ClipperRegistry> get_instance();
    // A null clipper is ignored.
    static void Register(zembla::Ref<IClipper> clipper);
    static void Unregister(zembla::Ref<IClipper> clipper);
    // The clipping pass; a clipper registered during it is clipped in the
    // same pass.
    void RunClipping();

    zembla::Ref<ClipperSet> clippers;

    static zembla::Ref<ClipperRegistry> s_Instance;
};
} // namespace OrvexEngine
