#include "Runtime/iOS/Notifications/RemoteNotificationRecord.h"

namespace
{
const ios::NumberValue* NumberOf(const ios::ValueRef& value)
{
    return value != nullptr && value->GetKind() == ios::ValueKind::kNumber
               ? static_cast<const ios::NumberValue*>(value.get())
               : nullptr;
}

void ParseAps(RemoteNotificationRecord& record, const ios::ValueRef& aps)
{
    if (aps == nullptr || aps->GetKind() != ios::ValueKind::kDictionary)
        return;
    const auto& entries = static_cast<const ios::NSMutableDictionary&>(*aps);
    if (ios::ValueRef alert = entries.Get("alert"))
    {
        if (alert->GetKind() == ios::ValueKind::kDictionary)
        {
            const auto& alertEntries = static_cast<const ios::NSMutableDictionary&>(*alert);
            if (const std::string* body = ios::StringOf(alertEntries.Get("body")))
                record.alertBody = *body;
            if (const ios::NumberValue* showView = NumberOf(alertEntries.Get("show-view")))
                record.hasAction = showView->BoolValue();
        }
        else if (const std::string* text = ios::StringOf(alert))
            record.alertBody = *text;
    }
    if (const ios::NumberValue* badge = NumberOf(entries.Get("badge")))
        record.badge = badge->IntValue();
    if (const std::string* sound = ios::StringOf(entries.Get("sound")))
        record.soundName = *sound;
}
} // namespace

void ParseRemoteNotification(RemoteNotificationRecord& record, const ios::NSMutableDictionary* payload)
{
    record = RemoteNotificationRecord();
    if (payload == nullptr)
        return;
    for (size_t i = 0; i < payload->GetCount(); ++i)
    {
        const ios::ValueRef& key = payload->KeyAt(i);
        const std::string* name = ios::StringOf(key);
        if (name != nullptr && *name == "aps")
        {
            ParseAps(record, payload->ValueAt(i));
            continue;
        }
        if (record.userInfo == nullptr)
            record.userInfo = std::make_shared<ios::NSMutableDictionary>();
        record.userInfo->Set(key, payload->ValueAt(i));
    }
}

RemoteNotificationRecord* CreateRemoteNotificationRecord(const ios::NSMutableDictionary* payload)
{
    auto* record = new RemoteNotificationRecord();
    ParseRemoteNotification(*record, payload);
    return record;
}

void DestroyRemoteNotificationRecord(RemoteNotificationRecord* record)
{
    delete record;
}
