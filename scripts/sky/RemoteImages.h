#pragma once

// Components that fetch something from the web by themselves: an image put
// on the object's own material, an image put in a material's texture slot
// and then blended in over two seconds, and a reply checked for being XML.

#include "Platform/Zembla/Iterator.h"
#include "managed/OrvexEngine/Component.h"

namespace OrvexEngine
{
class Camera;
class Material;
} // namespace OrvexEngine

namespace sprite_kit
{
class zorpTextMesh;
}

namespace app_scripts
{
// Addresses that are paths (beginning with "/") are asked of the service
// root; full addresses as they stand.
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

class FadeTweenEffect;

// Downloads imageAddress (a path under the application's service root) at
// start, showing the progress on two text meshes
// (kImageWaitingText below 1 % or while the share is not known yet, else
// kImageLoadingText and the percentage), puts the image in imageMaterial's
// kImageTextureProperty whatever the download reported, fades the overlay
// out and blends the image in through kProgressShaderProperty. Each press of mouse button 0 fades pressFade
// out; in the editor outside play mode the frame only places the three anchors at the camera's corners.
class RemoteImagePanel : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(RemoteImagePanel, OrvexEngine::MonoBehaviour)
public:
    void Ctor();
    virtual void Idle();
    virtual void IdleAgain();
    virtual void LogPanelObject();
    virtual zembla::Ref<zembla::IEnumerator> LoadImage();
    virtual void PlaceAnchors();
    virtual void Update();
    virtual void ResetBlend();
    // Runs LoadImage.
    virtual void Start();
    // The service root followed by the path, with a "/" put before a path
    // that lacks it: the panel asks nothing outside the root.
    static zembla::Ref<zembla::String> ImageAddressUnderRoot(const zembla::Ref<zembla::String>& path);

    zembla::Ref<OrvexEngine::Camera> layoutCamera;
    zembla::Ref<OrvexEngine::Transform> topLeftAnchor;
    zembla::Ref<OrvexEngine::Transform> bottomRightAnchor;
    zembla::Ref<FadeTweenEffect> pressFade;
    zembla::Ref<FadeTweenEffect> overlay;
    zembla::Ref<sprite_kit::zorpTextMesh> percentText;
    zembla::Ref<sprite_kit::zorpTextMesh> statusText;
    zembla::Ref<OrvexEngine::Material> imageMaterial;
    bool logTimeOnce;
    zembla::Ref<zembla::String> imageAddress;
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
