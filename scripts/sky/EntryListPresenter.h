#pragma once

// The entry list presenter, as far as the clock and the settings reach it:
// the listed events with their alert flags, the path marker's progress, the
// built flag of the list and the automatic reminders. The list itself (its
// download, rows and countdowns) comes with the presenter's own scripts.

#include "managed/OrvexEngine/Component.h"

namespace app_scripts
{
// One coming sky event of the entry list.
class EntryRecord : public zembla::Object
{
    ZEMBLA_CLASS(EntryRecord, zembla::Object)
public:
    // Each goes from 0 to 1 once per event; eventActive back to 0 after its end.
    int32_t nearStartAlerted;
    int32_t startAlerted;
    int32_t eventActive;
};

class EntryListPresenter : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(EntryListPresenter, OrvexEngine::MonoBehaviour)
public:
    virtual void Awake();
    // Applies the settings screen's automatic-reminder mode to the list's
    // rows; it comes with the rows, until then it changes nothing.
    virtual void ApplyAutoReminders();

    static zembla::Ref<EntryListPresenter> instance;

    zembla::Ref<zembla::Array<zembla::Ref<EntryRecord>>> entries;
    float markerProgress;
    bool listBuilt;
};
} // namespace app_scripts
