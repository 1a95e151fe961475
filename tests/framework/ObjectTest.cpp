// Run-time classes: type tests, downcasts, creation by class name and the
// class registry shared by the framework DLL and this EXE.
#include "Object.h"
#include "Exception.h"
#include "ObList.h"

#include <gtest/gtest.h>

#include <string.h>

namespace
{
// A small hierarchy declared in this EXE (a module that imports the framework).
class CObjTestAnimal : public CObject
{
    // The three macro levels used in these classes build on each other: DYNAMIC gives type
    // information, DYNCREATE adds creation by the framework, and SERIAL adds a schema number for
    // archives.
    DECLARE_SERIAL(CObjTestAnimal)
public:
    // Set by the initializer, so finding 4 in an object made from its class record shows that the
    // constructor really ran.
    int m_nLegs = 4;
};

// Second level below CObject, which lets the tests tell a walk up the base classes from a look at
// the direct base alone.
class CObjTestDog : public CObjTestAnimal
{
    DECLARE_SERIAL(CObjTestDog)
};

class CObjTestPlant : public CObject
{
    DECLARE_DYNCREATE(CObjTestPlant)
};

class CObjTestStone : public CObject
{
    DECLARE_DYNAMIC(CObjTestStone)
};

// Its schema number carries the VERSIONABLE_SCHEMA flag beside the version.
class CObjTestVersioned : public CObject
{
    DECLARE_SERIAL(CObjTestVersioned)
};
}

// Each IMPLEMENT macro must match the DECLARE macro in its class and name the direct base, since
// the base links checked below come from here. The last argument of the SERIAL form is the schema,
// so 1, 7 and the flagged 3 return in the table of the next test.
IMPLEMENT_SERIAL(CObjTestAnimal, CObject, 1)
IMPLEMENT_SERIAL(CObjTestDog, CObjTestAnimal, 7)
IMPLEMENT_DYNCREATE(CObjTestPlant, CObject)
IMPLEMENT_DYNAMIC(CObjTestStone, CObject)
IMPLEMENT_SERIAL(CObjTestVersioned, CObject, VERSIONABLE_SCHEMA | 3)

