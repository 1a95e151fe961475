#pragma once
// Handle maps of the GDI wrappers and menus (used inside the framework only).
//
// The permanent part (handle -> owning objects, the latest one answering) is
// one map for the process, so an object made on one thread and destroyed on
// another never leaves a stale entry behind. The temporary part (wrappers
// made by FromHandle for handles nobody owns) belongs to the calling thread;
// its wrappers are freed by DeleteTemporaries or when the thread ends, after
// their handle is cleared, so a temporary wrapper never deletes a handle.
//
// The per-thread part lives in fiber-local storage, whose callback frees it
// when the thread ends: a thread_local object with a destructor in this DLL
// was destroyed after its storage had already been released on thread exit,
// which corrupted the heap.
#include "FrameworkDefs.h"
#include <mutex>
#include <unordered_map>
#include <vector>

template <class THandle, class TObject>
class CGdiHandleMap
{
public:
    // Clears the handle(s) of a temporary wrapper before it is deleted.
    typedef void (*PFN_CLEAR)(TObject* pObject);

    // The storage index is never freed: the maps live as long as the process,
    // and a thread ending late must still find its temporaries.
    explicit CGdiHandleMap(PFN_CLEAR pfnClear) : m_pfnClear(pfnClear), m_dwFls(::FlsAlloc(&FreeTemporaries)) {}
    CGdiHandleMap(const CGdiHandleMap&) = delete;
    CGdiHandleMap& operator=(const CGdiHandleMap&) = delete;

    // The most recent owner of the handle.
    TObject* LookupPermanent(THandle h)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_permanent.find(h);
        return it == m_permanent.end() || it->second.empty() ? nullptr : it->second.back();
    }
    // Two objects may hold one handle (a stock object, a DC shared by a
    // buffering DC): each keeps its entry until it lets go of the handle.
    void SetPermanent(THandle h, TObject* pObject)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<TObject*>& owners = m_permanent[h];
        for (TObject* pOwner : owners)
        {
            if (pOwner == pObject)
                return;
        }
        owners.push_back(pObject);
    }
    void RemovePermanent(THandle h, TObject* pObject)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_permanent.find(h);
        if (it == m_permanent.end())
            return;
        std::vector<TObject*>& owners = it->second;
        for (size_t i = owners.size(); i-- > 0;)
        {
            if (owners[i] == pObject)
            {
                owners.erase(owners.begin() + i);
                break;
            }
        }
        if (owners.empty())
            m_permanent.erase(it);
    }

    TObject* LookupTemporary(THandle h)
    {
        Temporaries* pTemp = ThreadTemporaries(false);
        if (pTemp == nullptr)
            return nullptr;
        auto it = pTemp->m_map.find(h);
        return it == pTemp->m_map.end() ? nullptr : it->second;
    }
    // A wrapper already there for h (stale: its handle was let go or the
    // value was reused for another kind of object) is retired, not freed:
    // a caller may still hold it until DeleteTemporaries.
    void SetTemporary(THandle h, TObject* pObject)
    {
        Temporaries* pTemp = ThreadTemporaries(true);
        if (pTemp == nullptr)
            return; // no per-thread storage: the caller's wrapper is leaked, never freed under it
        TObject*& pEntry = pTemp->m_map[h];
        if (pEntry != nullptr && pEntry != pObject)
            pTemp->m_retired.push_back(pEntry);
        pEntry = pObject;
    }
    void DeleteTemporaries()
    {
        if (Temporaries* pTemp = ThreadTemporaries(false))
            pTemp->Clear();
    }
    size_t TemporaryCount()
    {
        Temporaries* pTemp = ThreadTemporaries(false);
        return pTemp == nullptr ? 0 : pTemp->m_map.size() + pTemp->m_retired.size();
    }

private:
    struct Temporaries
    {
        std::unordered_map<THandle, TObject*> m_map;
        std::vector<TObject*> m_retired;
        PFN_CLEAR m_pfnClear = nullptr;

        void Clear()
        {
            // Swapped out first: a destructor must not see a half-cleared map.
            std::unordered_map<THandle, TObject*> map;
            std::vector<TObject*> retired;
            map.swap(m_map);
            retired.swap(m_retired);
            for (auto& entry : map)
                retired.push_back(entry.second);
            for (TObject* pObject : retired)
            {
                m_pfnClear(pObject);
                delete pObject;
            }
        }
        ~Temporaries() { Clear(); }
    };

    static void WINAPI FreeTemporaries(void* pData) { delete static_cast<Temporaries*>(pData); }

    Temporaries* ThreadTemporaries(bool bCreate)
    {
        if (m_dwFls == FLS_OUT_OF_INDEXES)
            return nullptr;
        Temporaries* pTemp = static_cast<Temporaries*>(::FlsGetValue(m_dwFls));
        if (pTemp == nullptr && bCreate)
        {
            pTemp = new Temporaries;
            pTemp->m_pfnClear = m_pfnClear;
            if (!::FlsSetValue(m_dwFls, pTemp))
            {
                delete pTemp;
                return nullptr;
            }
        }
        return pTemp;
    }

    std::mutex m_mutex;
    std::unordered_map<THandle, std::vector<TObject*>> m_permanent;
    PFN_CLEAR m_pfnClear;
    DWORD m_dwFls;
};
