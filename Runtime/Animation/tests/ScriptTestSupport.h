#pragma once

#include <string>
#include <utility>

#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/Exception.h"

// Starts the managed runtime with the engine assembly and the test scripts
// once per process, as the player loads them.
void StartScriptingOnce();

// The class and message of the managed exception the call raises, empty when none.
template <class F> std::pair<std::string, std::string> RaisedBy(F&& call)
{
    try
    {
        call();
    }
    catch (const zembla::ManagedThrow& thrown)
    {
        zembla::Exception* exception = thrown.GetException();
        return {zembla::ClassFullName(exception->GetManagedClass()), exception->get_Message()->ToUtf8()};
    }
    return {};
}
