// The timer manager: which window gets which WM_TIMER at which tick.
#include "OutsideTestSupport.h"
#include "TimerManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

using namespace outsidetest;

namespace
{
// Numbers from WM_USER upwards are left to the application, so the marker cannot be mistaken for
// WM_TIMER.
const UINT WM_TICK_DONE = WM_USER + 77;

// Drains what the windows were posted up to now: a marker posted behind the
// timer messages arrives after all of them.
void Drain(TestWindow& window)
{
    // Markers of earlier calls stay counted, so the wait is for a higher count rather than for the
    // first marker.
    const int nBefore = window.Count(WM_TICK_DONE);
    PostMessageA(window.Handle(), WM_TICK_DONE, 0, 0);
    // A failed ASSERT leaves just this function; the calling test goes on with its next statement.
    ASSERT_TRUE(PumpUntil([&] { return window.Count(WM_TICK_DONE) > nBefore; }, 5000));
}

enum StepKind
{
    REGISTER,
    DELETE_ONE,
    DELETE_ALL,
    TICK
};

// Fields left out of the braces become zero, so {TICK} is complete and {DELETE_ALL, 0} needs no
// id.
struct Step
{
    StepKind nKind;
    int nWindow; // 0 is window A, 1 window B
    UINT nUnitId;
    int nTicks;
};

struct TimerCase
{
    const char* pszName;
    std::vector<Step> steps;
    // "tick:window:id" of every WM_TIMER in order of arrival.
    const char* pszExpected;
    // Counted over both windows together.
    int nUnitsAtEnd;
};

// clang-format off
const TimerCase s_timerCases[] = {
    {"RepeatsUntilDeleted", {{REGISTER, 0, 7, 2}, {TICK}, {TICK}, {TICK}, {TICK}, {TICK}, {TICK}},
     "2:A:7 4:A:7 6:A:7", 1},
    {"TicksBelowOneCountOne", {{REGISTER, 0, 1, 0}, {REGISTER, 0, 2, -5}, {TICK}, {TICK}},
     "1:A:1 1:A:2 2:A:1 2:A:2", 2},
    {"RegisteringAgainRestartsOneUnit", {{REGISTER, 0, 5, 3}, {TICK}, {TICK}, {REGISTER, 0, 5, 2}, {TICK}, {TICK}, {TICK}, {TICK}},
     "4:A:5 6:A:5", 1},
    {"DeleteOneKeepsTheOthers", {{REGISTER, 0, 1, 1}, {REGISTER, 0, 2, 1}, {TICK}, {DELETE_ONE, 0, 1}, {TICK}},
     "1:A:1 1:A:2 2:A:2", 1},
    {"DeleteAllOfOneWindow", {{REGISTER, 0, 1, 1}, {REGISTER, 0, 2, 2}, {REGISTER, 1, 1, 1}, {TICK}, {DELETE_ALL, 0}, {TICK}},
     "1:A:1 1:B:1 2:B:1", 1},
    {"SameIdOnTwoWindows", {{REGISTER, 0, 3, 1}, {REGISTER, 1, 3, 2}, {TICK}, {TICK}, {DELETE_ONE, 1, 3}, {TICK}},
     "1:A:3 2:A:3 2:B:3 3:A:3", 1},
    {"IdsKeepAll32Bits", {{REGISTER, 0, 65635, 1}, {REGISTER, 0, 99, 1}, {REGISTER, 0, 0x80000001u, 1}, {TICK}, {DELETE_ONE, 0, 99}, {TICK}},
     "1:A:65635 1:A:99 1:A:2147483649 2:A:65635 2:A:2147483649", 2},
    {"DeletingAnUnknownUnitChangesNothing", {{REGISTER, 0, 4, 1}, {DELETE_ONE, 0, 5}, {DELETE_ONE, 1, 4}, {DELETE_ALL, 1}, {TICK}},
     "1:A:4", 1},
};
// clang-format on

class TimerTableTest : public ::testing::TestWithParam<TimerCase>
{
};

// Plays the steps on one manager and two windows. A tick is a call of AlternateTest, not a passing
// of time, so the expected string can name the exact tick of each message.
TEST_P(TimerTableTest, MessagesMatch)
{
    const TimerCase& tc = GetParam();
    TestWindow windows[2];
    CTimerManager manager;
    std::ostringstream out;
    int nTick = 0;
    // How many recorded messages of each window have been looked at, so that a tick writes out
    // just what is new.
    size_t seen[2] = {0, 0};
    for (const Step& step : tc.steps)
    {
        HWND hWnd = windows[step.nWindow].Handle();
        switch (step.nKind)
        {
        case REGISTER:
            EXPECT_TRUE(manager.RegisterUnit(windows[step.nWindow].Wnd(), step.nUnitId, step.nTicks));
            break;
        case DELETE_ONE:
            manager.DeleteUnit(hWnd, step.nUnitId);
            break;
        case DELETE_ALL:
            manager.DeleteUnit(windows[step.nWindow].Wnd());
            break;
        case TICK:
            // Raised before the call, so the first tick is number 1 and a unit registered for 2
            // ticks fires at 2, 4 and 6.
            nTick++;
            manager.AlternateTest();
            // Both windows get their posts before the markers, which come last.
            Drain(windows[0]);
            Drain(windows[1]);
            // Ordered by the table, A before B inside a tick.
            for (int w = 0; w < 2; w++)
            {
                for (; seen[w] < windows[w].messages.size(); seen[w]++)
                {
                    const RecordedMessage& m = windows[w].messages[seen[w]];
                    // The list also holds the markers from Drain and whatever else the window
                    // received.
                    if (m.nMessage != WM_TIMER)
                        continue;
                    EXPECT_EQ(0, m.lParam);
                    // The position is 0 before the first entry, which keeps a blank from standing
                    // in front of it.
                    out << (out.tellp() > 0 ? " " : "") << nTick << ":" << (w == 0 ? "A" : "B") << ":"
                        << static_cast<unsigned long>(m.wParam);
                }
            }
            break;
        }
    }
    EXPECT_EQ(tc.pszExpected, out.str());
    EXPECT_EQ(tc.nUnitsAtEnd, manager.GetUnitCount());
}

// gtest builds the test names from pszName, so the names must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Tessivan, TimerTableTest, ::testing::ValuesIn(s_timerCases),
                         [](const ::testing::TestParamInfo<TimerCase>& info) { return info.param.pszName; });

