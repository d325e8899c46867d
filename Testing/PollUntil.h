#pragma once

#include <chrono>
#include <thread>

// Polls a condition every millisecond until it holds or ten seconds have
// passed (sanitizer builds on a loaded machine are slow); true when it held.
// For tests that wait for other threads to reach a state.
template <class Condition> bool BecomesTrue(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
