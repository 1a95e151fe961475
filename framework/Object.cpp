/*
 * Keeps a linked registry of run-time classes and uses it for creation by name and for the class
 * records of archives. AfxClassInit and AfxClassTerm change the chain under the exclusive lock,
 * while FromName walks it under the shared one. Load reads a record and looks its name up with
 * FromName, leaving an unknown name in a per-thread buffer for AfxGetArchiveUnknownClass. Type
 * tests need no registry: they follow the base-class functions up to CObject.
 */
#include "Object.h"
#include "Archive.h"
#include "Exception.h"
#include "ArchiveClassError.h"

#include <string.h>

namespace
{
// The registry of every module's classes: an intrusive chain through
// m_pNextClass, so it needs no construction and survives static teardown.
SRWLOCK g_registryLock = SRWLOCK_INIT;
// Head of the chain, touched only with g_registryLock held. It is NULL before any static
// AFX_CLASSINIT runs, so classes can register in any order of initialisation.
CRuntimeClass* g_pFirstClass = NULL;

// Longest class name an archive may name (longer records are refused).
const UINT nMaxClassNameLength = 255;
// The class name of the last class record read on this thread that named no known class.
thread_local char t_szUnknownClass[nMaxClassNameLength + 1] = "";
}

// CRuntimeClass

CObject* CRuntimeClass::CreateObject()
{
    if (m_pfnCreateObject == NULL)
        return NULL;
    return (*m_pfnCreateObject)();
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    if (pBaseClass == NULL)
        return FALSE;
    // Compares addresses, not names, and starts with the class itself, so a class counts as
    // derived from itself. For CObArray the walk is CObArray, CObject, NULL, and a test for
    // CObject succeeds on the second step.
    const CRuntimeClass* pClass = this;
    while (pClass != NULL)
    {
        if (pClass == pBaseClass)
            return TRUE;
        pClass = pClass->GetBaseClass();
    }
    return FALSE;
}

CRuntimeClass* PASCAL CRuntimeClass::FromName(LPCSTR lpszClassName)
{
    if (lpszClassName == NULL)
        return NULL;
    CRuntimeClass* pFound = NULL;
    AcquireSRWLockShared(&g_registryLock);
    // The first match wins, which is the class registered last under that name. The lock covers
    // only the search, so the result must not be used once its module has unloaded.
    for (CRuntimeClass* pClass = g_pFirstClass; pClass != NULL; pClass = pClass->m_pNextClass)
    {
        if (strcmp(pClass->m_lpszClassName, lpszClassName) == 0)
        {
            pFound = pClass;
            break;
        }
    }
    ReleaseSRWLockShared(&g_registryLock);
    return pFound;
}

CObject* PASCAL CRuntimeClass::CreateObject(LPCSTR lpszClassName)
{
    CRuntimeClass* pClass = FromName(lpszClassName);
    return pClass != NULL ? pClass->CreateObject() : NULL;
}

CRuntimeClass* PASCAL CRuntimeClass::Load(CArchive& ar, UINT* pwSchemaNum)
{
    WORD wSchema = 0;
    WORD nLen = 0;
    ar >> wSchema >> nLen;
    // Must come before the read: 255 bytes and the terminator just fill szClassName, so a stored
    // length of 256 has to be refused.
    if (nLen > nMaxClassNameLength)
        AfxThrowArchiveException(CArchiveException::badClass, ar.GetFileName());
    char szClassName[nMaxClassNameLength + 1];
    if (ar.Read(szClassName, nLen) != nLen)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.GetFileName());
    szClassName[nLen] = '\0';
    if (pwSchemaNum != NULL)
        *pwSchemaNum = wSchema;
    CRuntimeClass* pClass = FromName(szClassName);
    // The reader can ask which class it could not create.
    lstrcpynA(t_szUnknownClass, pClass == NULL ? szClassName : "", sizeof(t_szUnknownClass));
    return pClass;
}

void CRuntimeClass::Store(CArchive& ar) const
{
    size_t nLen = strlen(m_lpszClassName);
    if (nLen > nMaxClassNameLength)
        AfxThrowArchiveException(CArchiveException::badClass, ar.GetFileName());
    // The cast keeps the low 16 bits, so a schema of VERSIONABLE_SCHEMA | 2 is written as 2 and
    // Load reports 2.
    ar << (WORD)m_wSchema << (WORD)nLen;
    ar.Write(m_lpszClassName, (UINT)nLen);
}

void AFXAPI AfxClassInit(CRuntimeClass* pNewClass)
{
    if (pNewClass == NULL)
        return;
    AcquireSRWLockExclusive(&g_registryLock);
    // Newest first: a module loaded later can stand in for a class of the same name.
    pNewClass->m_pNextClass = g_pFirstClass;
    g_pFirstClass = pNewClass;
    ReleaseSRWLockExclusive(&g_registryLock);
}

void AFXAPI AfxClassTerm(CRuntimeClass* pClass)
{
    if (pClass == NULL)
        return;
    AcquireSRWLockExclusive(&g_registryLock);
    // ppLink points at the link leading to the current class, first g_pFirstClass and then an
    // m_pNextClass, so removing the head needs no special case. A class not in the chain changes
    // nothing.
    for (CRuntimeClass** ppLink = &g_pFirstClass; *ppLink != NULL; ppLink = &(*ppLink)->m_pNextClass)
    {
        if (*ppLink == pClass)
        {
            *ppLink = pClass->m_pNextClass;
            pClass->m_pNextClass = NULL;
            break;
        }
    }
    ReleaseSRWLockExclusive(&g_registryLock);
}

// CObject

CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), 0xFFFF, NULL, &CObject::_GetBaseClass, NULL};
static AFX_CLASSINIT _afx_init_CObject(&CObject::classCObject);

CRuntimeClass* PASCAL CObject::_GetBaseClass()
{
    // CObject has no base; this NULL ends the loop in IsDerivedFrom.
    return NULL;
}

CRuntimeClass* PASCAL CObject::GetThisClass()
{
    return &CObject::classCObject;
}

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &CObject::classCObject;
}

CObject::CObject() {}

CObject::~CObject() {}

BOOL CObject::IsSerializable() const
{
    // IMPLEMENT_DYNAMIC and IMPLEMENT_DYNCREATE store 0xFFFF, so their classes give FALSE; schema
    // 0 is a real schema and gives TRUE.
    return GetRuntimeClass()->m_wSchema != 0xFFFF;
}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

void CObject::Serialize(CArchive&) {}

void CObject::AssertValid() const {}

void CObject::Dump(CDumpContext&) const {}

CObject* AFXAPI AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject)
{
    if (pObject != NULL && pObject->IsKindOf(pClass))
        return pObject;
    return NULL;
}

// Ask before reading on: the next class record this thread reads replaces the name, or empties it
// when the class is known.
CString AFXAPI AfxGetArchiveUnknownClass()
{
    return CString(t_szUnknownClass);
}

void AFXAPI AfxClearArchiveUnknownClass()
{
    t_szUnknownClass[0] = '\0';
}
