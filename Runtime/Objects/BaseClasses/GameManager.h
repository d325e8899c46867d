#pragma once

#include "Runtime/Objects/BaseClasses/Object.h"

// Base of every manager that lives in the game-manager table. Managers derive
// from Object directly. Main thread only.
class GameManager : public Object
{
public:
    static constexpr int kClassID = 9;

    GameManager(MemoryLabel label, CreationMode mode) : Object(label, mode) {}
    ~GameManager() override = default;

    // Empties every table slot that holds this manager.
    void CleanupBeforeDestroy() override;
    int GetClassID() const override { return kClassID; }

    virtual bool IsValidManager() const { return true; }
    // Called on the network managers (table slots 13 and 14) when the
    // application quits and once per frame.
    virtual void QuitNotice() {}
    virtual void FrameUpdate() {}

    static void RegisterClass();
};

// Base of the project-wide managers (table slots 0 to 22).
class GlobalGameManager : public GameManager
{
public:
    static constexpr int kClassID = 6;

    GlobalGameManager(MemoryLabel label, CreationMode mode) : GameManager(label, mode) {}
    ~GlobalGameManager() override = default;

    const char* GetName() const override;
    int GetClassID() const override { return kClassID; }

    static void RegisterClass();
};

// Base of the per-scene managers (table slots 23 to 26).
class LevelGameManager : public GameManager
{
public:
    static constexpr int kClassID = 3;

    LevelGameManager(MemoryLabel label, CreationMode mode) : GameManager(label, mode) {}
    ~LevelGameManager() override = default;

    const char* GetName() const override;
    int GetClassID() const override { return kClassID; }

    static void RegisterClass();
};
