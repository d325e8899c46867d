#include "scripts/sky/PathLineView.h"

namespace app_scripts
{
zembla::Ref<PathLineView> PathLineView::instance;

void PathLineView::Awake()
{
    instance = this;
}

void PathLineView::ShowPathMarker(bool, bool) {}

void ZemblaDescribe(zembla::ClassBuilder<PathLineView>& c)
{
    c.Name("", "PathLineView").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("instance", &PathLineView::instance, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, PathLineView, markerTransform, zembla::kFieldAttrPublic);
    c.Method<&PathLineView::Awake>("Awake", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    c.Method<&PathLineView::ShowPathMarker>("ShowPathMarker", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(PathLineView);
} // namespace app_scripts