TEST(ObjectTest, RuntimeClassRecords)
{
    struct Case
    {
        CRuntimeClass* pClass;
        const char* pszName;
        int nSize;
        // 0xFFFF marks a class that cannot be serialized. Zero is a real schema, as CObList shows,
        // and the versionable flag is stored together with the number.
        UINT nSchema;
        CRuntimeClass* pBase;
        bool bCreatable;
    };
    const Case cases[] = {
        {RUNTIME_CLASS(CObject), "CObject", (int)sizeof(CObject), 0xFFFF, NULL, false},
        {RUNTIME_CLASS(CObjTestAnimal), "CObjTestAnimal", (int)sizeof(CObjTestAnimal), 1, RUNTIME_CLASS(CObject), true},
        {RUNTIME_CLASS(CObjTestDog), "CObjTestDog", (int)sizeof(CObjTestDog), 7, RUNTIME_CLASS(CObjTestAnimal), true},
        {RUNTIME_CLASS(CObjTestPlant), "CObjTestPlant", (int)sizeof(CObjTestPlant), 0xFFFF, RUNTIME_CLASS(CObject),
         true},
        {RUNTIME_CLASS(CObjTestStone), "CObjTestStone", (int)sizeof(CObjTestStone), 0xFFFF, RUNTIME_CLASS(CObject),
         false},
        {RUNTIME_CLASS(CObjTestVersioned), "CObjTestVersioned", (int)sizeof(CObjTestVersioned), VERSIONABLE_SCHEMA | 3,
         RUNTIME_CLASS(CObject), true},
        {RUNTIME_CLASS(CObList), "CObList", (int)sizeof(CObList), 0, RUNTIME_CLASS(CObject), true},
        {RUNTIME_CLASS(CArchiveException), "CArchiveException", (int)sizeof(CArchiveException), 0xFFFF,
         RUNTIME_CLASS(CException), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        ASSERT_NE(c.pClass, nullptr);
        EXPECT_STREQ(c.pClass->m_lpszClassName, c.pszName);
        EXPECT_EQ(c.pClass->m_nObjectSize, c.nSize);
        EXPECT_EQ(c.pClass->m_wSchema, c.nSchema);
        EXPECT_EQ(c.pClass->GetBaseClass(), c.pBase);
        // The creation function decides whether a class can be created: where it is null,
        // CreateObject returns null instead of failing harder.
        EXPECT_EQ(c.pClass->m_pfnCreateObject != NULL, c.bCreatable);
        // The static record and the virtual accessor agree.
        if (c.bCreatable)
        {
            // The object comes from the heap and belongs to the caller. Deleting it through
            // CObject* works because the base destructor is virtual.
            CObject* pObject = c.pClass->CreateObject();
            ASSERT_NE(pObject, nullptr);
            EXPECT_EQ(pObject->GetRuntimeClass(), c.pClass);
            delete pObject;
        }
        else
        {
            EXPECT_EQ(c.pClass->CreateObject(), nullptr);
        }
    }
    // RUNTIME_CLASS yields the address of the class's static record, so records can be compared by
    // pointer throughout these tests.
    EXPECT_EQ(&CObjTestDog::classCObjTestDog, RUNTIME_CLASS(CObjTestDog));
}

// IsKindOf and the downcast must give the same answer for each pair. The rows cover the class
// itself, a base, a derived class, an unrelated class and, last, a null class, which matches
// nothing.
TEST(ObjectTest, IsKindOfAndDynamicDowncastTable)
{
    CObjTestAnimal animal;
    CObjTestDog dog;
    CObjTestPlant plant;
    CObjTestStone stone;
    CObList list;
    // Built on the stack just to be asked for its type; it is not thrown, and no exception
    // clean-up applies to it.
    CArchiveException archiveException(CArchiveException::badClass);

    struct Case
    {
        CObject* pObject;
        CRuntimeClass* pClass;
        bool bKindOf;
    };
    const Case cases[] = {
        {&animal, RUNTIME_CLASS(CObject), true},
        {&animal, RUNTIME_CLASS(CObjTestAnimal), true},
        {&animal, RUNTIME_CLASS(CObjTestDog), false},
        {&dog, RUNTIME_CLASS(CObjTestAnimal), true},
        {&dog, RUNTIME_CLASS(CObjTestDog), true},
        {&dog, RUNTIME_CLASS(CObjTestPlant), false},
        {&plant, RUNTIME_CLASS(CObjTestAnimal), false},
        {&stone, RUNTIME_CLASS(CObjTestStone), true},
        {&stone, RUNTIME_CLASS(CObjTestPlant), false},
        {&list, RUNTIME_CLASS(CObList), true},
        {&list, RUNTIME_CLASS(CObjTestAnimal), false},
        {&archiveException, RUNTIME_CLASS(CException), true},
        {&archiveException, RUNTIME_CLASS(CArchiveException), true},
        {&archiveException, RUNTIME_CLASS(CMemoryException), false},
        {&archiveException, NULL, false},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "case " << i);
        EXPECT_EQ(c.pObject->IsKindOf(c.pClass) != FALSE, c.bKindOf);
        // A successful cast returns the very pointer passed in, a failed one null.
        EXPECT_EQ(AfxDynamicDownCast(c.pClass, c.pObject), c.bKindOf ? c.pObject : nullptr);
    }

    // The static type is now just CObject, so the results below depend on the object's own class
    // record. For the dog, casts to animal and dog succeed and the cast to plant gives null.
    CObject* pObject = &dog;
    EXPECT_EQ(DYNAMIC_DOWNCAST(CObjTestAnimal, pObject), static_cast<CObjTestAnimal*>(&dog));
    EXPECT_EQ(DYNAMIC_DOWNCAST(CObjTestDog, pObject), &dog);
    EXPECT_EQ(DYNAMIC_DOWNCAST(CObjTestPlant, pObject), nullptr);
    // A null object is allowed and gives null, so callers need no check before the cast.
    EXPECT_EQ(DYNAMIC_DOWNCAST(CObjTestDog, (CObject*)NULL), nullptr);
    CObjTestAnimal* pAnimal = &dog;
    EXPECT_EQ(STATIC_DOWNCAST(CObjTestDog, pAnimal), &dog);
    EXPECT_EQ(STATIC_DOWNCAST(CObjTestAnimal, pObject)->m_nLegs, 4);
}

