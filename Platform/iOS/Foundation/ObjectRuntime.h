#pragma once

// The platform's object runtime as far as frameworks loaded at run time need
// it: framework bundles found by path, loaded on request, and the classes of
// loaded bundles and of the application itself found by name. Nothing is installed on this machine; a test
// installs a framework (the game-services stand-in, for one) before the code
// under test looks for it.
//
// Threading: every call may come from any thread; one mutex guards the table.

#include <memory>
#include <string>
#include <vector>

namespace ios
{
// A class of the object runtime. Callers cast it to the interface they expect.
class ObjectClass
{
public:
    virtual ~ObjectClass() = default;
    virtual const char* GetName() const = 0;
};

class FrameworkBundle
{
public:
    explicit FrameworkBundle(std::string path) : m_Path(std::move(path)) {}
    const std::string& GetPath() const { return m_Path; }
    // Makes the bundle's classes visible to ClassFromString; true when it is (or already was) loaded.
    bool Load();

private:
    std::string m_Path;
};

// The bundle installed at the path; null when there is none.
FrameworkBundle* BundleWithPath(const char* path);
// The class of that name in the application or a loaded bundle; null when
// none has it.
const ObjectClass* ClassFromString(const char* name);
// Adds a class of the application's own image, visible to ClassFromString
// from then on; a class of the same name is replaced.
void RegisterApplicationClass(std::shared_ptr<const ObjectClass> klass);

// Set-up of the machine: a bundle at the path with its classes, not yet loaded.
// Installing a path again replaces the bundle; its classes stay as long as
// the bundle is installed.
void InstallFrameworkBundle(const std::string& path, std::vector<std::shared_ptr<const ObjectClass>> classes);
void UninstallFrameworkBundle(const std::string& path);
} // namespace ios
