#pragma once
// CAlarmMailQueue: the one worker thread that sends the alarm mails in the
// order they came. Each mail is a copy of its settings folder and text; the
// worker touches nothing else. The manager and the worker share the queue, so
// a worker still inside a slow exchange after Stop keeps what it uses.
#include "FrameworkDefs.h"
#include "String.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

class CAlarmMailQueue : public std::enable_shared_from_this<CAlarmMailQueue>
{
public:
    CAlarmMailQueue();
    ~CAlarmMailQueue();

    // Queues one mail (folder of SendMail.ini with its backslash, body); the
    // worker starts with the first mail. Nothing after Stop.
    void Add(const CString& strFolder, const CString& strText);
    // Mails queued or being sent.
    int GetPending() const;
    // Mails the worker has handed to the mail library.
    int GetSentCount() const;
    // Lets the worker finish the queue, waiting at most dwMilliseconds; a
    // worker that is not done by then is left to end on its own.
    void Stop(DWORD dwMilliseconds);

private:
    // The worker thread's routine: sends the queued mails until Stop empties it.
    void AlarmMailThread();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::pair<CString, CString>> m_mails;
    std::thread m_thread;
    int m_nPending;
    int m_nSent;
    bool m_bStopping;
    bool m_bStopped;
};
