// Start-up and closing of the main window: the parts that bring the shell environment, the
// script library and the master shell up, and take them down again.
#include "app/QORDlg.h"

#include <cwctype>

#include "app/LogList.h"
#include "app/ProgramRestart.h"
#include "app/ScriptMenu.h"
#include "app/StartupSettings.h"
#include "base/number/SimpleEval.h"
#include "base/text/TextUtils.h"
#include "interp/commands/CommandTable.h"
#include "interp/debug/DialogFrontEnd.h"
#include "interp/shell/Shell.h"
#include "interp/shell/ShellEnv.h"
#include "interp/shell/StatementInterpreter.h"
#include "ipc/dde/DdeRequests.h"
#include "ipc/dde/QORDDEServer.h"
#include "ipc/http/RestWorkers.h"
#include "ipc/http/UpdateCheck.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/UserPrompt.h"
#include "platform/WideFormat.h"
#include "runtime/macro/SourceFile.h"

namespace qor {

namespace {

constexpr const wchar_t* kStartupFailedText
    = L"Startup failed for one reason or the other. Program terminated.\nIf there was no helpful error "
      L"message "
      L"shown, and restarting QOr and your computer does not help, you might consider contacting QOr support "
      L"and/or even reinstalling QOr.";
constexpr const wchar_t* kCaption = L"QOr";
// The program's DDE service: the bus name org.qor.dde.QOR.
constexpr const wchar_t* kDdeServiceName = L"QOR";

} // namespace

void CQORDlg::OnInitDialog(const SStartupRequest& request)
{
    InstallShellCommandTable();
    // The debugger's windows are the script dialogs that the debugger object names.
    InstallShellDebugger([](CShell&) { return std::make_unique<CDialogFrontEnd>(); });
    m_env = std::make_unique<CShellEnv>(this);
    m_env->SetInterpreter(&CStatementInterpreter::Instance());
    RunUpdateCheck(m_env->GetVariables(), GetUpdateServerUrl());
    StartDdeServer();

    m_env->SetVariable(L"WINDOWSTEMPDIR", StartupTempFolder());
    m_env->SetVariable(L"OSVER", kOsVersion);
    m_env->SetVariable(L"ROOT", request.root);

    CShell* master = nullptr;
    if (LoadScriptLibrary(request.root)) {
        {
            CriticalSectionLock hold(m_env->GetLock());
            MarkSystemLibraryFiles();
            SetSystemLibraryProtection(true);
        }
        master = m_env->CreateShell(nullptr, nullptr);
    }
    if (!master) {
        OnStartupFailed();
        return;
    }
    m_masterShellStarted = true;
    master->PostCommand(MasterShellCommand(request.commandLine), nullptr);
}

void CQORDlg::StartDdeServer()
{
    m_ddeServer = std::make_unique<CQORDDEServer>();
    if (!m_ddeServer->Create(kDdeServiceName)) {
        m_ddeServer.reset();
        m_log->AddLine(L"DDE is off: there is no session bus to serve it.");
        return;
    }
    // An execute on "QOR" reaches the master shell's DDE macro as it came: it is not expanded.
    m_ddeServer->SetExecuteHandler([env = m_env.get()](const std::wstring& command) {
        CShell* master = env->FindShell(env->GetVariable(L"MASTER"));
        return master && master->PostCommand(L"DDE " + command, nullptr) == 0;
    });
    if (!m_ddeServer->HasServiceName())
        m_log->AddLine(FormatW(L"DDE server is off: another program owns the bus name %s; DDE conversations "
                               L"of scripts still work.",
            FromUtf8(DdeServiceBusName(kDdeServiceName)).c_str()));
}

bool CQORDlg::LoadScriptLibrary(const std::wstring& root)
{
    CriticalSectionLock hold(m_env->GetLock());
    if (m_env->LoadSourceFile(JoinPath(root, kLibraryFileName), nullptr, true, nullptr))
        return true;
    for (const wchar_t* name : StartupSourceFiles()) {
        if (!m_env->LoadSourceFile(JoinPath(root, std::wstring(name) + L".qor"), nullptr, true, nullptr))
            return false;
    }
    return true;
}

void CQORDlg::OnStartupFailed()
{
    m_masterShellStarted = false;
    m_startupFailed = true;
    AskUser(kStartupFailedText, kCaption, PromptButtons::Ok, PromptIcon::Error);
    // Nobody can close a window that nobody sees.
    if (m_headless)
        EndDialog(kStartupFailedStatus);
}

void CQORDlg::OnClose(Message&)
{
    CloseIfShellsStopped();
}

void CQORDlg::CloseIfShellsStopped()
{
    if (m_ending || !m_env)
        return;
    if (!m_env->DeleteStoppedShells(nullptr, true))
        return;
    m_log->SetLogFile(nullptr);
    m_menu->Clear();
    if (EqualNoCase(m_env->GetVariable(L"RESTART"), L"1"))
        RestartProgram(m_restartOptions);
    const int status = ReadExitStatus();
    CancelRestWorkers();
    m_env.reset();
    EndDialog(status);
}

int CQORDlg::ReadExitStatus() const
{
    // Scripts may choose the exit status of the program with the global EXITCODE.
    const std::wstring text = m_env->GetVariable(L"EXITCODE");
    int status = 0;
    if (text.empty() || !EvaluateInteger(text, status))
        return 0;
    return status & 0xFF;
}

} // namespace qor
