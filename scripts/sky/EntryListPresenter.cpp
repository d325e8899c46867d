#include "scripts/sky/EntryListPresenter.h"

namespace app_scripts
{
zembla::Ref<EntryListPresenter> EntryListPresenter::instance;

void EntryListPresenter::Awake()
{
    instance = this;
}

void EntryListPresenter::ApplyAutoReminders()
{
}

void ZemblaDescribe(zembla::ClassBuilder<EntryRecord>& c)
{
    c.Name("", "EntryRecord").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, EntryRecord, nearStartAlerted, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, EntryRecord, startAlerted, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, EntryRecord, eventActive, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(EntryRecord);

void ZemblaDescribe(zembla::ClassBuilder<EntryListPresenter>& c)
{
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "EntryListPresenter").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("instance", &EntryListPresenter::instance, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, EntryListPresenter, entries, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, EntryListPresenter, markerProgress, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, EntryListPresenter, listBuilt, zembla::kFieldAttrPublic);
    c.Method<&EntryListPresenter::Awake>("Awake", kVirtual);
    c.Method<&EntryListPresenter::ApplyAutoReminders>("ApplyAutoReminders", kVirtual);
}
ZEMBLA_REGISTER(EntryListPresenter);
} // namespace app_scripts