// The handler runs while Drain pumps, after AlternateTest has returned, and changes the manager's
// units from there. Unit 2 would have been due at tick 2, so its absence proves the deletion.
TEST(TessivanTest, HandlerDeletesItsOwnAndAnotherUnit)
{
    TestWindow window;
    CTimerManager manager;
    std::vector<UINT> received;
    window.handler = [&](UINT nMessage, WPARAM wParam, LPARAM)
    {
        if (nMessage != WM_TIMER)
            return;
        received.push_back(static_cast<UINT>(wParam));
        if (wParam == 1)
        {
            manager.DeleteUnit(window.Handle(), 1);
            manager.DeleteUnit(window.Handle(), 2);
            manager.RegisterUnit(window.Handle(), 3, 1);
        }
    };
    manager.RegisterUnit(window.Handle(), 1, 1);
    manager.RegisterUnit(window.Handle(), 2, 2);
    for (int i = 0; i < 3; i++)
    {
        manager.AlternateTest();
        Drain(window);
    }
    // Tick 1: unit 1 fires and its handler deletes 1 and 2 and adds 3; ticks 2 and 3: unit 3.
    EXPECT_EQ((std::vector<UINT>{1, 3, 3}), received);
    EXPECT_EQ(1, manager.GetUnitCount(window.Handle()));
}

TEST(TessivanTest, DestroyedWindowGetsNothingAndIsDropped)
{
    TestWindow keep;
    auto gone = std::make_unique<TestWindow>();
    // Kept apart because the window object is gone when the handle is asked about later.
    const HWND hGone = gone->Handle();
    CTimerManager manager;
    manager.RegisterUnit(hGone, 5, 1);
    manager.RegisterUnit(hGone, 6, 3);
    manager.RegisterUnit(keep.Handle(), 5, 1);
    int nGoneTimers = 0;
    gone->handler = [&](UINT nMessage, WPARAM, LPARAM) { nGoneTimers += nMessage == WM_TIMER ? 1 : 0; };
    // Destroyed without deleting its units.
    gone.reset();
    // Destroying a window does not tell the manager. Its units are still counted until the next
    // tick, which drops both, even unit 6 that was not due before tick 3.
    EXPECT_EQ(3, manager.GetUnitCount());
    manager.AlternateTest();
    Drain(keep);
    EXPECT_EQ(0, nGoneTimers);
    EXPECT_EQ(0, manager.GetUnitCount(hGone));
    EXPECT_EQ(1, manager.GetUnitCount());
    EXPECT_EQ(1, keep.Count(WM_TIMER));
}

// Here the message is already in the queue when the window goes. Windows discards the posted
// messages of a destroyed window, so the handler must not see it.
TEST(TessivanTest, WindowDestroyedAfterThePostGetsNothing)
{
    TestWindow keep;
    auto gone = std::make_unique<TestWindow>();
    CTimerManager manager;
    int nGoneTimers = 0;
    gone->handler = [&](UINT nMessage, WPARAM, LPARAM) { nGoneTimers += nMessage == WM_TIMER ? 1 : 0; };
    manager.RegisterUnit(gone->Handle(), 5, 1);
    manager.AlternateTest();
    gone.reset();
    Drain(keep);
    EXPECT_EQ(0, nGoneTimers);
}

TEST(TessivanTest, WindowWithoutHandleIsRefused)
{
    CTimerManager manager;
    // An object whose window was never created, so it has no handle to post to.
    CWnd empty;
    EXPECT_FALSE(manager.RegisterUnit(&empty, 1, 1));
    // The cast picks the overload taking a window object; a bare nullptr would fit a handle as
    // well.
    EXPECT_FALSE(manager.RegisterUnit(static_cast<CWnd*>(nullptr), 1, 1));
    EXPECT_EQ(0, manager.GetUnitCount());
    // A tick without any units must pass quietly.
    manager.AlternateTest();
}

// The id 65635 is 65536 + 99. If ids were cut to 16 bits it would become 99, so the query for 99
// has to answer -1.
TEST(TessivanTest, TicksLeftCountDown)
{
    TestWindow window;
    CTimerManager manager;
    manager.RegisterUnit(window.Handle(), 65635, 3);
    EXPECT_EQ(3, manager.GetTicksLeft(window.Handle(), 65635));
    manager.AlternateTest();
    EXPECT_EQ(2, manager.GetTicksLeft(window.Handle(), 65635));
    EXPECT_EQ(-1, manager.GetTicksLeft(window.Handle(), 99));
    char szVersion[16] = {};
    CTimerManager::GetVersion(szVersion);
    EXPECT_STREQ("2.1", szVersion);
    // A null buffer must be put up with.
    CTimerManager::GetVersion(nullptr);
    Drain(window);
}
}