// Follows the schema in the class record: the animal with 1 and the list with 0 qualify, while the
// plant and the stone carry 0xFFFF. Being creatable is not enough, as the plant shows.
TEST(ObjectTest, IsSerializable)
{
    CObjTestAnimal animal;
    CObjTestPlant plant;
    CObjTestStone stone;
    CObList list;
    EXPECT_TRUE(animal.IsSerializable());
    EXPECT_TRUE(list.IsSerializable());
    EXPECT_FALSE(plant.IsSerializable());
    EXPECT_FALSE(stone.IsSerializable());
}

// A lookup must return the same record that RUNTIME_CLASS names, not an equal copy. The failing
// rows try different case, a name cut short, a name with an extra letter, an empty name and null.
TEST(ObjectTest, FromNameFindsClassesOfEveryModule)
{
    struct Case
    {
        const char* pszName;
        CRuntimeClass* pExpected;
    };
    const Case cases[] = {
        {"CObject", RUNTIME_CLASS(CObject)}, // framework DLL
        {"CObList", RUNTIME_CLASS(CObList)}, // framework DLL
        {"CArchiveException", RUNTIME_CLASS(CArchiveException)},
        {"CObjTestAnimal", RUNTIME_CLASS(CObjTestAnimal)}, // this EXE
        {"CObjTestDog", RUNTIME_CLASS(CObjTestDog)},
        {"CObjTestStone", RUNTIME_CLASS(CObjTestStone)},
        {"cobjtestdog", NULL}, // names are exact
        {"CObjTestDo", NULL},
        {"CObjTestDogs", NULL},
        {"", NULL},
        {NULL, NULL},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName != NULL ? c.pszName : "(null)");
        EXPECT_EQ(CRuntimeClass::FromName(c.pszName), c.pExpected);
    }
}

// Combines the name lookup with creation from the record found. The caller owns each result and
// deletes it; an unknown name and a class without a creation function both end in null.
TEST(ObjectTest, CreateObjectByName)
{
    CObject* pDog = CRuntimeClass::CreateObject("CObjTestDog");
    ASSERT_NE(pDog, nullptr);
    EXPECT_EQ(pDog->GetRuntimeClass(), RUNTIME_CLASS(CObjTestDog));
    EXPECT_EQ(STATIC_DOWNCAST(CObjTestDog, pDog)->m_nLegs, 4);
    delete pDog;

    CObject* pList = CRuntimeClass::CreateObject("CObList");
    ASSERT_NE(pList, nullptr);
    EXPECT_TRUE(pList->IsKindOf(RUNTIME_CLASS(CObList)));
    delete pList;

    CObject* pPlant = CRuntimeClass::CreateObject("CObjTestPlant");
    ASSERT_NE(pPlant, nullptr);
    EXPECT_EQ(pPlant->GetRuntimeClass(), RUNTIME_CLASS(CObjTestPlant));
    delete pPlant;

    // Known but without dynamic creation, and unknown.
    EXPECT_EQ(CRuntimeClass::CreateObject("CObjTestStone"), nullptr);
    EXPECT_EQ(CRuntimeClass::CreateObject("CException"), nullptr);
    EXPECT_EQ(CRuntimeClass::CreateObject("CNoSuchClass"), nullptr);
}

