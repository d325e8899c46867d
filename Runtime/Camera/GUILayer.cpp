#include "Runtime/Camera/GUILayer.h"

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
struct GUILayerClassRegistration
{
    GUILayerClassRegistration()
    {
        InstallPlayerClassCallbacks(GUILayer::kClassID, &GUILayer::RegisterClass, &GUILayer::InitializeClass,
                                    nullptr, &GUILayer::CleanupClass);
    }
} s_GUILayerClassRegistration;
} // namespace

void AddGUIElement(int32_t) {}
void RemoveGUIElement(int32_t) {}

GUILayer::GUILayer(MemoryLabel label, CreationMode mode) : Behaviour(label, mode) {}

GUILayer::~GUILayer() = default;

void GUILayer::RegisterClass()
{
    RegisterBaseClassIfNeeded(Behaviour::kClassID);
    RegisterObjectClass(kClassID, Behaviour::kClassID, "GUILayer", sizeof(GUILayer), &ProduceObjectOfClass<GUILayer>,
                        false);
}

void GUILayer::InitializeClass() {}

void GUILayer::CleanupClass() {}

template <class TransferFunction>
void GUILayer::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(GUILayer)

void GUILayer::Render() {}

GUIElement* GUILayer::HitTest(const Vector2f&) { return nullptr; }
