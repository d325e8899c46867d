/*
 * Turns achievement calls into GameKit requests and sends the results on to managed code by method
 * name. Each entry point looks up its GameKit class, or hands over to a method that does, and goes
 * no further when the class is missing. Progress reports pass through a map of achievements keyed
 * by identifier, which has to be loaded once before a report can be compared with it. Results that
 * are one number go into the callback queue, while records, arrays and textures are built inside
 * RunGameCenterCallbackWork, where managed objects may be created. The view methods keep one
 * shared wrapper alive from presentation to dismissal.
 */
#include "Runtime/iOS/GameCenter/AchievementWrapper.h"

#include "Platform/iOS/Foundation/SystemLog.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/iOS/GameCenter/GameCenterCallbacks.h"
#include "Runtime/iOS/GameCenter/GameCenterImages.h"
#include "Runtime/iOS/GameCenter/GameKitClasses.h"
#include "managed/OrvexEngine/SocialPlatforms/GameCenter/GameCenterRecords.h"

#include <atomic>
#include <map>
#include <mutex>
#include <optional>

using OrvexEngine::SocialPlatforms::GameCenter::GcAchievementData;
using OrvexEngine::SocialPlatforms::GameCenter::GcAchievementDescriptionData;

namespace
{
constexpr int32_t kAchievementRecordSize = 32;
// The managed array is created with this element size and its elements are addressed with it,
// while FillAchievement writes whole GcAchievementData structs there. A field added on one side
// only would shift every record after the first, so the build stops instead.
static_assert(sizeof(GcAchievementData) == kAchievementRecordSize);

std::mutex s_CacheMutex;
// An absent map means progress was never loaded; a present but empty map means it was loaded and
// holds nothing. Only the first makes reportProgress ask GameKit.
std::optional<std::map<std::string, ios::gamekit::GKAchievementPtr>> s_ProgressCache;
// Copied into an achievement when it is about to be reported, so a change affects later reports
// only.
std::atomic<bool> s_ShowCompletionBanner{false};
std::atomic<int32_t> s_DescriptionImageCounter{0};
std::mutex s_ViewMutex;
std::unique_ptr<AchievementWrapper> s_SharedView;

zembla::Ref<zembla::String> ManagedText(const ios::gamekit::Text& text)
{
    // Absent text becomes a null managed string, not an empty one.
    return zembla::Ref<zembla::String>(text ? ScriptingStringNew(text->c_str()) : nullptr);
}

// The caller must hold s_CacheMutex. The map is filled locally and then replaces the old one
// whole, so entries missing from the new list disappear; for a duplicate identifier the later
// achievement wins.
void BuildCache(const std::vector<ios::gamekit::GKAchievementPtr>& achievements)
{
    std::map<std::string, ios::gamekit::GKAchievementPtr> cache;
    for (const ios::gamekit::GKAchievementPtr& achievement : achievements)
        cache[achievement->identifier.value_or("")] = achievement;
    s_ProgressCache = std::move(cache);
}

void FillAchievement(GcAchievementData& record, const ios::gamekit::GKAchievement& achievement)
{
    record.identifier = ManagedText(achievement.identifier);
    record.percentCompleted = achievement.percentComplete;
    record.completed = achievement.isCompleted() ? 1 : 0;
    record.hidden = achievement.isHidden ? 1 : 0;
    // The cast drops the fraction of the date, so 12.9 is stored as 12.
    record.lastReportedDate = static_cast<int32_t>(achievement.lastReportedDate);
}
} // namespace

void ResetAchievementProgressCache()
{
    std::lock_guard<std::mutex> lock(s_CacheMutex);
    s_ProgressCache.reset();
}

// The answer can be outdated as soon as the lock is released, which is why reportProgressWithCache
// checks for the map again.
bool HasAchievementProgressCache()
{
    std::lock_guard<std::mutex> lock(s_CacheMutex);
    return s_ProgressCache.has_value();
}

