#pragma once

// Tools for assembling the scene: three act only inside the editor outside
// play mode (they name text objects after their texts, visit the texts, or
// fill the item lists of the fade effects), then log kEditorHelperDoneMessage and remove themselves; in the
// running application they return at once. PrefsResetKey deletes every saved preference in each frame its key
// (kPrefsResetKeyName) is held. Their engine messages: the editor tools run as Start, the reset key as
// Update.

#include "managed/OrvexEngine/Component.h"

#include <cstdint>

namespace app_scripts
{
class TextObjectNamer : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TextObjectNamer, OrvexEngine::MonoBehaviour)
public:
    // Each sprite-kit text mesh's object, then each kit text's object, on this
    // object and its active descendants, is named kTextObjectNamePrefix and
    // its text.
    virtual void NameTextObjects();
};

class TextScanProbe : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TextScanProbe, OrvexEngine::MonoBehaviour)
public:
    virtual void ScanTexts();
};

class FadeTweenEffect;

class FadeListCollector : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(FadeListCollector, OrvexEngine::MonoBehaviour)
public:
    using Object = zembla::Ref<OrvexEngine::GameObject>;
    using Effect = zembla::Ref<FadeTweenEffect>;

    // Fills the lists of every fade effect on this object and its active
    // descendants from the effect's own object down.
    virtual void CollectAll();
    virtual void CollectFor(Object object, Effect effect);
    virtual void CollectSprites(Object object, Effect effect);
    virtual void CollectTextMeshes(Object object, Effect effect);
    // The objects of the renderers below `object` whose object carries no
    // sprite, text mesh or kit text: counted directly, in the order found.
    virtual void CollectRendererObjects(Object object, Effect effect);
    virtual void CollectTexts(Object object, Effect effect);

    int32_t spriteCount;
    int32_t textMeshCount;
    int32_t textCount;
};

class PrefsResetKey : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(PrefsResetKey, OrvexEngine::MonoBehaviour)
public:
    virtual void CheckResetKey();
};
} // namespace app_scripts
