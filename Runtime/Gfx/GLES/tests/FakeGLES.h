#pragma once

#include <GLES3/gl3.h>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Gfx/GLES/EntryPointListGLES.h"

// A fake GL driver for the cases the software rasteriser cannot show: canned
// strings, limits and extension lists, and a chosen set of exported names.
// Hand FakeGLES::Resolve to CallLayerGLES::SetResolver. One fake per process
// at a time (Reset between tests).
struct FakeGLES
{
    std::string vendor = "Fake Vendor";
    std::string renderer = "Fake Renderer";
    std::string version = "OpenGL ES 3.0 Fake";
    // The level-1 extension text (null when absent) and the indexed list.
    bool hasExtensionString = true;
    std::string extensionString;
    std::vector<std::string> extensions;
    std::map<GLenum, GLint> integers;
    // Every core name of the entry list is exported unless cleared; more
    // names (suffixed ones) are added here.
    bool exportCoreNames = true;
    std::set<std::string> exported;

    static FakeGLES& Get()
    {
        static FakeGLES fake;
        return fake;
    }
    static void Reset() { Get() = FakeGLES(); }

    // The address the fake answers for a name (null when not exported). Each
    // name gets a distinct function of its own.
    static void* Resolve(const char* name)
    {
        FakeGLES& fake = Get();
        if (std::strcmp(name, "glGetString") == 0)
            return reinterpret_cast<void*>(&GetString);
        if (std::strcmp(name, "glGetStringi") == 0)
            return reinterpret_cast<void*>(&GetStringi);
        if (std::strcmp(name, "glGetIntegerv") == 0)
            return reinterpret_cast<void*>(&GetIntegerv);
        bool core = false;
#define ORVEX_FAKE_GLES_IS_CORE(Name) core = core || std::strcmp(name, "gl" #Name) == 0;
        ORVEX_GLES_CORE_ENTRIES(ORVEX_FAKE_GLES_IS_CORE)
        ORVEX_GLES_LATE_CORE_ENTRIES(ORVEX_FAKE_GLES_IS_CORE)
#undef ORVEX_FAKE_GLES_IS_CORE
        if (!(core && fake.exportCoreNames) && fake.exported.count(name) == 0)
            return nullptr;
        return Slot(name);
    }

private:
    // A distinct, never-called address per name.
    static void* Slot(const std::string& name)
    {
        static std::map<std::string, char> slots;
        return &slots[name];
    }
    static const GLubyte* GL_APIENTRY GetString(GLenum name)
    {
        FakeGLES& fake = Get();
        switch (name)
        {
        case GL_VENDOR:
            return reinterpret_cast<const GLubyte*>(fake.vendor.c_str());
        case GL_RENDERER:
            return reinterpret_cast<const GLubyte*>(fake.renderer.c_str());
        case GL_VERSION:
            return reinterpret_cast<const GLubyte*>(fake.version.c_str());
        case GL_EXTENSIONS:
            return fake.hasExtensionString ? reinterpret_cast<const GLubyte*>(fake.extensionString.c_str())
                                           : nullptr;
        default:
            return nullptr;
        }
    }
    static const GLubyte* GL_APIENTRY GetStringi(GLenum name, GLuint index)
    {
        FakeGLES& fake = Get();
        if (name != GL_EXTENSIONS || index >= fake.extensions.size())
            return nullptr;
        return reinterpret_cast<const GLubyte*>(fake.extensions[index].c_str());
    }
    static void GL_APIENTRY GetIntegerv(GLenum name, GLint* value)
    {
        FakeGLES& fake = Get();
        if (name == GL_NUM_EXTENSIONS)
        {
            *value = static_cast<GLint>(fake.extensions.size());
            return;
        }
        auto found = fake.integers.find(name);
        *value = found != fake.integers.end() ? found->second : 0;
    }
};