namespace
{
// Gives the hand-made record below a non-null creation function; registering and finding a record
// does not call it.
CObject* PASCAL CreateNothing()
{
    return NULL;
}

// A record reaches its base through a function, not a stored pointer. This one makes CObject the
// base, which is why the IsDerivedFrom check below holds.
CRuntimeClass* PASCAL GetObjectClass()
{
    return RUNTIME_CLASS(CObject);
}
}

TEST(ObjectTest, RegisterAndUnregisterLikeALoadedDll)
{
    // A class record as a DLL would register it at load and remove it at unload.
    CRuntimeClass unloadable = {"CObjTestFromDll", (int)sizeof(CObject), 1, &CreateNothing, &GetObjectClass, NULL};
    // Confirms the name is free beforehand, so the next lookup can only succeed through the
    // registration.
    EXPECT_EQ(CRuntimeClass::FromName("CObjTestFromDll"), nullptr);
    // The registry keeps the address of this local record, as the next check shows. It must
    // therefore be removed again before the test returns, or the list would point into a dead
    // stack frame.
    AfxClassInit(&unloadable);
    EXPECT_EQ(CRuntimeClass::FromName("CObjTestFromDll"), &unloadable);
    EXPECT_TRUE(unloadable.IsDerivedFrom(RUNTIME_CLASS(CObject)));

    // A later module's class of the same name stands in for it until it leaves.
    CRuntimeClass shadow = unloadable;
    // The copy also took over the link of a record already in the registry, so it is cleared
    // before the copy is registered as an entry of its own.
    shadow.m_pNextClass = NULL;
    AfxClassInit(&shadow);
    // The lookup meets the most recently registered record first. Removing it uncovers the older
    // one, which was still registered all along.
    EXPECT_EQ(CRuntimeClass::FromName("CObjTestFromDll"), &shadow);
    AfxClassTerm(&shadow);
    EXPECT_EQ(CRuntimeClass::FromName("CObjTestFromDll"), &unloadable);

    AfxClassTerm(&unloadable);
    EXPECT_EQ(CRuntimeClass::FromName("CObjTestFromDll"), nullptr);
    // Removing twice, or a class never added, changes nothing.
    AfxClassTerm(&unloadable);
    // Classes from this EXE and from the framework are still found, so the extra removal did not
    // break the list for the others.
    EXPECT_EQ(CRuntimeClass::FromName("CObjTestDog"), RUNTIME_CLASS(CObjTestDog));
    EXPECT_EQ(CRuntimeClass::FromName("CObList"), RUNTIME_CLASS(CObList));
}

// The walk starts at the class itself, so a class counts as derived from itself, and moves towards
// CObject. The dog reaches CObject in two steps, by way of the animal; the reverse direction
// fails.
TEST(ObjectTest, IsDerivedFromWalksTheWholeChain)
{
    EXPECT_TRUE(RUNTIME_CLASS(CObjTestDog)->IsDerivedFrom(RUNTIME_CLASS(CObject)));
    EXPECT_TRUE(RUNTIME_CLASS(CObjTestDog)->IsDerivedFrom(RUNTIME_CLASS(CObjTestDog)));
    EXPECT_FALSE(RUNTIME_CLASS(CObjTestAnimal)->IsDerivedFrom(RUNTIME_CLASS(CObjTestDog)));
    EXPECT_FALSE(RUNTIME_CLASS(CObject)->IsDerivedFrom(RUNTIME_CLASS(CObjTestAnimal)));
    // Null is no match even though the chain itself ends in a null base after CObject.
    EXPECT_FALSE(RUNTIME_CLASS(CObjTestDog)->IsDerivedFrom(NULL));
    EXPECT_TRUE(RUNTIME_CLASS(CArchiveException)->IsDerivedFrom(RUNTIME_CLASS(CObject)));
}
