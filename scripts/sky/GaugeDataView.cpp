/*
 * Downloads a text table once, splits it into parallel arrays that share one index per record, and
 * poses the gauge objects from a single index. Start drives the sequence: ReadTable fills the
 * arrays and header texts, ShowEntry turns the middle record into angles and texts, and dataReady
 * goes up last. ShowEntry relies on the arrays ReadTable fills, so other callers should wait for
 * dataReady. Remap is the pure arithmetic between a record's value and the needle angle.
 */
#include "scripts/sky/GaugeDataView.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/corlib/DateTimeText.h"
#include "Platform/Zembla/corlib/NumberText.h"
#include "managed/OrvexEngine/WWW.h"
#include "scripts/TextKit/TextKitBase.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/SkyServices.h"
#include "scripts/sky/SkyTextParsing.h"
#include "scripts/sky/TimeKeeper.h"

namespace app_scripts
{
using OrvexEngine::Vector3;
using zembla::Ref;
using zembla::String;

Ref<GaugeDataView> GaugeDataView::instance;

namespace
{
using StringArray = Ref<zembla::Array<Ref<String>>>;

// Degrees for a table tilt of 1: an entry tilt of 0.5 gives 15 degrees.
constexpr float kTiltDegrees = 30.0f;

Ref<String> Text(std::u16string_view text)
{
    return String::FromUtf16(text);
}
} // namespace

void GaugeDataView::Awake()
{
    instance = this;
}

Ref<zembla::IEnumerator> GaugeDataView::Start()
{
    // Cleared first, so a failed request or an exception further down leaves it false.
    dataReady = false;
    Ref<OrvexEngine::WWW> request = zembla::New<OrvexEngine::WWW>(SkyServiceAddress(kGaugeDataUrl));
    co_yield request;
    if (!request->get_error().IsNull())
    {
        print(String::Concat(Text(kGaugeErrorLogPrefix), request->get_error()));
        co_return;
    }
    ReadTable(request->get_text());
    // Integer division: 5 entries show index 2, and 4 entries also show index 2. With no entries
    // the index is 0, which ShowEntry ignores, and the load still ends as ready.
    currentIndex = entryLines->Length() / 2;
    ShowEntry(currentIndex);
    dataReady = true;
}

void GaugeDataView::ReadTable(Ref<String> reply)
{
    const StringArray sections = SplitAtFirstChar(RemoveText(reply, kStrippedText), kLabelFieldSeparator);
    const StringArray pieces = SplitAtFirstChar((*sections)[0], kFieldSeparator);
    // The piece after the last separator is dropped: three separators give four pieces and three
    // records. A final record without its closing separator is therefore not read.
    const int32_t records = pieces->Length() - 1;
    // All arrays get their full length before the first record is parsed. If a record throws, the
    // lengths still agree, but the slots after it hold nulls and zeros.
    entryLines = zembla::Array<Ref<String>>::New(records);
    entryDateTexts = zembla::Array<Ref<String>>::New(records);
    entryTimes = zembla::Array<int32_t>::New(records);
    entryValues = zembla::Array<float>::New(records);
    entryModes = zembla::Array<int32_t>::New(records);
    entryTiltX = zembla::Array<float>::New(records);
    entryTiltY = zembla::Array<float>::New(records);
    const Ref<TimeKeeper> clock = TimeKeeper::instance;
    for (int32_t i = 0; i < records; ++i)
    {
        const Ref<String> line = (*pieces)[i];
        (*entryLines)[i] = line;
        // The fields are read in place: of them only the date text is kept,
        // so only it becomes a string.
        const TextFields<5> fields(line->View(), kPathFieldSeparator.front());
        // A view into the characters of line, which must stay referenced while the fields are
        // read. The date is parsed with the current date-time format, so the table's date layout
        // has to suit that format.
        const std::u16string_view dateText = fields.At(0);
        (*entryDateTexts)[i] = String::FromUtf16(dateText);
        (*entryValues)[i] = ParseSingleText(fields.At(1));
        (*entryTimes)[i] =
            clock->UnixSecondsOf(zembla::ParseDateTime(dateText, zembla::CurrentDateTimeFormat()));
        (*entryModes)[i] = zembla::ParseInt32(fields.At(2));
        (*entryTiltX)[i] = ParseSingleText(fields.At(3));
        (*entryTiltY)[i] = ParseSingleText(fields.At(4));
    }
    // Read after the records, so a header with fewer than four fields raises its index error with
    // the entries already in place.
    const StringArray header = SplitAtFirstChar((*sections)[1], kPathFieldSeparator);
    headerText0 = (*header)[0];
    headerText1 = (*header)[1];
    headerText2 = (*header)[2];
    headerText3 = (*header)[3];
}

void GaugeDataView::AddDrag(float step)
{
    dragOffset += step;
}

// Does not change currentIndex; a caller that steps through the entries has to keep it up to date
// itself.
void GaugeDataView::ShowEntry(int32_t index)
{
    if (index >= entryValues->Length())
        return;
    const float value = (*entryValues)[index];
    const int32_t mode = (*entryModes)[index];
    print(JoinTexts({Text(kGaugeLogPrefix), zembla::SingleToString(value), Text(kPathFieldSeparator),
                     zembla::Int32ToString(mode)}));
    float angle;
    // Both modes reach 180 degrees at value 100 but come from opposite sides: value 25 gives 45
    // degrees here and 315 in the other branch.
    if (mode == 0 || mode == 1)
    {
        modeText->set_text(Text(kGaugeModeTextA));
        angle = Remap(0.0f, 180.0f, 0.0f, 100.0f, value);
    }
    else
    {
        modeText->set_text(Text(kGaugeModeTextB));
        angle = Remap(360.0f, 180.0f, 0.0f, 100.0f, value);
    }
    // The current angles are read so that x and z survive the write; only y belongs to the needle.
    const Vector3 turned = needle->get_localEulerAngles();
    needle->set_localEulerAngles(Vector3(turned.x, angle, turned.z));
    valueText->set_text(String::Concat(zembla::SingleToString(value), Text(kGaugeValueSuffix)));
    Vector3 tilt = tiltObject->get_localEulerAngles();
    tilt.x = (*entryTiltX)[index] * kTiltDegrees;
    tiltObject->set_localEulerAngles(tilt);
    // Read again after the x write, so y is laid over the angles the transform now reports, not
    // over the earlier copy.
    tilt = tiltObject->get_localEulerAngles();
    tilt.y = (*entryTiltY)[index] * kTiltDegrees;
    tiltObject->set_localEulerAngles(tilt);
}

float GaugeDataView::Remap(float outStart, float outEnd, float inStart, float inEnd, float value)
{
    // Negated on purpose: comparisons with NaN are false, so value <= inStart would let NaN
    // through to the arithmetic below.
    if (!(value > inStart))
        return outStart;
    if (value >= inEnd)
        return outEnd;
    // Reached only when inStart < value < inEnd, so the divisor is above zero and t lies between 0
    // and 1.
    const float t = (value - inStart) / (inEnd - inStart);
    const float scaled = (outEnd - outStart) * t;
    return scaled + outStart;
}

// ReadTable is not listed here, so it is reachable from C++ but not by name through this
// description.
void ZemblaDescribe(zembla::ClassBuilder<GaugeDataView>& c)
{
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    c.Name("", "GaugeDataView").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("instance", &GaugeDataView::instance, kPublic);
    ZEMBLA_FIELD(c, GaugeDataView, currentIndex, kPublic);
    ZEMBLA_FIELD(c, GaugeDataView, needle, kPublic);
    ZEMBLA_FIELD(c, GaugeDataView, valueText, kPublic);
    ZEMBLA_FIELD(c, GaugeDataView, modeText, kPublic);
    ZEMBLA_FIELD(c, GaugeDataView, tiltObject, kPublic);
    ZEMBLA_FIELD(c, GaugeDataView, entryLines, kPublic);
    ZEMBLA_FIELD(c, GaugeDataView, dataReady, kPublic);
    ZEMBLA_FIELD(c, GaugeDataView, entryDateTexts, kPublic);
    ZEMBLA_FIELD(c, GaugeDataView, entryTimes, kPublic);
    ZEMBLA_FIELD(c, GaugeDataView, entryValues, kPublic);
    ZEMBLA_FIELD(c, GaugeDataView, entryModes, kPublic);
    ZEMBLA_FIELD(c, GaugeDataView, entryTiltX, kPublic);
    ZEMBLA_FIELD(c, GaugeDataView, entryTiltY, kPublic);
    ZEMBLA_FIELD(c, GaugeDataView, headerText0, kPublic);
    ZEMBLA_FIELD(c, GaugeDataView, headerText1, kPublic);
    ZEMBLA_FIELD(c, GaugeDataView, headerText2, kPublic);
    ZEMBLA_FIELD(c, GaugeDataView, headerText3, kPublic);
    ZEMBLA_FIELD(c, GaugeDataView, dragOffset, kPublic);
    c.Method<&GaugeDataView::Awake>("Awake", kVirtual);
    c.Method<&GaugeDataView::Start>("Start", kVirtual);
    c.Method<&GaugeDataView::AddDrag>("AddDrag", kVirtual);
    c.Method<&GaugeDataView::ShowEntry>("ShowEntry", kVirtual);
    c.Method<&GaugeDataView::Remap>("Remap", kVirtual);
}
ZEMBLA_REGISTER(GaugeDataView);
} // namespace app_scripts
