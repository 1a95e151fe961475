// Framework exceptions and the TRY/CATCH macros: which handler runs, who
// deletes the exception, and passing it on with THROW_LAST and THROW.
#include "Exception.h"

#include <gtest/gtest.h>

#include <string.h>

namespace
{
// Counts its live instances, so the tests see every delete (and none twice).
class CExcTestCounted : public CException
{
    DECLARE_DYNAMIC(CExcTestCounted)
public:
    // Each construction raises the count and the destructor lowers it, so s_nLive says how many of
    // these exceptions exist right now. Passing FALSE for bAutoDelete makes an object that Delete
    // leaves in place, as the stack test below needs.
    explicit CExcTestCounted(int nValue = 0, BOOL bAutoDelete = TRUE) : CException(bAutoDelete), m_nValue(nValue)
    {
        ++s_nLive;
    }
    virtual ~CExcTestCounted() override { --s_nLive; }

    // Set at the throw and read in the handler, so a test can tell which of several exceptions has
    // arrived.
    int m_nValue;
    static int s_nLive;
};

int CExcTestCounted::s_nLive = 0;

class CExcTestCountedChild : public CExcTestCounted
{
    DECLARE_DYNAMIC(CExcTestCountedChild)
public:
    explicit CExcTestCountedChild(int nValue = 0) : CExcTestCounted(nValue) {}
};

// Puts a heap object with auto-delete on into flight, so whoever catches it must see to its
// deletion: the macros do so at the end of the handler, a plain C++ catch has to call Delete.
[[noreturn]] void ThrowCounted(int nValue)
{
    THROW(new CExcTestCounted(nValue));
}
}

// The second argument names the base class. It links the runtime classes into the chain that
// IsKindOf follows, so it must agree with the C++ base.
IMPLEMENT_DYNAMIC(CExcTestCounted, CException)
IMPLEMENT_DYNAMIC(CExcTestCountedChild, CExcTestCounted)

class ExceptionTest : public testing::Test
{
protected:
    // The count is static and shared by the tests, so it starts from 0 again here; a leak then
    // fails only the test that caused it.
    void SetUp() override { CExcTestCounted::s_nLive = 0; }
    // Runs after the test body has returned and its locals are gone, so an exception object on the
    // stack is no longer counted. A positive count means a missing delete, a negative one a second
    // delete.
    void TearDown() override { EXPECT_EQ(CExcTestCounted::s_nLive, 0); }
};

TEST_F(ExceptionTest, CatchDeletesTheExceptionAtTheEndOfTheHandler)
{
    int nSeen = 0;
    TRY
    {
        ThrowCounted(5);
    }
    CATCH(CExcTestCounted, e)
    {
        nSeen = e->m_nValue;
        // The object must live through the whole handler, since e is still read here; the delete
        // comes only at END_CATCH.
        EXPECT_EQ(CExcTestCounted::s_nLive, 1);
    }
    END_CATCH
    EXPECT_EQ(nSeen, 5);
    EXPECT_EQ(CExcTestCounted::s_nLive, 0);
}

TEST_F(ExceptionTest, HandlersAreTriedInOrder)
{
    struct Case
    {
        int nKind;    // 0 counted, 1 counted child, 2 archive, 3 memory, 4 none
        int nHandler; // which handler must run
    };
    // Pairs of kind and expected handler. A base object {0, 2} has to pass over the child handler,
    // while a child {1, 1} stops at it. Kind 4 throws nothing, so nHandler keeps its 0.
    const Case cases[] = {{0, 2}, {1, 1}, {2, 3}, {3, 4}, {4, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.nKind);
        int nHandler = 0;
        TRY
        {
            switch (c.nKind)
            {
            // The cases need no break: each throw leaves the switch, so control can't fall into
            // the next case.
            case 0:
                THROW(new CExcTestCounted(1));
            case 1:
                THROW(new CExcTestCountedChild(2));
            case 2:
                AfxThrowArchiveException(CArchiveException::badIndex);
            case 3:
                AfxThrowMemoryException();
            default:
                break;
            }
        }
        // The derived class has to come before its base. With the two swapped, the base handler
        // would take the child as well and kind 1 would give 2 instead of 1.
        CATCH(CExcTestCountedChild, e)
        {
            nHandler = 1;
            EXPECT_EQ(e->m_nValue, 2);
            EXPECT_EQ(e->GetRuntimeClass(), RUNTIME_CLASS(CExcTestCountedChild));
        }
        AND_CATCH(CExcTestCounted, e)
        {
            nHandler = 2;
            EXPECT_EQ(e->m_nValue, 1);
        }
        AND_CATCH(CArchiveException, e)
        {
            nHandler = 3;
            EXPECT_EQ(e->m_cause, CArchiveException::badIndex);
        }
        // Takes what the three typed handlers above let through, which in this table is only the
        // memory exception of kind 3.
        AND_CATCH_ALL(e)
        {
            nHandler = 4;
            EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CMemoryException)));
        }
        END_CATCH_ALL
        EXPECT_EQ(nHandler, c.nHandler);
        EXPECT_EQ(CExcTestCounted::s_nLive, 0);
    }
}