// ---- entry points ----
void GameCenterLoadAchievementDescriptions()
{
    AchievementWrapper::loadAchievementDescriptions();
}

void GameCenterLoadAchievements()
{
    AchievementWrapper::loadAchievements();
}

void GameCenterReportProgress(const char* identifier, double progress)
{
    // A std::string cannot be built from a null pointer, so null is replaced before the call.
    AchievementWrapper::reportProgress(progress, identifier != nullptr ? identifier : "");
}

void GameCenterResetAllAchievements()
{
    if (const ios::gamekit::GKAchievementClass* klass = GetGKAchievementClass())
        klass->resetAchievements(
            [](const ios::gamekit::NSErrorPtr& error)
            { QueueGameCenterCallback("TriggerResetAchievementCallback", error == nullptr ? 1 : 0); });
}

void GameCenterSetShowCompletionBanner(bool show)
{
    s_ShowCompletionBanner = show;
}

void GameCenterShowAchievementsUI()
{
    // The pointer is copied out and the lock released before presenting. The dismissal handler
    // takes the same non-recursive mutex and would deadlock if it ran while this thread still held
    // it.
    AchievementWrapper* view;
    {
        std::lock_guard<std::mutex> lock(s_ViewMutex);
        if (s_SharedView == nullptr)
            s_SharedView = std::make_unique<AchievementWrapper>();
        view = s_SharedView.get();
    }
    view->showAchievementsUI();
}

// ---- AchievementWrapper ----
void AchievementWrapper::loadAchievementDescriptions()
{
    const ios::gamekit::GKAchievementDescriptionClass* klass = GetGKAchievementDescriptionClass();
    if (klass == nullptr)
        return;
    // Managed code sees a fixed order: the clear call with the count, one call per description,
    // the images as they arrive, and the trigger last.
    klass->loadAchievementDescriptions(
        [](std::optional<std::vector<ios::gamekit::GKAchievementDescriptionPtr>> descriptions,
           const ios::gamekit::NSErrorPtr& error)
        {
            if (error != nullptr || !descriptions)
            {
                ios::SystemLog("Failed to load achievement descriptions %s\n",
                               error != nullptr ? error->localizedDescription.c_str() : "");
                // Both calls go through the same first-in, first-out queue, so the list is cleared
                // before the trigger announces the end of the load.
                QueueGameCenterCallback("ClearAchievementDescriptions", 0);
                QueueGameCenterCallbackNoArg("TriggerAchievementDescriptionCallback");
                return;
            }
            const int32_t count = static_cast<int32_t>(descriptions->size());
            // The lambda owns a copy of the list because the work may be queued and run after this
            // completion has returned.
            RunGameCenterCallbackWork(
                [list = *descriptions, count]
                {
                    InvokeGameCenterCallbackInt("ClearAchievementDescriptions", count);
                    for (int32_t i = 0; i < count; ++i)
                    {
                        const ios::gamekit::GKAchievementDescription& description =
                            *list[static_cast<size_t>(i)];
                        // The record lives on the stack and is passed by address, which suffices
                        // because the invocation finishes before the next pass of the loop.
                        GcAchievementDescriptionData record{};
                        record.identifier = ManagedText(description.identifier);
                        record.title = ManagedText(description.title);
                        record.achievedDescription = ManagedText(description.achievedDescription);
                        record.unachievedDescription = ManagedText(description.unachievedDescription);
                        record.hidden = description.isHidden ? 1 : 0;
                        record.points = static_cast<int32_t>(description.maximumPoints);
                        InvokeGameCenterCallbackRecord("SetAchievementDescription", &record, i);
                    }
                });
            // Without descriptions no image load starts, so no image completion would ever send
            // the trigger.
            if (count == 0)
            {
                QueueGameCenterCallbackNoArg("TriggerAchievementDescriptionCallback");
                return;
            }
            for (int32_t i = 0; i < count; ++i)
                (*descriptions)[static_cast<size_t>(i)]->loadImage(
                    [count, i](const ios::UIImagePtr& image, const ios::gamekit::NSErrorPtr& imageError)
                    {
                        // A failed image sets no texture but is still counted below; otherwise one
                        // failure would hold back the trigger for the whole list.
                        if (imageError == nullptr)
                            RunGameCenterCallbackWork(
                                [image, i] {
                                    InvokeGameCenterCallbackObject("SetAchievementDescriptionImage",
                                                                   TextureFromUIImage(image), i);
                                });
                        // Image work has run or been queued before its completion is counted, so
                        // the trigger cannot overtake it. With count 3 the completions see 1, 2
                        // and 3; the third matches, sets the counter back to 0 and queues the
                        // trigger.
                        int32_t done = s_DescriptionImageCounter.fetch_add(1) + 1;
                        if (done == count && s_DescriptionImageCounter.compare_exchange_strong(done, 0))
                            QueueGameCenterCallbackNoArg("TriggerAchievementDescriptionCallback");
                    });
        });
}

