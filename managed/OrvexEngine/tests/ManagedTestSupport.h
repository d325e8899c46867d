#pragma once

// Assertions on managed exceptions raised by the scripting API.

#include "Platform/Zembla/ManagedThrow.h"

#include <gtest/gtest.h>

#include <string>

namespace OrvexEngine::testing
{
// The class name and message of the managed exception the body raises;
// empty class name when it raises none.
template <class F> std::pair<std::string, std::string> RaisedException(F&& body)
{
    try
    {
        body();
    }
    catch (const zembla::ManagedThrow& thrown)
    {
        zembla::Exception* exception = thrown.GetException();
        zembla::Ref<zembla::String> message = exception->get_Message();
        return {zembla::ClassFullName(exception->GetManagedClass()),
                message.IsNull() ? "" : message->ToUtf8()};
    }
    return {};
}
} // namespace OrvexEngine::testing