TEST_F(ExceptionTest, ThrowLastPassesTheSameExceptionOn)
{
    CExcTestCounted* pInner = NULL;
    CException* pOuter = NULL;
    try
    {
        TRY
        {
            ThrowCounted(9);
        }
        CATCH_ALL(e)
        {
            // The cast is valid because ThrowCounted is the only thing the TRY body runs. The
            // address is kept to compare with the one that arrives outside.
            pInner = static_cast<CExcTestCounted*>(e);
            THROW_LAST();
        }
        END_CATCH_ALL
        FAIL() << "THROW_LAST did not throw";
    }
    catch (CExcTestCounted* e)
    {
        pOuter = e;
        // Still alive: the TRY block did not delete what it passed on.
        EXPECT_EQ(CExcTestCounted::s_nLive, 1);
        EXPECT_EQ(e->m_nValue, 9);
        // This is a plain C++ catch without the macros' cleanup, so the handler deletes the object
        // itself; otherwise TearDown would find a count of 1.
        e->Delete();
    }
    // The object is gone by now. Only the two addresses are compared and neither may be
    // dereferenced.
    EXPECT_EQ(pOuter, pInner);
}

TEST_F(ExceptionTest, ThrowLastAfterANestedTryInTheHandler)
{
    int nOuterValue = 0;
    // Two blocks open here, and the inner body throws value 1. The inner handler deals with value
    // 2 in a block of its own, then sends value 1 on to the outer handler at the end of the test.
    TRY{TRY{ThrowCounted(1);
}
CATCH(CExcTestCounted, e)
{
    // A complete TRY block inside the handler handles its own exception...
    TRY
    {
        ThrowCounted(2);
    }
    // Value 2 is deleted at this block's END_CATCH, which brings the count from 2 back to 1: the
    // exception of the enclosing handler.
    CATCH(CExcTestCounted, e2)
    {
        EXPECT_EQ(e2->m_nValue, 2);
    }
    END_CATCH
    EXPECT_EQ(CExcTestCounted::s_nLive, 1);
    // ...and THROW_LAST still passes on the first one, also from inside
    // the body of another TRY block.
    TRY
    {
        THROW_LAST();
    }
    // A counted exception is no archive exception, so this handler is passed over and value 1
    // travels on through this block and the inner handler around it.
    CATCH(CArchiveException, eArchive)
    {
        ADD_FAILURE() << "wrong handler";
    }
    END_CATCH
}
END_CATCH
}
CATCH(CExcTestCounted, e)
{
    nOuterValue = e->m_nValue;
    // Value 1 has crossed two macro blocks without being deleted; this block's END_CATCH is the
    // one that ends it.
    EXPECT_EQ(CExcTestCounted::s_nLive, 1);
}
END_CATCH
EXPECT_EQ(nOuterValue, 1);
}

TEST_F(ExceptionTest, ThrowOfTheCaughtExceptionKeepsItAlive)
{
    int nValue = 0;
    // The same layout of two opened blocks: the inner handler changes the value from 3 to 4 and
    // throws the object again, and the outer handler reads it.
    TRY{TRY{ThrowCounted(3);
}
CATCH(CExcTestCounted, e)
{
    e->m_nValue = 4;
    // The inner block must not delete e while this throw leaves it, or the outer handler would
    // read a destroyed object.
    THROW(e);
}
END_CATCH
}
CATCH(CExcTestCounted, e)
{
    // THROW keeps the static type: the derived handler still matches.
    nValue = e->m_nValue;
}
END_CATCH
EXPECT_EQ(nValue, 4);
}

