#pragma once

// The scene of the path scripts: the line kit's cameras and fixed screen
// (through its own fixture), the clock (not running: its times set by hand),
// the angle maths and a palette of 22 colours (colour k has red k / 32).

#include "scripts/Lines/tests/LineTestSupport.h"
#include "scripts/sky/TimeKeeper.h"

#include <initializer_list>
#include <string>

namespace sky_test
{
zembla::Ref<zembla::Array<int32_t>> Ints(std::initializer_list<int32_t> values);
zembla::Ref<zembla::Array<OrvexEngine::Vector3>> Vectors(std::initializer_list<OrvexEngine::Vector3> values);
OrvexEngine::Color PaletteEntry(int32_t k);

// The replies that Testing/sky_ephemeris_replies.py writes for one body, place
// and date, and the positions they stand for; written false when no python3
// with the ephemeris module is at hand.
struct EphemerisReplies
{
    bool written = false;
    std::string path;
    std::string labels;
    std::string events;
    std::string expected;
};
EphemerisReplies WriteEphemerisReplies();

// The clock (disabled), the angle maths and the palette on the world; the clock.
app_scripts::TimeKeeper* InstallPathScene(script_world::ScriptWorld& world);

class PathSceneTest : public line_test::LineKitTest
{
protected:
    void SetUp() override;
    // The sky instances go first, then the kit's statics and the world.
    void TearDown() override;

    // A component whose own start-up stays off: only its fields serve.
    template <class T> T* Disabled(const char* name)
    {
        T* component = World().AddScript<T>(World().NewObject(name));
        component->set_enabled(false);
        return component;
    }

    app_scripts::TimeKeeper* m_Clock = nullptr;
    OrvexEngine::Camera* m_Camera = nullptr;
};
} // namespace sky_test
