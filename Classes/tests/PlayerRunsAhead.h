// Player runs that several tests of one process read, made side by side.
// Each run is planned under a name with the maker that makes it and whether
// the process's selected tests will ask for it. The first ask starts every
// selected run (the asked one first), each on a thread of its own, with at
// most a few players at a time (kAtOnce) in the order they started; each
// ask then waits for its own run only. A run is made once and kept for the
// process.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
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

template <typename Run> class RunsAhead
{
public:
    struct Planned
    {
        std::string name;
        std::function<std::unique_ptr<Run>()> make;
        bool selected = false;
    };

    // Under ThreadSanitizer a player takes several times the memory: two at
    // a time there.
#if defined(__SANITIZE_THREAD__)
    static constexpr int kAtOnce = 2;
#else
    static constexpr int kAtOnce = 3;
#endif

    explicit RunsAhead(std::vector<Planned> planned, int atOnce = kAtOnce) : m_AtOnce(atOnce < 1 ? 1 : atOnce)
    {
        for (Planned& run : planned)
            m_Order.push_back(run.name), m_Planned.emplace(run.name, std::move(run));
    }

    // The run of that name, made at most once; a name never planned fails
    // the asking test and answers nothing.
    const Run* Get(const std::string& name)
    {
        std::shared_future<std::unique_ptr<Run>> run;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (!m_Planned.count(name))
            {
                ADD_FAILURE() << "no run is planned under the name " << name;
                return nullptr;
            }
            const bool first = m_Started.empty();
            StartLocked(name);
            if (first)
                for (const std::string& other : m_Order)
                    if (m_Planned.at(other).selected)
                        StartLocked(other);
            run = m_Started.at(name);
        }
        return run.get().get();
    }

private:
    void StartLocked(const std::string& name)
    {
        if (m_Started.count(name))
            return;
        const long long ticket = m_Tickets++;
        const std::function<std::unique_ptr<Run>()>& make = m_Planned.at(name).make;
        m_Started.emplace(name, std::async(std::launch::async,
                                           [this, ticket, &make]
                                           {
                                               {
                                                   std::unique_lock<std::mutex> lock(m_Mutex);
                                                   m_Free.wait(lock, [&]
                                                               { return ticket < m_Finished + m_AtOnce; });
                                               }
                                               std::unique_ptr<Run> made = make();
                                               {
                                                   std::lock_guard<std::mutex> lock(m_Mutex);
                                                   ++m_Finished;
                                               }
                                               m_Free.notify_all();
                                               return made;
                                           })
                                    .share());
    }

    const int m_AtOnce;
    std::mutex m_Mutex;
    std::condition_variable m_Free;
    long long m_Tickets = 0;
    long long m_Finished = 0;
    std::vector<std::string> m_Order;
    std::map<std::string, Planned> m_Planned;
    // Last, so that it goes first: its futures wait for their runs, which
    // use the members above.
    std::map<std::string, std::shared_future<std::unique_ptr<Run>>> m_Started;
};
} // namespace player_runs
