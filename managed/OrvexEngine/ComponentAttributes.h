#pragma once

// Attributes that the engine and the authoring tools read from script
// components and their image callbacks: the component-menu path and the two
// image-callback markers the camera reads from "OnRenderImage". (The
// required components and running in edit mode are the object model's
// attributes, AttributeHelperEngine.h.)

#include "Platform/Zembla/corlib/CoreClasses.h"
#include "Platform/Zembla/corlib/String.h"

#include <cstddef>
#include <cstdint>

namespace OrvexEngine
{
// On a component class: its place in the component menu ("Image Effects/...")
// and its order among the entries there (0 unless given).
class ComponentMenuAttribute : public zembla::Attribute
{
    ZEMBLA_CLASS(ComponentMenuAttribute, zembla::Attribute)
public:
    void Ctor(zembla::Ref<zembla::String> menuPath) { this->menuPath = menuPath; }
    void Ctor(zembla::Ref<zembla::String> menuPath, int32_t order)
    {
        this->menuPath = menuPath;
        componentOrder = order;
    }

    zembla::Ref<zembla::String> menuPath;
    int32_t componentOrder;
};

// A menu path as a template argument, for the ordered entry below.
template <size_t N> struct ComponentMenuText
{
    constexpr ComponentMenuText(const char (&text)[N])
    {
        for (size_t i = 0; i < N; ++i)
            chars[i] = text[i];
    }
    char chars[N];
};

// A new menu entry with the path and order.
zembla::Object* MakeComponentMenu(const char* menuPath, int32_t order);

// The generator of a menu entry with an order, for a class description:
//   c.Attribute<ComponentMenuAttribute>(&OrderedComponentMenu<"UI/Button", 30>);
template <ComponentMenuText Path, int32_t Order> zembla::Object* OrderedComponentMenu()
{
    return MakeComponentMenu(Path.chars, Order);
}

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