void AchievementWrapper::loadAchievements()
{
    const ios::gamekit::GKAchievementClass* klass = GetGKAchievementClass();
    if (klass == nullptr)
        return;
    klass->loadAchievements(
        [](ios::gamekit::GKAchievementList achievements, const ios::gamekit::NSErrorPtr& error)
        {
            // Stays empty on failure, so the managed callback still comes, with no records, and an
            // existing cache is left as it was.
            std::vector<ios::gamekit::GKAchievementPtr> list;
            if (error != nullptr || !achievements)
                ios::SystemLog("Failed to load achievements %s\n",
                               error != nullptr ? error->localizedDescription.c_str() : "");
            else
            {
                list = *achievements;
                // Released at the end of this branch, before managed code is called: a callback
                // that reports progress would need the same mutex.
                std::lock_guard<std::mutex> lock(s_CacheMutex);
                BuildCache(list);
            }
            RunGameCenterCallbackWork(
                [list]
                {
                    const int32_t count = static_cast<int32_t>(list.size());
                    ScriptingArrayPtr array =
                        NewGameCenterRecordArray(GetCommonScriptingClasses().gcAchievementData,
                                                 "GcAchievementData", kAchievementRecordSize, count);
                    // When no array could be made the loop is skipped and the callback receives
                    // null.
                    for (int32_t i = 0; array != nullptr && i < count; ++i)
                    {
                        const ios::gamekit::GKAchievement& achievement = *list[static_cast<size_t>(i)];
                        ios::SystemLog("Nr %d: %s - %d - %.0f\n", i,
                                       achievement.identifier.value_or("(null)").c_str(),
                                       achievement.isCompleted() ? 1 : 0, achievement.lastReportedDate);
                        FillAchievement(*static_cast<GcAchievementData*>(
                                            ScriptingArrayElementAddress(array, i, kAchievementRecordSize)),
                                        achievement);
                    }
                    InvokeGameCenterCallbackArray("AchievementCallbackWrapper", array);
                });
        });
}

// With a cache the report is decided at once. Without one the achievements are loaded first and
// the report continues in the completion, so progress and identifier are captured by value.
void AchievementWrapper::reportProgress(double progress, const std::string& identifier)
{
    if (HasAchievementProgressCache())
    {
        reportProgressWithCache(progress, identifier);
        return;
    }
    const ios::gamekit::GKAchievementClass* klass = GetGKAchievementClass();
    if (klass == nullptr)
        return;
    klass->loadAchievements(
        [progress, identifier](ios::gamekit::GKAchievementList achievements,
                               const ios::gamekit::NSErrorPtr& error)
        {
            if (error != nullptr || !achievements)
                return;
            {
                std::lock_guard<std::mutex> lock(s_CacheMutex);
                // Another load may have filled the cache while this one was under way; replacing
                // it could discard progress recorded since. The inner block ends before the report
                // because reportProgressWithCache locks the same mutex.
                if (!s_ProgressCache)
                    BuildCache(*achievements);
            }
            reportProgressWithCache(progress, identifier);
        });
}

