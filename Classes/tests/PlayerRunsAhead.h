// Player runs that the tests of one process read, made side by side by one
// planner for the whole process. Each file plans its runs at the program's
// start (a `Plan` at namespace scope): a name, the maker that makes the run
// and whether the process's selected tests will ask for it (asked once the
// test filter is known). The process's planner starts every selected run of
// every file before the first test (another planner at its first ask, the
// asked one first), each on a thread of its own, with at most a few players
// at a time (kAtOnce): a run a test has asked for takes the next free
// player, or one kept for the asks (kForAsks) when all are taken, and the
// others follow, the longest first. Each ask waits for its own run
// only. A run is made once and kept for the process.
//
// Threading: plans come from the static initialisers (one thread, before
// main); asks from any thread. m_Mutex guards every field but m_AtOnce and m_ForAsks; a
// maker runs without it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

namespace player_runs
{
// Whether the process's test filter selects a test of `suite` named `test`
// (for a value-parameterised test: whose parameter prints as `test`), or any
// test of the suite when `test` is empty.
inline bool Selected(const std::string& suite, const std::string& test = {})
{
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    for (int i = 0; i < unit.total_test_suite_count(); ++i)
    {
        const testing::TestSuite& tests = *unit.GetTestSuite(i);
        if (tests.name() != suite)
            continue;
        for (int j = 0; j < tests.total_test_count(); ++j)
        {
            const testing::TestInfo& info = *tests.GetTestInfo(j);
            if (!info.should_run())
                continue;
            if (test.empty() || info.name() == test ||
                (info.value_param() != nullptr && info.value_param() == test))
                return true;
        }
    }
    return false;
}

class RunsAhead
{
public:
    // At most kAtOnce players make runs ahead, and kForAsks more make the
    // runs tests wait for when those are all taken (a test waits for one run
    // at a time, as a test that makes its own player does). Under
    // ThreadSanitizer a player takes several times the memory: two at a time
    // there, and none more.
#if defined(__SANITIZE_THREAD__)
    static constexpr int kAtOnce = 2;
    static constexpr int kForAsks = 0;
#else
    static constexpr int kAtOnce = 3;
    static constexpr int kForAsks = 1;
#endif

    // With `forTheTests` the planner starts its selected runs before the
    // process's first test and waits for them after its last (a run still
    // being made must not outlive the program's statics).
    explicit RunsAhead(int atOnce = kAtOnce, int forAsks = kForAsks, bool forTheTests = false)
        : m_AtOnce(atOnce < 1 ? 1 : atOnce), m_ForAsks(forAsks < 0 ? 0 : forAsks)
    {
        if (forTheTests)
            testing::AddGlobalTestEnvironment(new ForTheTests(*this));
    }

    // The planner of the process, which every file's plans join.
    static RunsAhead& Process()
    {
        static RunsAhead process(kAtOnce, kForAsks, true);
        return process;
    }

    // Plans a run of type Run under a name no other run has; `selected`
    // says, when first asked, whether the process's tests will ask for it;
    // `seconds`, about how long the run takes beside the others, puts the
    // longest first among the runs made ahead (the shorter then fill the
    // players as they come free). A name planned twice fails every ask for
    // it.
    template <typename Run>
    void Plan(const std::string& name, std::function<std::unique_ptr<Run>()> make,
              std::function<bool()> selected, double seconds = 0)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Planned.count(name))
        {
            m_Twice.emplace(name);
            return;
        }
        const auto shorter =
            std::find_if(m_Order.begin(), m_Order.end(),
                         [&](const std::string& other) { return m_Planned.at(other).seconds < seconds; });
        m_Order.insert(shorter, name);
        m_Planned.emplace(name, Planned{std::type_index(typeid(Run)),
                                        [make = std::move(make)]() -> std::shared_ptr<const void>
                                        { return std::shared_ptr<const Run>(make()); },
                                        std::move(selected), seconds});
    }

    // The run of that name, made at most once; a name never planned (or
    // planned twice, or as another type) fails the asking test and answers
    // nothing.
    template <typename Run> const Run* Get(const std::string& name)
    {
        std::shared_future<std::shared_ptr<const void>> run;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            const auto planned = m_Planned.find(name);
            if (planned == m_Planned.end() || m_Twice.count(name) ||
                planned->second.type != std::type_index(typeid(Run)))
            {
                ADD_FAILURE() << "no run of this type is planned under the name " << name
                              << (m_Twice.count(name) ? " (it is planned twice)" : "");
                return nullptr;
            }
            m_Asked.insert(name);
            StartLocked(name);
            StartSelectedLocked();
            run = m_Started.at(name);
        }
        // A run waiting for a player may now go first.
        m_Free.notify_all();
        return static_cast<const Run*>(run.get().get());
    }

    // Starts every selected run not started yet (the first time only: the
    // selection is the process's).
    void StartSelected()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        StartSelectedLocked();
    }

    // Waits for every run started, asked for or not.
    void WaitForAll()
    {
        std::vector<std::shared_future<std::shared_ptr<const void>>> started;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            for (const auto& [name, run] : m_Started)
                started.push_back(run);
        }
        for (const std::shared_future<std::shared_ptr<const void>>& run : started)
            run.wait();
    }

