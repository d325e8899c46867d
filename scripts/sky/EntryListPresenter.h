#pragma once

// The entry list presenter: fetches the coming sky events for the user's
// place, turns each reply line into an EntryRecord and shows the records as
// the rows of a list in the scene (texts, rating stars, marks and colours of
// each row's EntryRow). Around the list it keeps the user's reminders (stored
// through the settings screen, scheduled as local notifications), the
// countdown of the selected entry once a second and the reload of the list
// when it is more than 30 minutes old. Its timed behaviour: the rows revealed
// one after another, the list hidden, an entry closed, the path view opened
// and closed from the list, and the selected entry's path drawn as two lines
// that sweep in, carry a marker and fade out. A row revealed one by one
// sounds on the audio player's second source, and switching a reminder on
// plays its own sound.
//
// Entries get rows only while rows are left: an entry at or beyond the last
// row object is passed over, and every row lookup stays inside rowObjects and
// rowViews (an entry without a row of its own is not revealed).
//
// Main thread only: engine messages, the repeating invocations and the
// coroutines all run from the player loop, one after another.

#include "Platform/Zembla/Iterator.h"
#include "Platform/Zembla/corlib/DateTime.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/Math/AnimationCurve.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "scripts/Lines/LineObject.h"
#include "scripts/sky/FadeTweenEffect.h"

namespace app_scripts
{
class EntryRow;

// One coming sky event of the entry list.
class EntryRecord : public zembla::Object
{
    ZEMBLA_CLASS(EntryRecord, zembla::Object)
public:
    zembla::Ref<OrvexEngine::GameObject> rowObject;
    int32_t reminderOn;
    int32_t autoReminder;
    int32_t matchedStoredReminder;
    int32_t rating;
    float value;
    float directionA;
    float directionB;
    zembla::Ref<zembla::String> keyText;
    zembla::DateTime keyTime;
    zembla::Ref<zembla::String> startText;
    zembla::DateTime startTime;
    zembla::Ref<zembla::String> endText;
    zembla::DateTime endTime;
    float secondValue;
    int32_t visibleFlag;
    zembla::Ref<zembla::String> pathText;
    int32_t shown;
    zembla::Ref<zembla::String> directionALabel;
    zembla::Ref<zembla::String> directionBLabel;
    // Each goes from 0 to 1 once per event; eventActive back to 0 after its end.
    int32_t nearStartAlerted;
    int32_t startAlerted;
    int32_t eventActive;
    // The line's third field: the name of the body the event is of, which
    // the row shows beside its day and time.
    zembla::Ref<zembla::String> bodyName;
};

class EntryListPresenter : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(EntryListPresenter, OrvexEngine::MonoBehaviour)
public:
    using Vector3 = OrvexEngine::Vector3;
    using Color = OrvexEngine::Color;
    template <class E> using ArrayRef = zembla::Ref<zembla::Array<E>>;

    void Ctor();

