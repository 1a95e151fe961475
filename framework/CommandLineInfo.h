#pragma once
// CCommandLineInfo: what the program's command line asks for, in the
// standard shell forms:
//   (nothing)                       FileNew: a new document
//   <file>                          FileOpen: open the file
//   /p <file>                       FilePrint: print the file, then end
//   /pt <file> <printer> <driver> <port>   FilePrintTo
//   /dde                            FileDDE (nothing is done)
//   /Unregister, /Unregserver       AppUnregister: remove the program's settings, then end
//   /Embedding, /Automation         started by another program (no splash)
// A parameter that starts with '-' or '/' is a flag; the shell's flags
// (p, pt, dde) are compared with case, the others without.
//
// AfxParseCommandLine fills one from the program's command line;
// AfxProcessShellCommand carries it out through the document manager.
#include "FrameworkDefs.h"
#include "Object.h"
#include "String.h"

class FWAPI CCommandLineInfo : public CObject
{
public:
    CCommandLineInfo();
    virtual ~CCommandLineInfo();

    // One parameter (without its '-' or '/' when bFlag); bLast for the last one.
    virtual void ParseParam(LPCTSTR lpszParam, BOOL bFlag, BOOL bLast);

    BOOL m_bShowSplash;
    BOOL m_bRunEmbedded;
    BOOL m_bRunAutomated;
    enum
    {
        FileNew,
        FileOpen,
        FilePrint,
        FilePrintTo,
        FileDDE,
        AppUnregister,
        FileNothing = -1
    } m_nShellCommand;
    CString m_strFileName;    // GBK
    CString m_strPrinterName; // FilePrintTo
    CString m_strDriverName;
    CString m_strPortName;

protected:
    void ParseParamFlag(LPCTSTR lpszParam);
    void ParseParamNotFlag(LPCTSTR lpszParam);
    void ParseLast(BOOL bLast);
};

// The program's own arguments (GBK, whatever the system's code page).
FWAPI void AFXAPI AfxParseCommandLine(CCommandLineInfo& rCmdInfo);
// The arguments in lpszArguments (split as the system splits a command line, without a program name).
FWAPI void AFXAPI AfxParseCommandLine(CCommandLineInfo& rCmdInfo, LPCTSTR lpszArguments);
// Carries the command out: FALSE when the program should end now (a
// failure, or printing and unregistering, which are all it does).
FWAPI BOOL AFXAPI AfxProcessShellCommand(CCommandLineInfo& rCmdInfo);
// The command being carried out (its printer for FilePrintTo), NULL outside AfxProcessShellCommand.
FWAPI CCommandLineInfo* AFXAPI AfxGetShellCommandInfo();
// TRUE once /Unregister ran: the program must not write its settings back on the way out.
FWAPI BOOL AFXAPI AfxIsUnregistering();
// Clears (or sets) that state, for a program that goes on after all.
FWAPI void AFXAPI AfxSetUnregistering(BOOL bUnregistering);
