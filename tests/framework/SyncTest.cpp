/*
 * Checks the locking classes mostly by trying a lock from a second thread, because the owner of a
 * critical section or mutex may take it again and would notice nothing. OnOtherThread runs one
 * such attempt and waits for its result. Timeouts of 20 or 30 ms stand for "held elsewhere", and
 * Lock(0) asks for the state without waiting. The last tests hand several objects to CMultiLock,
 * which waits for one or all of them and records which it holds.
 */
#include "Sync.h"
#include <gtest/gtest.h>
#include <atomic>
#include <string>
#include <thread>

namespace
{
// A suffix that makes object names unique per test run.
std::string UniqueSuffix()
{
    // The process id separates runs that overlap, the tick count a later run that gets the same
    // id. The text is plain ASCII, so NamedMutexIsShared can widen it char by char.
    return std::to_string(GetCurrentProcessId()) + "_" + std::to_string(GetTickCount());
}

// Runs pfn on another thread and gives its result.
template <typename Fn>
auto OnOtherThread(Fn fn) -> decltype(fn())
{
    // The result type needs a default value and cannot be void. join comes before the read, so
    // result needs no lock and the references captured by fn stay valid.
    decltype(fn()) result{};
    std::thread worker([&] { result = fn(); });
    worker.join();
    return result;
}
} // namespace

TEST(SyncTest, CriticalSectionKeepsCountersExact)
{
    CCriticalSection section;
    long nCounter = 0; // plain on purpose: only the lock protects it
    auto work = [&]
    {
        for (int i = 0; i < 200000; ++i)
        {
            // TRUE takes the lock at once, and the destructor releases it at the end of each pass.
            // Two threads with 200000 passes each must give exactly 400000.
            CSingleLock lock(&section, TRUE);
            ++nCounter;
        }
    };
    std::thread t1(work), t2(work);
    t1.join();
    t2.join();
    EXPECT_EQ(400000, nCounter);
}

TEST(SyncTest, CriticalSectionTimeoutWhileHeldElsewhere)
{
    CCriticalSection section;
    ASSERT_TRUE(section.Lock());
    EXPECT_FALSE(OnOtherThread([&] { return section.Lock(30); }));
    section.Unlock();
    EXPECT_TRUE(OnOtherThread(
        [&]
        {
            BOOL bLocked = section.Lock(30);
            // Ownership belongs to the thread, so the worker has to unlock before it ends.
            if (bLocked)
                section.Unlock();
            return bLocked;
        }));
}

TEST(SyncTest, MutexExcludesOtherThreads)
{
    CMutex mutex(TRUE); // owned by this thread from the start
    EXPECT_FALSE(OnOtherThread([&] { return mutex.Lock(30); }));
    // The owner may take it again (recursion).
    EXPECT_TRUE(mutex.Lock(0));
    // Ownership was taken twice, at construction and by Lock(0), so it takes two unlocks to free
    // the mutex.
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_TRUE(OnOtherThread(
        [&]
        {
            CSingleLock lock(&mutex);
            return lock.Lock(1000) && lock.IsLocked(); // released again by the lock's destructor
        }));
    EXPECT_TRUE(mutex.Lock(0));
    mutex.Unlock();
}

TEST(SyncTest, NamedMutexIsShared)
{
    std::string strSuffix = UniqueSuffix();
    std::string strName = "行情互斥_" + strSuffix;
    CMutex first(FALSE, strName.c_str());
    ASSERT_NE(nullptr, (HANDLE)first);
    EXPECT_FALSE(first.AlreadyExisted());
    CMutex second(FALSE, strName.c_str());
    EXPECT_TRUE(second.AlreadyExisted());

    ASSERT_TRUE(first.Lock(0));
    // Two objects with the same name refer to one system mutex, so holding first blocks second.
    EXPECT_FALSE(OnOtherThread([&] { return second.Lock(30); }));
    first.Unlock();

    // The name reaches the system as the UTF-16 of the GBK text.
    std::wstring strWide = L"行情互斥_" + std::wstring(strSuffix.begin(), strSuffix.end());
    HANDLE hOpened = OpenMutexW(SYNCHRONIZE, FALSE, strWide.c_str());
    EXPECT_NE(nullptr, hOpened);
    if (hOpened)
        CloseHandle(hOpened);
}

TEST(SyncTest, SingleLockReleasesInDestructor)
{
    CMutex mutex;
    {
        CSingleLock lock(&mutex, TRUE);
        EXPECT_TRUE(lock.IsLocked());
        EXPECT_FALSE(OnOtherThread([&] { return mutex.Lock(20); }));
        EXPECT_TRUE(lock.Unlock());
        EXPECT_FALSE(lock.IsLocked());
        // Takes the lock again so that the destructor has something to release.
        EXPECT_TRUE(lock.Lock());
    }
    EXPECT_TRUE(OnOtherThread(
        [&]
        {
            BOOL bLocked = mutex.Lock(100);
            if (bLocked)
                mutex.Unlock();
            return bLocked;
        }));
}