private:
    // Starts the selected runs before the first test and waits for them
    // after the last.
    class ForTheTests : public testing::Environment
    {
    public:
        explicit ForTheTests(RunsAhead& runs) : m_Runs(runs) {}
        void SetUp() override { m_Runs.StartSelected(); }
        void TearDown() override { m_Runs.WaitForAll(); }

    private:
        RunsAhead& m_Runs;
    };

    struct Planned
    {
        std::type_index type;
        std::function<std::shared_ptr<const void>()> make;
        std::function<bool()> selected;
        double seconds;
    };

    void StartSelectedLocked()
    {
        if (m_SelectionStarted)
            return;
        m_SelectionStarted = true;
        for (const std::string& name : m_Order)
            if (!m_Twice.count(name) && m_Planned.at(name).selected())
                StartLocked(name);
    }

    // A started run waits for a free player, then is made.
    void StartLocked(const std::string& name)
    {
        if (m_Started.count(name))
            return;
        m_Waiting.push_back(name);
        m_Started.emplace(name, std::async(std::launch::async, [this, name] { return Make(name); }).share());
    }

    // A run a test has asked for goes before the runs made ahead, in the
    // order they started, and takes the player kept for the asks when the
    // others are all taken.
    std::shared_ptr<const void> Make(const std::string& name)
    {
        bool forAnAsk = false;
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Free.wait(lock,
                        [&]
                        {
                            if (NextLocked() != name)
                                return false;
                            forAnAsk = m_Making >= m_AtOnce;
                            return !forAnAsk || (m_Asked.count(name) && m_MakingForAsks < m_ForAsks);
                        });
            m_Waiting.erase(std::find(m_Waiting.begin(), m_Waiting.end(), name));
            ++(forAnAsk ? m_MakingForAsks : m_Making);
        }
        // The next in line may take another free player.
        m_Free.notify_all();
        std::shared_ptr<const void> made = m_Planned.at(name).make();
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            --(forAnAsk ? m_MakingForAsks : m_Making);
        }
        m_Free.notify_all();
        return made;
    }

    // The waiting run to make next: the first asked for, else the first.
    const std::string& NextLocked() const
    {
        for (const std::string& name : m_Waiting)
            if (m_Asked.count(name))
                return name;
        return m_Waiting.front();
    }

    const int m_AtOnce;
    const int m_ForAsks;
    std::mutex m_Mutex;
    std::condition_variable m_Free;
    bool m_SelectionStarted = false;
    int m_Making = 0;
    int m_MakingForAsks = 0;
    std::vector<std::string> m_Waiting;
    std::set<std::string> m_Asked;
    std::vector<std::string> m_Order;
    std::map<std::string, Planned> m_Planned;
    std::set<std::string> m_Twice;
    // Last, so that it goes first: its futures wait for their runs, which
    // use the members above.
    std::map<std::string, std::shared_future<std::shared_ptr<const void>>> m_Started;
};

// A run planned in the process's planner from a file's static initialisers,
// and asked for by the file's tests.
template <typename Run> class Plan
{
public:
    Plan(std::string name, std::function<std::unique_ptr<Run>()> make, std::function<bool()> selected,
         double seconds = 0)
        : m_Name(std::move(name))
    {
        RunsAhead::Process().Plan<Run>(m_Name, std::move(make), std::move(selected), seconds);
    }

    // The run, made once for the process; an empty run when it could not be
    // made (the asking test has failed).
    const Run& Get() const
    {
        static const Run none;
        const Run* run = RunsAhead::Process().Get<Run>(m_Name);
        return run != nullptr ? *run : none;
    }

private:
    std::string m_Name;
};
} // namespace player_runs
