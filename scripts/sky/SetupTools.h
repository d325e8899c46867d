#pragma once

// Tools for assembling the scene: two act only inside the editor outside
// play mode (they name text objects after their texts, or visit the texts),
// then log kEditorHelperDoneMessage and remove themselves; in the running
// application they return at once. PrefsResetKey deletes every saved
// preference in each frame its key (kPrefsResetKeyName) is held. Their engine
// messages: the editor tools run as Start, the reset key as Update.

#include "managed/OrvexEngine/Component.h"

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

class PrefsResetKey : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(PrefsResetKey, OrvexEngine::MonoBehaviour)
public:
    virtual void CheckResetKey();
};
} // namespace app_scripts
