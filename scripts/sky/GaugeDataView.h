#pragma once

// A gauge fed by a small downloaded table of timed values: it shows one entry
// at a time, turning the needle about its local vertical axis by the entry's
// percentage (0 to 180 degrees, or 360 down to 180 in the second mode),
// tilting a second object by the entry's two tilt values (times 30 degrees)
// and writing the value and the mode into two kit texts. After loading it
// shows the middle entry.
//
// The table: after kStrippedText is removed, a record section and a header
// section joined by the first character of kLabelFieldSeparator; records
// separated by the first character of kFieldSeparator (the last piece is not
// a record), fields by the first character of kPathFieldSeparator: date-time,
// value, mode, tilt x, tilt y. The header holds four fields.

#include "Platform/Zembla/Iterator.h"
#include "managed/OrvexEngine/Component.h"

namespace text_kit
{
class TextKitBase;
}

namespace app_scripts
{
class GaugeDataView : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(GaugeDataView, OrvexEngine::MonoBehaviour)
public:
    virtual void Awake();
    // Loads the table once: a failed request logs kGaugeErrorLogPrefix and the
    // error; a table that does not parse ends the load with the exception,
    // the entries read before it kept and dataReady false.
    virtual zembla::Ref<zembla::IEnumerator> Start();
    virtual void AddDrag(float step);
    // Nothing for an index past the entries; a negative one raises the index
    // error.
    virtual void ShowEntry(int32_t index);
    // outStart at or below inStart (and for NaN), outEnd at or above inEnd,
    // linear between.
    virtual float Remap(float outStart, float outEnd, float inStart, float inEnd, float value);

    // The entries and the header from a reply's text, as the load reads them
    // (with the same exceptions), before it shows the middle entry.
    void ReadTable(zembla::Ref<zembla::String> reply);

    static zembla::Ref<GaugeDataView> instance;

    int32_t currentIndex;
    zembla::Ref<OrvexEngine::Transform> needle;
    zembla::Ref<text_kit::TextKitBase> valueText;
    zembla::Ref<text_kit::TextKitBase> modeText;
    zembla::Ref<OrvexEngine::Transform> tiltObject;
    zembla::Ref<zembla::Array<zembla::Ref<zembla::String>>> entryLines;
    bool dataReady;
    zembla::Ref<zembla::Array<zembla::Ref<zembla::String>>> entryDateTexts;
    zembla::Ref<zembla::Array<int32_t>> entryTimes;
    zembla::Ref<zembla::Array<float>> entryValues;
    zembla::Ref<zembla::Array<int32_t>> entryModes;
    zembla::Ref<zembla::Array<float>> entryTiltX;
    zembla::Ref<zembla::Array<float>> entryTiltY;
    zembla::Ref<zembla::String> headerText0;
    zembla::Ref<zembla::String> headerText1;
    zembla::Ref<zembla::String> headerText2;
    zembla::Ref<zembla::String> headerText3;
    float dragOffset;
};
} // namespace app_scripts
