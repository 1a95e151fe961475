#pragma once
// CCreateContext: what a frame needs to make its view and connect it to a
// document (handed through the frame's creation to OnCreateClient).
#include "FrameworkDefs.h"
#include "Object.h"

class CView;
class CDocument;
class CDocTemplate;
class CFrameWnd;

struct CCreateContext
{
    CRuntimeClass* m_pNewViewClass;  // the view to create, NULL for none
    CDocument* m_pCurrentDoc;        // the document the new view joins
    CDocTemplate* m_pNewDocTemplate; // the template of a new frame
    CView* m_pLastView;              // a view the new one copies (splitters)
    CFrameWnd* m_pCurrentFrame;      // the frame the new one copies

    CCreateContext()
        : m_pNewViewClass(NULL), m_pCurrentDoc(NULL), m_pNewDocTemplate(NULL), m_pLastView(NULL), m_pCurrentFrame(NULL)
    {
    }
};
