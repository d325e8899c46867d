#include "scripts/sky/SwipeTracker.h"

#include "Platform/Zembla/ClassBuilder.h"

namespace app_scripts
{
zembla::Ref<SwipeTracker> SwipeTracker::instance;

void SwipeTracker::Awake()
{
    instance = this;
}

void ZemblaDescribe(zembla::ClassBuilder<SwipeTracker>& c)
{
    c.Name("", "SwipeTracker").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("instance", &SwipeTracker::instance, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SwipeTracker, touchCount, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SwipeTracker, suspended, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SwipeTracker, dragging, zembla::kFieldAttrPublic);
    c.Method<&SwipeTracker::Awake>("Awake", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(SwipeTracker);
} // namespace app_scripts