void AchievementWrapper::reportProgressWithCache(double progress, const std::string& identifier)
{
    ios::gamekit::GKAchievementPtr achievement;
    {
        std::lock_guard<std::mutex> lock(s_CacheMutex);
        // The cache can have been reset since the caller looked, so an empty one is created rather
        // than dereferencing an absent map.
        if (!s_ProgressCache)
            s_ProgressCache.emplace();
        auto found = s_ProgressCache->find(identifier);
        if (found != s_ProgressCache->end())
        {
            const double stored = found->second->percentComplete;
            // Progress only rises. With 40 stored, a report of 30 or 40 is refused and 60 is
            // stored and sent; once 100 is stored, every report is refused.
            if (stored >= 100.0 || stored >= progress)
                achievement = nullptr;
            else
            {
                achievement = found->second;
                achievement->showsCompletionBanner = s_ShowCompletionBanner;
                achievement->percentComplete = progress;
            }
        }
        else if (const ios::gamekit::GKAchievementClass* klass = GetGKAchievementClass())
        {
            // An identifier not yet in the cache has nothing to compare with, so its first report
            // is sent whatever the value. The new object is stored for later comparisons.
            achievement = klass->initWithIdentifier(identifier);
            achievement->percentComplete = progress;
            achievement->showsCompletionBanner = s_ShowCompletionBanner;
            (*s_ProgressCache)[achievement->identifier.value_or("")] = achievement;
        }
    }
    // Null covers both a refused value and a missing GameKit class; managed code gets 0 in either
    // case.
    if (achievement == nullptr)
    {
        QueueGameCenterCallback("ProgressCallbackWrapper", 0);
        return;
    }
    try
    {
        reportSingleAchievement(
            achievement, [](const ios::gamekit::NSErrorPtr& error)
            { QueueGameCenterCallback("ProgressCallbackWrapper", error == nullptr ? 1 : 0); });
    }
    catch (const ios::gamekit::NSException& exception)
    {
        // The report never left: that is a failure, not a success.
        ios::SystemLog("Failed to report achievement %s\n", exception.what());
        QueueGameCenterCallback("ProgressCallbackWrapper", 0);
    }
}

void AchievementWrapper::reportSingleAchievement(const ios::gamekit::GKAchievementPtr& achievement,
                                                 std::function<void(ios::gamekit::NSErrorPtr)> completion)
{
    achievement->reportAchievement(std::move(completion));
}

void AchievementWrapper::showAchievementsUI()
{
    const ios::gamekit::GKGameCenterViewControllerClass* klass = GetGKGameCenterViewControllerClass();
    m_AchievementsView = klass != nullptr ? klass->init() : nullptr;
    // Leaving here comes before the focus change, so the application never loses focus to a view
    // that does not exist.
    if (m_AchievementsView == nullptr)
        return;
    // The handler captures this, so the wrapper must outlive the controller's use of it. It is set
    // before presenting so that no dismissal can be missed.
    m_AchievementsView->gameCenterViewControllerDidFinish =
        [this](ios::gamekit::GKGameCenterViewController* controller)
    { gameCenterViewControllerDidFinish(controller); };
    NotifyApplicationFocus(false);
    m_AchievementsView->PresentModally();
}

void AchievementWrapper::gameCenterViewControllerDidFinish(
    ios::gamekit::GKGameCenterViewController* controller)
{
    NotifyApplicationFocus(true);
    controller->Dismiss();
    // The call comes from inside this view's own handler: the released owner
    // is kept until the next one is released.
    static std::unique_ptr<AchievementWrapper> s_Released;
    std::lock_guard<std::mutex> lock(s_ViewMutex);
    // Moving the owner out leaves s_SharedView null, so the next request creates a new wrapper.
    // The assignment destroys the wrapper released by the previous dismissal, not the one now
    // running.
    if (s_SharedView.get() == this)
        s_Released = std::move(s_SharedView);
}