    // In the order of their slots.
    virtual void Awake();
    // CheckRefresh by name at once and then every 60 s.
    virtual void StartRefreshTimer();
    // Reloads the first time and then when the last load is more than 30
    // minutes old.
    virtual void CheckRefresh();
    virtual void Reload();
    virtual bool IsEntryActive(int32_t index);
    // A failed request logs kDownloadErrorLogPrefix and the error, keeps the
    // records and leaves isLoading true; a line that does not parse ends the
    // coroutine there (isLoading stays true, no BuildList).
    virtual zembla::Ref<zembla::IEnumerator> DownloadEntries();
    // One of eight labels clockwise from north; null below 0 and from 360.
    virtual zembla::Ref<zembla::String> CompassLabel(float degrees);
    virtual void BuildList();
    virtual void FillRow(zembla::Ref<EntryRow> row, int32_t index);
    virtual void OpenSelected(bool flag);
    virtual zembla::Ref<zembla::IEnumerator> CloseEntryRoutine();
    virtual void StartCountdown();
    virtual void StopCountdown();
    virtual void UpdateCountdown();
    virtual zembla::Ref<zembla::IEnumerator> RevealRows(bool instant);
    virtual zembla::Ref<zembla::IEnumerator> RevealRow(bool instant, int32_t row);
    virtual void LockRows();
    virtual void HideList(float duration);
    // halfWindowCount of the path view: +30 below 140, else 30; then its lines.
    virtual void CyclePathSpan();
    virtual zembla::Ref<zembla::IEnumerator> ToggleFollowRoutine();
    virtual zembla::Ref<zembla::IEnumerator> ShowPathRoutine();
    virtual zembla::Ref<zembla::IEnumerator> BuildPathLinesRoutine();
    virtual zembla::Ref<zembla::IEnumerator> SweepPathLinesRoutine();
    virtual zembla::Ref<zembla::IEnumerator> FadePathLinesRoutine();
    virtual zembla::Ref<zembla::IEnumerator> PathMarkerRoutine();
    // The point at t (0 to 1) along entryPathPoints; (0, 0, 0) where no
    // segment holds t.
    virtual Vector3 PointOnPath(float t);
    // Silent: an automatic reminder, always true. Otherwise it switches the
    // entry's reminder (an entry that has begun only off) and returns
    // whether it is now on.
    virtual bool ToggleReminder(int32_t index, bool silent);
    virtual void ShowReminderColour(int32_t index, bool visible);
    // Whether a stored reminder lies less than 10 minutes from the time
    // (whole minutes, truncated); each match stores the key again.
    virtual bool MatchStoredReminder(zembla::DateTime time, zembla::Ref<zembla::String> key);
    // Cancels every notification, then stores and schedules one per reminder.
    virtual void SaveReminders();
    virtual void ApplyAutoReminders();

    static zembla::Ref<EntryListPresenter> instance;

    bool logRequests;
    bool isLoading;
    bool listBuilt;
    int32_t selectedIndex;
    int32_t shortcutIndexA;
    int32_t shortcutIndexB;
    bool useFixedSource;
    float fixedSourceValue;
    int32_t requestParameter;
    zembla::Ref<OrvexEngine::Component> listParent;
    int32_t shownCount;
    ArrayRef<zembla::Ref<EntryRecord>> entries;
    float minimumValue;
    int32_t paletteIndexOn;
    int32_t paletteIndexOff;
    int32_t paletteIndexDim;
    bool loadedOnce;
    zembla::DateTime lastLoadTime;
    zembla::Ref<OrvexEngine::GameObject> listRootObject;
    ArrayRef<zembla::Ref<OrvexEngine::GameObject>> rowObjects;
    ArrayRef<zembla::Ref<OrvexEngine::Component>> rowSlots;
    ArrayRef<zembla::Ref<EntryRow>> rowViews;
    zembla::Ref<FadeTweenEffect> listFrameFade;
    zembla::Ref<FadeTweenEffect> emptyListFade;
    int32_t revealedRowCount;
    bool rowsLocked;

    // The selected entry's path lines and marker.
    zembla::Ref<line_kit::LineObject> entryPathLine;
    zembla::Ref<line_kit::LineObject> entryGlowLine;
    ArrayRef<Vector3> entryPathPoints;
    ArrayRef<Color> glowBaseColours;
    ArrayRef<Color> glowColours;
    ArrayRef<float> baseWidths;
    ArrayRef<float> lineWidths;
    ArrayRef<Vector3> entryGlowPoints;
    zembla::Ref<OrvexEngine::Material> pathLineMaterial;
    zembla::Ref<OrvexEngine::Material> glowLineMaterial;
    zembla::Ref<OrvexEngine::AnimationCurve> pathEnvelopeCurve;
    zembla::Ref<OrvexEngine::AnimationCurve> lineSweepWidthCurve;
    zembla::Ref<OrvexEngine::AnimationCurve> lineSweepColourCurve;
    zembla::Ref<OrvexEngine::GameObject> markerPrefab;
    bool markerRunning;
    float markerProgress;
    zembla::Ref<OrvexEngine::GameObject> pathMarker;
    zembla::Ref<FadeTweenEffect> markerFade;
    float segmentStep;
    Vector3 segmentStart;
    Vector3 segmentEnd;
    Vector3 lastPathPoint;

private:
    // Row component i; null beyond rowViews.
    zembla::Ref<EntryRow> RowView(int32_t index);
    // The widths on both lines, each line only while it exists.
    void ApplyLineWidths();
};
} // namespace app_scripts
