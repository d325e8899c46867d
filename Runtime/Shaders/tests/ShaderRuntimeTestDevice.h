/*
 * Gives the shader runtime tests a graphics device with predictable compiles, plus helpers to
 * build keyword sets and variants. The text passed to MakeVariant becomes the variant's code and
 * reaches CreateGpuProgram when the variant is compiled, where its first letters decide the
 * outcome. ScopedTestDevice makes such a device the current one, and has to be alive whenever a
 * test compiles or binds.
 */
#pragma once

#include <string>
#include <vector>

#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgram.h"
#include "Runtime/Shaders/Runtime/ShaderProgram.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

// A recording device whose programs compile from their text: a text starting
// with "bad" gives a program that is not supported, "none" gives no program.
// It keeps the programs of the last SetShadersThreadable.
class ProgramTestDevice : public RecordingGfxDevice
{
public:
    class TextProgram : public GpuProgram
    {
    public:
        explicit TextProgram(std::string source) : text(std::move(source)) {}
        // Returns the buffer position unchanged, so no parameter data is consumed.
        const uint8_t* ApplyGpuProgram(const GpuProgramParamTable&, const uint8_t* buffer) override
        {
            return buffer;
        }
        std::string text;
    };

    explicit ProgramTestDevice(int renderer = kGfxRendererOpenGLES3x) : RecordingGfxDevice(renderer) {}

    GpuProgram* CreateGpuProgram(int programType, const uint8_t* code, size_t codeSize,
                                 CreateGpuProgramOutput&) override
    {
        // Counted before the outcome is known, so an attempt that returns null counts too.
        ++created;
        // The text is built from the given size and does not rely on a terminating zero.
        std::string text(reinterpret_cast<const char*>(code), codeSize);
        // rfind with position 0 can match only at the start, so "none" later in a text has no
        // effect.
        if (text.rfind("none", 0) == 0)
            return nullptr;
        auto* program = new TextProgram(text);
        program->m_Kind = programType;
        program->m_NotSupported = text.rfind("bad", 0) == 0 ? 1 : 0;
        return program;
    }
    void SetShadersThreadable(const GpuProgram* programs[kShaderStageCount],
                              const GpuProgramParamTable* params[kShaderStageCount],
                              const uint8_t* values[kShaderStageCount]) override
    {
        RecordingGfxDevice::SetShadersThreadable(programs, params, values);
        for (int stage = 0; stage < kShaderStageCount; ++stage)
        {
            // The cast holds only for programs created by this device. A stage without a program
            // is recorded as empty text.
            bound[stage] =
                programs[stage] != nullptr ? static_cast<const TextProgram*>(programs[stage])->text : "";
            boundValues[stage] = values[stage] != nullptr;
        }
    }

    int created = 0;
    std::string bound[kShaderStageCount];
    bool boundValues[kShaderStageCount] = {};
};

// Installs a device for the lifetime of the object and puts the previous back.
template <typename Device> class ScopedTestDevice
{
public:
    // The device is a member and so is built before this body runs; the previous device is read
    // before being replaced.
    template <typename... Args> explicit ScopedTestDevice(Args... args) : device(args...)
    {
        m_Previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&device);
    }
    ~ScopedTestDevice() { SetGfxDevice(m_Previous); }
    ScopedTestDevice(const ScopedTestDevice&) = delete;
    ScopedTestDevice& operator=(const ScopedTestDevice&) = delete;

    // Public so that tests can read its records, such as device.device.created.
    Device device;

private:
    GfxDevice* m_Previous;
};

inline ShaderKeywordSet Keywords(const std::vector<const char*>& names)
{
    ShaderKeywordSet set;
    for (const char* name : names)
        set.Enable(GetShaderKeywordIndex(name));
    return set;
}

// A variant of `stage` compiling from `text`, with the keywords.
inline Tintforge::SubProgram* MakeVariant(const char* text, const std::vector<const char*>& names,
                                          PropertyNameIDSet* ids)
{
    // Returned as a raw pointer; the tests hand it to a Program through AddSubProgram.
    auto* variant = new Tintforge::SubProgram(5, EngineString(text), ids);
    variant->keywords = Keywords(names);
    return variant;
}