TEST(SyncTest, ManualResetEvent)
{
    CEvent event(TRUE, TRUE); // signalled, manual reset
    EXPECT_TRUE(event.Lock(0));
    EXPECT_TRUE(event.Lock(0)); // stays signalled
    EXPECT_TRUE(event.ResetEvent());
    EXPECT_FALSE(event.Lock(0));

    // A waiter on another thread is released by SetEvent.
    std::atomic<bool> bWaiting(false);
    std::thread waiter(
        [&]
        {
            bWaiting = true;
            EXPECT_TRUE(event.Lock(5000));
        });
    while (!bWaiting)
        Sleep(1);
    // bWaiting is set just before the wait, so the pause gives the thread time to enter it. If
    // SetEvent still came first, the test would pass, because a manual-reset event stays
    // signalled.
    Sleep(20);
    EXPECT_TRUE(event.SetEvent());
    waiter.join();
    EXPECT_TRUE(event.Lock(0));

    // Pulsing with nobody waiting leaves the event reset.
    event.ResetEvent();
    EXPECT_TRUE(event.PulseEvent());
    EXPECT_FALSE(event.Lock(0));
}

TEST(SyncTest, AutoResetEventWakesOneWaiter)
{
    CEvent event; // not signalled, auto reset
    EXPECT_FALSE(event.Lock(0));
    event.SetEvent();
    EXPECT_TRUE(event.Lock(0));
    // The successful wait before this used up the signal.
    EXPECT_FALSE(event.Lock(0));

    std::atomic<int> nWoken(0);
    auto waiter = [&]
    {
        if (event.Lock(300))
            ++nWoken;
    };
    std::thread t1(waiter), t2(waiter);
    // Far shorter than the 300 ms of the waiters. One signal lets one of them through, and the
    // other runs into its timeout.
    Sleep(50);
    event.SetEvent();
    t1.join();
    t2.join();
    EXPECT_EQ(1, nWoken.load());
}

TEST(SyncTest, Semaphore)
{
    CSemaphore semaphore(2, 3);
    EXPECT_TRUE(semaphore.Lock(0));
    EXPECT_TRUE(semaphore.Lock(0));
    EXPECT_FALSE(semaphore.Lock(0));
    LONG lPrevious = -1;
    // The count goes from 0 to 2 and the previous value 0 is reported; the next Unlock brings it
    // to the maximum of 3.
    EXPECT_TRUE(semaphore.Unlock(2, &lPrevious));
    EXPECT_EQ(0, lPrevious);
    EXPECT_TRUE(semaphore.Unlock());
    EXPECT_FALSE(semaphore.Unlock()); // above the maximum of 3
    EXPECT_TRUE(OnOtherThread([&] { return semaphore.Lock(0); }));
}

TEST(SyncTest, MultiLockWaitsForAnyOrAll)
{
    // Both are manual-reset, so a successful wait does not clear them.
    CEvent event0(FALSE, TRUE), event1(FALSE, TRUE);
    CSyncObject* objects[2] = {&event0, &event1};
    {
        CMultiLock lock(objects, 2);
        EXPECT_EQ(DWORD(WAIT_TIMEOUT), lock.Lock(0, FALSE));
        event1.SetEvent();
        EXPECT_EQ(DWORD(WAIT_OBJECT_0 + 1), lock.Lock(0, FALSE));
        EXPECT_FALSE(lock.IsLocked(0));
        EXPECT_TRUE(lock.IsLocked(1));
        // event0 is still not signalled, so waiting for all fails. The hold on event1 from the
        // earlier call remains, and Unlock below releases it.
        EXPECT_EQ(DWORD(WAIT_TIMEOUT), lock.Lock(0, TRUE));
        EXPECT_TRUE(lock.Unlock());
        EXPECT_FALSE(lock.IsLocked(1));
    }

    // Wait for all, satisfied from another thread.
    event1.ResetEvent();
    CMultiLock lockAll(objects, 2);
    std::thread setter(
        [&]
        {
            Sleep(20);
            event0.SetEvent();
            Sleep(20);
            event1.SetEvent();
        });
    DWORD dwResult = lockAll.Lock(5000, TRUE);
    setter.join();
    // The subtraction is unsigned, so one comparison also rules out WAIT_TIMEOUT and WAIT_FAILED,
    // which are both far above 1.
    EXPECT_LT(dwResult - WAIT_OBJECT_0, 2u);
    EXPECT_TRUE(lockAll.IsLocked(0));
    EXPECT_TRUE(lockAll.IsLocked(1));
    EXPECT_FALSE(lockAll.IsLocked(2));
}

TEST(SyncTest, MultiLockWithMutexesAndCriticalSection)
{
    CMutex mutex0, mutex1;
    CSyncObject* objects[2] = {&mutex0, &mutex1};
    {
        CMultiLock lock(objects, 2, TRUE);
        EXPECT_TRUE(lock.IsLocked(0));
        EXPECT_TRUE(lock.IsLocked(1));
        EXPECT_FALSE(OnOtherThread([&] { return mutex1.Lock(20); }));
    }
    // Released by the destructor.
    EXPECT_TRUE(OnOtherThread(
        [&]
        {
            BOOL bLocked = mutex0.Lock(100) && mutex1.Lock(100);
            mutex0.Unlock();
            mutex1.Unlock();
            return bLocked;
        }));

    CCriticalSection section;
    CSyncObject* mixed[2] = {&mutex0, &section};
    CMultiLock lockMixed(mixed, 2);
    // A critical section has no handle that the system can wait on, so a set containing one fails
    // at once.
    EXPECT_EQ(DWORD(WAIT_FAILED), lockMixed.Lock(0));
}
