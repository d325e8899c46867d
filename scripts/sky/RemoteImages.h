#pragma once

// Components that fetch something from the web by themselves: an image put
// on the object's own material, an image put in a material's texture slot
// and then blended in over two seconds, and a reply checked for being XML.

#include "Platform/Zembla/Iterator.h"
#include "managed/OrvexEngine/Component.h"

namespace OrvexEngine
{
class Material;
}

namespace app_scripts
{
// At start, the image at imageUrl becomes the main texture of the object's
// renderer material (its own instance). A failed download is not tested:
// whatever texture it yields is assigned.
class RemoteTexture : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(RemoteTexture, OrvexEngine::MonoBehaviour)
public:
    void Ctor();
    virtual zembla::Ref<zembla::IEnumerator> Start();

    zembla::Ref<zembla::String> imageUrl;
};

// A second after start, LoadAndBlend: without a network it logs
// kNoInternetLog and ends; otherwise the image goes into
// kImageTextureProperty of material and, half a second later,
// kProgressShaderProperty rises from 0 by half the frame time each frame
// until it reaches 1.
class RemoteBlendTexture : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(RemoteBlendTexture, OrvexEngine::MonoBehaviour)
public:
    void Ctor();
    virtual zembla::Ref<zembla::IEnumerator> Start();
    virtual zembla::Ref<zembla::IEnumerator> LoadAndBlend();

    zembla::Ref<OrvexEngine::Material> material;
    zembla::Ref<zembla::String> imageUrl;
    float blend;
};

// CheckXml(url): a failed request logs kXmlCheckErrorLog; a reply that is not
// well-formed XML logs the parse error's message and sets status to
// kXmlStatusTag; a document logs itself and clears status.
class XmlCheck : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(XmlCheck, OrvexEngine::MonoBehaviour)
public:
    virtual void Awake();
    virtual zembla::Ref<zembla::IEnumerator> CheckXml(zembla::Ref<zembla::String> url);

    static zembla::Ref<XmlCheck> instance;

    zembla::Ref<zembla::String> status;
};
} // namespace app_scripts