TEST_F(ExceptionTest, DeleteInsideAMacroHandlerIsNotDoubled)
{
    TRY
    {
        ThrowCounted(1);
    }
    CATCH(CExcTestCounted, e)
    {
        // Deletes ahead of the macro. The cleanup at END_CATCH has to notice this, since a second
        // destructor run would take the count to -1. From here on e must not be used.
        e->Delete();
        EXPECT_EQ(CExcTestCounted::s_nLive, 0);
    }
    END_CATCH
    EXPECT_EQ(CExcTestCounted::s_nLive, 0);
}

TEST_F(ExceptionTest, UnmatchedExceptionLeavesTheBlockUndeleted)
{
    bool bCaught = false;
    try
    {
        TRY
        {
            ThrowCounted(6);
        }
        // The type doesn't match, so the block neither handles nor deletes the exception; it
        // reaches the C++ catch below with a count of 1.
        CATCH(CArchiveException, e)
        {
            ADD_FAILURE() << "wrong handler";
        }
        END_CATCH
    }
    catch (CException* e)
    {
        bCaught = true;
        EXPECT_EQ(CExcTestCounted::s_nLive, 1);
        EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CExcTestCounted)));
        e->Delete();
    }
    EXPECT_TRUE(bCaught);
}

TEST_F(ExceptionTest, ReturnFromAHandlerStillDeletes)
{
    // The return leaves the handler before END_CATCH is reached, so the delete has to happen on
    // leaving the scope. The value 8 is copied into the result before that cleanup runs.
    auto run = []() -> int
    {
        TRY
        {
            ThrowCounted(8);
        }
        CATCH(CExcTestCounted, e)
        {
            return e->m_nValue;
        }
        END_CATCH
        return 0;
    };
    EXPECT_EQ(run(), 8);
    EXPECT_EQ(CExcTestCounted::s_nLive, 0);
}

TEST_F(ExceptionTest, DeleteLeavesNonHeapExceptionsAlone)
{
    // With auto-delete off, Delete must not free the object, which would be fatal for one on the
    // stack. The count stays 1 until the test body ends.
    CExcTestCounted onStack(1, FALSE);
    onStack.Delete();
    EXPECT_EQ(CExcTestCounted::s_nLive, 1);

    // The macros do the same for a thrown static exception.
    TRY
    {
        THROW(&onStack);
    }
    CATCH(CExcTestCounted, e)
    {
        EXPECT_EQ(e, &onStack);
    }
    END_CATCH
    EXPECT_EQ(CExcTestCounted::s_nLive, 1);
}

TEST_F(ExceptionTest, MemoryExceptionIsPreallocated)
{
    CMemoryException* pFirst = NULL;
    CMemoryException* pSecond = NULL;
    try
    {
        AfxThrowMemoryException();
    }
    catch (CMemoryException* e)
    {
        pFirst = e;
        e->Delete();
    }
    try
    {
        AfxThrowMemoryException();
    }
    catch (CMemoryException* e)
    {
        pSecond = e;
        e->Delete();
    }
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst, pSecond);
    // Reading the object after Delete is valid only because Delete leaves it in place. An
    // allocator could return the same address twice, so equal pointers alone wouldn't prove a
    // preallocated object.
    EXPECT_FALSE(pFirst->m_bAutoDelete);
}

