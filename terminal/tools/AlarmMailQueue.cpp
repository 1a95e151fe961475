/*
 * Alarm mails leave the calling thread through a locked queue that one worker, started on demand,
 * empties in order. Add stores a mail and starts the worker; AlarmMailThread takes one mail at a
 * time and sends it with the lock released, so callers never wait for the mail exchange. Stop
 * raises a flag and waits for the worker's own end flag. One condition variable carries all these
 * signals, so each wait tests its own predicate. Add uses shared_from_this, so a std::shared_ptr
 * must own the object before the first call.
 */
#include "AlarmMailQueue.h"

#include "AlarmManager.h"
#include "SendMail.h"

#include <chrono>
#include <vector>

CAlarmMailQueue::CAlarmMailQueue() : m_nPending(0), m_nSent(0), m_bStopping(false), m_bStopped(false)
{
}

CAlarmMailQueue::~CAlarmMailQueue()
{
    // Only the last owner gets here: the worker holds a share while it runs.
    if (m_thread.joinable())
    {
        // A thread cannot join itself: when the worker drops the last share, this destructor runs
        // on the worker.
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
}

void CAlarmMailQueue::Add(const CString& strFolder, const CString& strText)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bStopping)
        return;
    m_mails.push_back(std::make_pair(strFolder, strText));
    m_nPending++;
    if (!m_thread.joinable())
    {
        std::shared_ptr<CAlarmMailQueue> pSelf = shared_from_this();
        m_thread = std::thread([pSelf]() { pSelf->AlarmMailThread(); });
    }
    m_changed.notify_all();
}

int CAlarmMailQueue::GetPending() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nPending;
}

int CAlarmMailQueue::GetSentCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nSent;
}

void CAlarmMailQueue::AlarmMailThread()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;)
    {
        m_changed.wait(lock, [this]() { return !m_mails.empty() || m_bStopping; });
        // Empty at this point means that Stop was called. Mails queued before Stop are still sent
        // first.
        if (m_mails.empty())
            break;
        std::pair<CString, CString> mail = m_mails.front();
        m_mails.pop_front();
        lock.unlock();
        {
            CSendMail sender(NULL);
            std::vector<char> folder(size_t(mail.first.GetLength()) + 1);
            memcpy(folder.data(), (LPCTSTR)mail.first, folder.size());
            sender.SetIniPath(folder.data());
            sender.SendEamil(g_szAlarmMailSubject, mail.second);
        }
        lock.lock();
        m_nPending--;
        m_nSent++;
        m_changed.notify_all();
    }
    m_bStopped = true;
    m_changed.notify_all();
}

void CAlarmMailQueue::Stop(DWORD dwMilliseconds)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_bStopping = true;
    m_changed.notify_all();
    if (!m_thread.joinable())
        return;
    // The wait gives up the mutex, which the worker needs in order to finish and set m_bStopped.
    const bool bDone = m_changed.wait_for(lock, std::chrono::milliseconds(dwMilliseconds),
                                          [this]() { return m_bStopped; });
    lock.unlock();
    if (bDone)
        m_thread.join();
    else
    {
        // The worker still talks to a silent server: it ends by itself and
        // keeps its share of the queue until then.
        m_thread.detach();
    }
}
