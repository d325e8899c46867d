#pragma once

// Small components the scene data places and wires up; nothing in code makes
// them. Their engine messages: MeasureSpawn runs as Start, BlendStep and
// FixTexts as Update. A missing reference is an error of the running operation: they do
// not guard against it.

#include "managed/OrvexEngine/Component.h"

namespace sprite_kit
{
class zorpBaseSprite;
}

namespace app_scripts
{
// Clones prefab at spawnPoint and destroys the clone at the frame's end,
// logging kSpawnTimingMessage and the seconds the clone took.
class SpawnTimingProbe : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(SpawnTimingProbe, OrvexEngine::MonoBehaviour)
public:
    virtual void MeasureSpawn();

    zembla::Ref<OrvexEngine::Transform> spawnPoint;
    zembla::Ref<OrvexEngine::Object> prefab;
};

// Pulls the follower's rotation towards the leader's, the more strongly the
// earlier: the factor is the application's time times 0.05 (0.01 when
// slowBlend is set), clamped to 1, after which the follower keeps its
// rotation.
class RotationBlender : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(RotationBlender, OrvexEngine::MonoBehaviour)
public:
    virtual void BlendStep();

    zembla::Ref<OrvexEngine::Transform> leader;
    zembla::Ref<OrvexEngine::Transform> follower;
    float blendRate;
    bool slowBlend;
};

// Once per setting of fixPending: every kit text of the scene gets layout
// option 1, with a log line naming its object.
class TextLayoutFixer : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TextLayoutFixer, OrvexEngine::MonoBehaviour)
public:
    virtual void FixTexts();

    bool fixPending;
};

// Handlers the scene's events name: collapse three parts, place the bottom
// marker 8.5 units in front of the touch camera at the screen's bottom
// centre, and tint the sprite white (mode 1) or with the shared tint colour.
class ScreenLayoutHelper : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(ScreenLayoutHelper, OrvexEngine::MonoBehaviour)
public:
    virtual void CollapseParts();
    virtual void PlaceAtBottomCentre();
    virtual void SetTint(int32_t mode);

    zembla::Ref<sprite_kit::zorpBaseSprite> tintSprite;
    zembla::Ref<OrvexEngine::Component> hiddenPartA;
    zembla::Ref<OrvexEngine::Component> hiddenPartB;
    zembla::Ref<OrvexEngine::Component> hiddenPartC;
    zembla::Ref<OrvexEngine::Transform> bottomMarker;
};

// A handler that does nothing, for events that must name one.
class IdleHandler : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(IdleHandler, OrvexEngine::MonoBehaviour)
public:
    virtual void Ignore();
};

class EmptyMarker : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(EmptyMarker, OrvexEngine::MonoBehaviour)
};

// Components without behaviour that the scene data may attach.
class PlaceholderComponentA : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(PlaceholderComponentA, OrvexEngine::MonoBehaviour)
};

class PlaceholderComponentB : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(PlaceholderComponentB, OrvexEngine::MonoBehaviour)
};
} // namespace app_scripts