TEST_F(ExceptionTest, ThrowFunctionsThrowTheirClass)
{
    struct Case
    {
        // Lambdas without captures convert to this plain pointer type, which also lets the archive
        // throw carry its argument.
        void (*pfnThrow)();
        CRuntimeClass* pClass;
        bool bHasMessage;
    };
    const Case cases[] = {
        {[] { AfxThrowMemoryException(); }, RUNTIME_CLASS(CMemoryException), true},
        {[] { AfxThrowResourceException(); }, RUNTIME_CLASS(CResourceException), true},
        {[] { AfxThrowNotSupportedException(); }, RUNTIME_CLASS(CNotSupportedException), true},
        {[] { AfxThrowUserException(); }, RUNTIME_CLASS(CUserException), false},
        {[] { AfxThrowArchiveException(CArchiveException::endOfFile); }, RUNTIME_CLASS(CArchiveException), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pClass->m_lpszClassName);
        bool bCaught = false;
        try
        {
            c.pfnThrow();
        }
        catch (CException* e)
        {
            bCaught = true;
            // Compares the exact class, where IsKindOf would also accept a derived one.
            EXPECT_EQ(e->GetRuntimeClass(), c.pClass);
            char szMessage[256];
            // The filler shows that the buffer is written even when there is no message: for
            // CUserException the call returns FALSE and must still leave an empty string. In the
            // same way nHelp has to change from 99 to 0.
            memset(szMessage, 'x', sizeof(szMessage));
            UINT nHelp = 99;
            EXPECT_EQ(e->GetErrorMessage(szMessage, sizeof(szMessage), &nHelp) != FALSE, c.bHasMessage);
            EXPECT_EQ(nHelp, 0u);
            EXPECT_EQ(strlen(szMessage) > 0, c.bHasMessage);
            e->Delete();
        }
        EXPECT_TRUE(bCaught);
    }
}

TEST_F(ExceptionTest, ArchiveExceptionCarriesCauseAndFile)
{
    try
    {
        AfxThrowArchiveException(CArchiveException::badSchema, "C:\\数据\\a.dat");
    }
    catch (CArchiveException* e)
    {
        EXPECT_EQ(e->m_cause, CArchiveException::badSchema);
        EXPECT_STREQ((LPCTSTR)e->m_strFileName, "C:\\数据\\a.dat");
        char szMessage[256];
        ASSERT_TRUE(e->GetErrorMessage(szMessage, sizeof(szMessage)));
        EXPECT_NE(strstr(szMessage, "C:\\数据\\a.dat"), nullptr);
        e->Delete();
    }

    // Causes in their fixed order; a different message for each.
    const int causes[] = {CArchiveException::none,      CArchiveException::generic,   CArchiveException::readOnly,
                          CArchiveException::endOfFile, CArchiveException::writeOnly, CArchiveException::badIndex,
                          CArchiveException::badClass,  CArchiveException::badSchema};
    CString strPrevious;
    for (int i = 0; i < 8; i++)
    {
        // The index doubles as the expected value, so none must be 0 and badSchema 7.
        EXPECT_EQ(causes[i], i);
        CArchiveException e(causes[i]);
        EXPECT_TRUE(e.m_strFileName.IsEmpty());
        char szMessage[256];
        e.GetErrorMessage(szMessage, sizeof(szMessage));
        // Each text is compared with the one before it. In the first round strPrevious is empty,
        // so even the cause none needs a text.
        EXPECT_NE(strPrevious, szMessage);
        strPrevious = szMessage;
    }
    EXPECT_EQ(CArchiveException::genericException, CArchiveException::generic);
}

TEST_F(ExceptionTest, ErrorMessageIsCutWithoutSplittingACharacter)
{
    CMemoryException e;
    char szFull[256];
    ASSERT_TRUE(e.GetErrorMessage(szFull, sizeof(szFull)));
    const size_t nFull = strlen(szFull);
    ASSERT_GE(nFull, 4u);
    // Every character of the memory message is double-byte (GBK).
    for (UINT nMax = 1; nMax <= nFull + 1; nMax++)
    {
        SCOPED_TRACE(nMax);
        char szCut[256];
        memset(szCut, 'x', sizeof(szCut));
        e.GetErrorMessage(szCut, nMax);
        const size_t nCut = strlen(szCut);
        EXPECT_LT(nCut, (size_t)nMax);
        EXPECT_EQ(nCut % 2, 0u);
        EXPECT_EQ(memcmp(szCut, szFull, nCut), 0);
        EXPECT_EQ(szCut[nMax], 'x'); // nothing written past the buffer
    }
    // A zero-sized buffer is left alone.
    char szNone[2] = {'x', 'x'};
    e.GetErrorMessage(szNone, 0);
    EXPECT_EQ(szNone[0], 'x');
}
