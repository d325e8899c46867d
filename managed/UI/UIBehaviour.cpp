/*
 * Gives the base UI component its two state queries and registers its operations with the managed
 * runtime, under the names by which the engine's messages find them.
 */
#include "managed/UI/UIBehaviour.h"

namespace OrvexEngine
{
bool UIBehaviour::IsActive()
{
    return get_isActiveAndEnabled();
}

bool UIBehaviour::IsDestroyed()
{
    // The pointer itself is not null here: the engine's equality also counts an object as null
    // once it has been destroyed.
    return OrvexEngine::Object::op_Equality(this, nullptr);
}

void ZemblaDescribe(zembla::ClassBuilder<UIBehaviour>& c)
{
    using C = UIBehaviour;
    c.Name("OrvexEngine.EventSystems", "UIBehaviour")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrAbstract);
    // The message handlers are registered as family (protected) although they are public in C++.
    // IsActive and IsDestroyed are registered public, and IsDestroyed is the one that is not
    // virtual.
    constexpr uint32_t kVirtual = zembla::kMethodAttrFamily | zembla::kMethodAttrVirtual;
    c.Method<&C::Awake>("Awake", kVirtual);
    c.Method<&C::OnEnable>("OnEnable", kVirtual);
    c.Method<&C::Start>("Start", kVirtual);
    c.Method<&C::OnDisable>("OnDisable", kVirtual);
    c.Method<&C::OnDestroy>("OnDestroy", kVirtual);
    c.Method<&C::IsActive>("IsActive", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    c.Method<&C::OnRectTransformDimensionsChange>("OnRectTransformDimensionsChange", kVirtual);
    c.Method<&C::OnBeforeTransformParentChanged>("OnBeforeTransformParentChanged", kVirtual);
    c.Method<&C::OnTransformParentChanged>("OnTransformParentChanged", kVirtual);
    c.Method<&C::OnDidApplyAnimationProperties>("OnDidApplyAnimationProperties", kVirtual);
    c.Method<&C::OnCanvasGroupChanged>("OnCanvasGroupChanged", kVirtual);
    c.Method<&C::OnCanvasHierarchyChanged>("OnCanvasHierarchyChanged", kVirtual);
    c.Method<&C::IsDestroyed>("IsDestroyed", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(UIBehaviour);
} // namespace OrvexEngine
