/*
 * Keeps two tables behind one mutex: framework bundles by path and the application's own classes
 * by name. A bundle goes through install, find by path and load, and only then are its classes
 * found by name. Uninstalling marks the entry instead of erasing it, so bundle pointers handed out
 * earlier stay valid.
 */
#include "Platform/iOS/Foundation/ObjectRuntime.h"

#include <cstring>
#include <map>
#include <mutex>

namespace ios
{
namespace
{
struct InstalledBundle
{
    std::unique_ptr<FrameworkBundle> bundle;
    std::vector<std::shared_ptr<const ObjectClass>> classes;
    bool installed = true;
    bool loaded = false;
};

std::mutex s_Mutex;
std::map<std::string, InstalledBundle>& Bundles()
{
    static std::map<std::string, InstalledBundle> s_Bundles;
    return s_Bundles;
}

std::map<std::string, std::shared_ptr<const ObjectClass>>& ApplicationClasses()
{
    static std::map<std::string, std::shared_ptr<const ObjectClass>> s_Classes;
    return s_Classes;
}
} // namespace

bool FrameworkBundle::Load()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    auto found = Bundles().find(m_Path);
    if (found == Bundles().end() || !found->second.installed)
        return false;
    // Loading only sets a flag, so a repeated call changes nothing and also returns true.
    found->second.loaded = true;
    return true;
}

FrameworkBundle* BundleWithPath(const char* path)
{
    if (path == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(s_Mutex);
    auto found = Bundles().find(path);
    return found == Bundles().end() || !found->second.installed ? nullptr : found->second.bundle.get();
}

// The table's reference keeps the result alive; replacing the class, or reinstalling or
// uninstalling its bundle, gives that reference up.
const ObjectClass* ClassFromString(const char* name)
{
    if (name == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(s_Mutex);
    // The application's classes come first and hide a bundle class of the same name.
    auto own = ApplicationClasses().find(name);
    if (own != ApplicationClasses().end())
        return own->second.get();
    // Bundles are searched in path order, so of two loaded ones with the same class name the
    // lesser path wins.
    for (const auto& [path, installed] : Bundles())
    {
        if (!installed.loaded)
            continue;
        for (const auto& klass : installed.classes)
            if (std::strcmp(klass->GetName(), name) == 0)
                return klass.get();
    }
    return nullptr;
}

void RegisterApplicationClass(std::shared_ptr<const ObjectClass> klass)
{
    if (klass == nullptr || klass->GetName() == nullptr)
        return;
    std::lock_guard<std::mutex> lock(s_Mutex);
    ApplicationClasses()[klass->GetName()] = std::move(klass);
}

void InstallFrameworkBundle(const std::string& path, std::vector<std::shared_ptr<const ObjectClass>> classes)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    InstalledBundle& installed = Bundles()[path];
    // Reinstalling keeps the bundle object, and with it pointers held by callers, but Load is
    // needed again.
    if (installed.bundle == nullptr)
        installed.bundle = std::make_unique<FrameworkBundle>(path);
    installed.classes = std::move(classes);
    installed.installed = true;
    installed.loaded = false;
}

void UninstallFrameworkBundle(const std::string& path)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    // The bundle object stays valid for callers that hold it; it stops loading.
    auto found = Bundles().find(path);
    if (found != Bundles().end())
    {
        found->second.classes.clear();
        found->second.installed = false;
        found->second.loaded = false;
    }
}
} // namespace ios
