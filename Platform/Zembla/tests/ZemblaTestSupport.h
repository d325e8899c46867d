#pragma once

// Test helpers: a data folder with a metadata file, and the runtime's error
// reports collected instead of printed.
//
// Test fixtures are allocated on the native heap, which the collector does not
// scan: tests keep managed references in locals, never in fixture members.

#include "Platform/Zembla/ManagedThrow.h"

#include <string>
#include <vector>

namespace zembla::testing
{
class TemporaryDataFolder
{
public:
    explicit TemporaryDataFolder(const std::vector<std::string>& imageFileNames);
    ~TemporaryDataFolder();
    const std::string& Path() const { return m_Path; }
    std::string MetadataPath() const { return m_Path + "/Metadata/global-metadata.dat"; }

private:
    std::string m_Path;
};

void RecordRuntimeError(const char* message);

// The full class name of the managed exception the body raises, or
// "nothing raised".
template <class F> std::string RaisedClassName(F&& body)
{
    try
    {
        body();
    }
    catch (const ManagedThrow& thrown)
    {
        return ClassFullName(thrown.GetException()->GetManagedClass());
    }
    return "nothing raised";
}
// The reports since the last call, one per line.
std::string TakeRuntimeErrors();
} // namespace zembla::testing
