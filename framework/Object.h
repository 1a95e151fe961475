#pragma once
// CObject and its run-time class information: type tests, creation by class
// name and the class records that archives write in front of objects.
//
// Every module (the framework DLL, the programs, other DLLs) registers its
// classes at static-initialisation time in one registry held by the framework
// DLL, so CRuntimeClass::FromName finds a class whatever module declares it.
#include "FrameworkDefs.h"

#ifndef AFXAPI
#define AFXAPI
#endif

class CObject;
class CArchive;
class CDumpContext;

// Schema bit: a class that reads older schemas itself (GetObjectSchema).
#define VERSIONABLE_SCHEMA (0x80000000)

struct FWAPI CRuntimeClass
{
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;                              // 0xFFFF: not serializable
    CObject*(PASCAL* m_pfnCreateObject)();       // NULL: no dynamic creation
    CRuntimeClass*(PASCAL* m_pfnGetBaseClass)(); // a function, so classes of
                                                 // other modules link at run time
    CRuntimeClass* m_pNextClass;                 // registry chain

    CRuntimeClass* GetBaseClass() const { return m_pfnGetBaseClass != NULL ? (*m_pfnGetBaseClass)() : NULL; }
    // A new object of the class, NULL when the class cannot be created.
    CObject* CreateObject();
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;

    // Registered class of that name (exact, case-sensitive), NULL when none.
    static CRuntimeClass* PASCAL FromName(LPCSTR lpszClassName);
    static CObject* PASCAL CreateObject(LPCSTR lpszClassName);

    // Class record of an archive: u16 schema, u16 name length, name bytes.
    // Load gives the registered class of that name (NULL when unknown) and the
    // schema found in the archive; a short archive throws endOfFile.
    static CRuntimeClass* PASCAL Load(CArchive& ar, UINT* pwSchemaNum);
    void Store(CArchive& ar) const;
};

// Class registry (framework DLL). Classes register themselves through the
// IMPLEMENT_ macros; a DLL's classes leave the registry when it unloads.
FWAPI void AFXAPI AfxClassInit(CRuntimeClass* pNewClass);
FWAPI void AFXAPI AfxClassTerm(CRuntimeClass* pClass);

struct AFX_CLASSINIT
{
    CRuntimeClass* m_pClass;
    explicit AFX_CLASSINIT(CRuntimeClass* pNewClass) : m_pClass(pNewClass) { AfxClassInit(pNewClass); }
    ~AFX_CLASSINIT() { AfxClassTerm(m_pClass); }
    AFX_CLASSINIT(const AFX_CLASSINIT&) = delete;
    AFX_CLASSINIT& operator=(const AFX_CLASSINIT&) = delete;
};

class FWAPI CObject
{
public:
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject();

protected:
    CObject();

private:
    // Objects are not copied unless a class says how.
    CObject(const CObject& objectSrc);
    void operator=(const CObject& objectSrc);

public:
    BOOL IsSerializable() const;
    BOOL IsKindOf(const CRuntimeClass* pClass) const;

    virtual void Serialize(CArchive& ar);
    virtual void AssertValid() const;
    virtual void Dump(CDumpContext& dc) const;

    static CRuntimeClass classCObject;
    static CRuntimeClass* PASCAL GetThisClass();

protected:
    static CRuntimeClass* PASCAL _GetBaseClass();
};

// pObject when it is of that class (or derived), else NULL.
FWAPI CObject* AFXAPI AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject);
// Reads an object of the class (or derived); the SERIAL classes' operator>>.
FWAPI CObject* AFXAPI AfxReadObjectFromArchive(CArchive& ar, const CRuntimeClass* pClass);

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

#define DYNAMIC_DOWNCAST(class_name, object) ((class_name*)AfxDynamicDownCast(RUNTIME_CLASS(class_name), object))
#define STATIC_DOWNCAST(class_name, object)  (static_cast<class_name*>(object))

#define DECLARE_DYNAMIC(class_name)                                                                                    \
protected:                                                                                                             \
    static CRuntimeClass* PASCAL _GetBaseClass();                                                                      \
                                                                                                                       \
public:                                                                                                                \
    static CRuntimeClass class##class_name;                                                                            \
    static CRuntimeClass* PASCAL GetThisClass();                                                                       \
    virtual CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                                                  \
    DECLARE_DYNAMIC(class_name)                                                                                        \
    static CObject* PASCAL CreateObject();

// The reading operator is a friend defined in the class, so it works the same
// for classes of the framework DLL and of the modules that import it.
#define DECLARE_SERIAL(class_name)                                                                                     \
    DECLARE_DYNCREATE(class_name)                                                                                      \
    friend CArchive& operator>>(CArchive& ar, class_name*& pOb)                                                        \
    {                                                                                                                  \
        pOb = static_cast<class_name*>(AfxReadObjectFromArchive(ar, RUNTIME_CLASS(class_name)));                       \
        return ar;                                                                                                     \
    }

// GetThisClass stays unused for a class that nothing names by RUNTIME_CLASS
// (a class local to one file).
#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)                                           \
    CRuntimeClass* PASCAL class_name::_GetBaseClass()                                                                  \
    {                                                                                                                  \
        return RUNTIME_CLASS(base_class_name);                                                                         \
    }                                                                                                                  \
    CRuntimeClass class_name::class##class_name = {#class_name, sizeof(class class_name),   wSchema,                   \
                                                   pfnNew,      &class_name::_GetBaseClass, NULL};                     \
    __attribute__((unused)) CRuntimeClass* PASCAL class_name::GetThisClass()                                           \
    {                                                                                                                  \
        return &class_name::class##class_name;                                                                         \
    }                                                                                                                  \
    CRuntimeClass* class_name::GetRuntimeClass() const                                                                 \
    {                                                                                                                  \
        return &class_name::class##class_name;                                                                         \
    }                                                                                                                  \
    static AFX_CLASSINIT _afx_init_##class_name(&class_name::class##class_name);

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, NULL)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                                               \
    CObject* PASCAL class_name::CreateObject()                                                                         \
    {                                                                                                                  \
        return new class_name;                                                                                         \
    }                                                                                                                  \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                                                         \
    CObject* PASCAL class_name::CreateObject()                                                                         \
    {                                                                                                                  \
        return new class_name;                                                                                         \
    }                                                                                                                  \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject)
