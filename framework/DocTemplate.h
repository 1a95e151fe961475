#pragma once
// CDocTemplate: ties a document class, a frame class and a view class to a
// resource id (the frame's menu, accelerators and icon, and the document
// strings). CSingleDocTemplate keeps one document and one frame: opening
// another document reuses both after asking the old one's SaveModified.
//
// Document strings (string nIDResource, fields separated by '\n'):
//   window title \n document name \n name for File New \n filter name \n
//   filter extension (".pag") \n registry type id \n registry type name
#include "FrameworkDefs.h"
#include "CmdTarget.h"
#include "CreateContext.h"
#include "PtrList.h"
#include "String.h"

class CDocument;
class CFrameWnd;

class FWAPI CDocTemplate : public CCmdTarget
{
    DECLARE_DYNAMIC(CDocTemplate)
protected:
    CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);

public:
    virtual ~CDocTemplate();

    enum DocStringIndex
    {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName,
    };
    // FALSE (and an empty string) when the field is missing.
    virtual BOOL GetDocString(CString& rString, enum DocStringIndex index) const;
    // Loads the document strings from the resource chain.
    virtual void LoadTemplate();

    virtual void AddDocument(CDocument* pDoc);
    virtual void RemoveDocument(CDocument* pDoc);
    virtual POSITION GetFirstDocPosition() const = 0;
    virtual CDocument* GetNextDoc(POSITION& rPos) const = 0;

    // A new document of the document class, added to this template; NULL when it cannot be made.
    virtual CDocument* CreateNewDocument();
    // A new frame (LoadFrame of nIDResource) with a view of the view class
    // joined to pDoc; NULL when it cannot be made.
    virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
    virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL bEndSession);
    // lpszPathName NULL: a new document. The document, NULL when it failed (the user was told).
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
    virtual void SetDefaultTitle(CDocument* pDocument) = 0;

    enum Confidence
    {
        noAttempt,
        maybeAttemptForeign,
        maybeAttemptNative,
        yesAttemptForeign,
        yesAttemptNative,
        yesAlreadyOpen,
    };
    // How well the file suits this template (its extension, an open document of that name).
    virtual Confidence MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch);

    UINT GetResourceID() const { return m_nIDResource; }

    UINT m_nIDResource;
    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pFrameClass;
    CRuntimeClass* m_pViewClass;
    CString m_strDocStrings;
    BOOL m_bAutoDelete; // the document manager deletes it with itself
};

class FWAPI CSingleDocTemplate : public CDocTemplate
{
    DECLARE_DYNAMIC(CSingleDocTemplate)
public:
    CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                       CRuntimeClass* pViewClass);
    // A document still open is left to its frame (it no longer knows the template).
    virtual ~CSingleDocTemplate();

    virtual void AddDocument(CDocument* pDoc) override;
    virtual void RemoveDocument(CDocument* pDoc) override;
    virtual POSITION GetFirstDocPosition() const override;
    virtual CDocument* GetNextDoc(POSITION& rPos) const override;
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    virtual void SetDefaultTitle(CDocument* pDocument) override;

    CDocument* GetOnlyDocument() const { return m_pOnlyDoc; }

protected:
    CDocument* m_pOnlyDoc;
};
