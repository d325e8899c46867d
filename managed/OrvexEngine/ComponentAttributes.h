#pragma once

// Attributes that the engine and the authoring tools read from script
// components and their image callbacks: the component-menu path and the two
// image-callback markers the camera reads from "OnRenderImage". (The
// required components and running in edit mode are the object model's
// attributes, AttributeHelperEngine.h.)

#include "Platform/Zembla/corlib/CoreClasses.h"
#include "Platform/Zembla/corlib/String.h"

namespace OrvexEngine
{
// On a component class: its place in the component menu ("Image Effects/...").
class ComponentMenuAttribute : public zembla::Attribute
{
    ZEMBLA_CLASS(ComponentMenuAttribute, zembla::Attribute)
public:
    void Ctor(zembla::Ref<zembla::String> menuPath) { this->menuPath = menuPath; }

    zembla::Ref<zembla::String> menuPath;
};

// On an image callback: it runs on the opaque part of the frame.
class ImageEffectOpaque : public zembla::Attribute
{
    ZEMBLA_CLASS(ImageEffectOpaque, zembla::Attribute)
public:
    void Ctor() {}
};

// On an image callback: it turns a high-dynamic-range image into a
// low-dynamic-range one.
class ImageEffectTransformsToLDR : public zembla::Attribute
{
    ZEMBLA_CLASS(ImageEffectTransformsToLDR, zembla::Attribute)
public:
    void Ctor() {}
};
} // namespace OrvexEngine
