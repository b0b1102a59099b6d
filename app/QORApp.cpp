#include "app/QORApp.h"

#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <QApplication>
#include <QFontDatabase>
#include <QTimer>

#include "app/DeferredIconStyle.h"
#include "app/FontConfigWarmUp.h"
#include "app/ProgramRestart.h"
#include "app/QORDlg.h"
#include "app/QorApplication.h"
#include "app/QtPrintDialog.h"
#include "app/QtServices.h"
#include "app/StartupSettings.h"
#include "base/drawing/InstalledFonts.h"
#include "base/shell/ShellMessages.h"
#include "interp/commands/CoreItemKinds.h"
#include "ipc/IpcKinds.h"
#include "ipc/http/RestCommand.h"
#include "platform/Paths.h"
#include "runtime/display/DisplayKind.h"
#include "runtime/items/CommandHooks.h"
#include "runtime/items/HostExtension.h"
#include "runtime/items/ItemKind.h"
#include "sound/files/SoundFileCommands.h"
#include "sound/wave/WaveKind.h"
#include "zelatom/AtomPrototypes.h"
#include "zelgraph/display/DisplayHostService.h"
#include "zelgraph/functions/GraphDataFactory.h"
#include "zelgraph/window/ModifierKeys.h"

namespace qor {

void CQORApp::CollectInstalledFonts()
{
    std::vector<std::wstring> names;
    for (const QString& family : QFontDatabase::families())
        names.push_back(family.toStdWString());
    SetInstalledFontNames(std::move(names));
}

int CQORApp::Run(int argc, char** argv)
{
    CFontConfigWarmUp fontConfig;
    const std::vector<char*> given(argv, argv + argc);

    CQorApplication app(argc, argv);
    // A restarted program gets the platform options again, never the script and its
    // arguments: those would start the script, and its restart, once more.
    const std::vector<std::wstring> platformOptions
        = PlatformOptions(given, std::span(argv, static_cast<std::size_t>(argc)));
    app.setQuitOnLastWindowClosed(false);
    const bool headless = IsHeadlessPlatform();
    if (headless)
        QApplication::setStyle(new CDeferredIconStyle);

    CQtGuiDispatcher dispatcher;
    GuiDispatcher::Install(&dispatcher);
    CQtUserPrompt prompt;
    if (!headless)
        UserPrompt::Install(&prompt);
    CQtClipboard clipboard;
    ClipboardService::Install(&clipboard);
    CQtPrintDialog printDialog(headless);
    CPrintDialogService::Install(&printDialog);
    CQtDesktop desktop;
    CDesktopServices::Install(&desktop);
    // Ctrl reaches the graphs of the window it was pressed in, whichever widget has the focus.
    CModifierKeyFilter modifierKeys;
    app.installEventFilter(&modifierKeys);
    // NEW DISPLAY starts its windows through this service, on the GUI thread.
    CDisplayHostService displays;
    CDisplayService::Install(&displays);
    // The data sets and functions that graphs make for their inputs.
    CGraphDataFactory graphClasses;
    CGraphClassFactory::Install(&graphClasses);

    DeleteSwapFiles(TempFolder());

    std::vector<std::wstring> arguments;
    const QStringList remaining = QCoreApplication::arguments();
    for (qsizetype i = 1; i < remaining.size(); ++i)
        arguments.push_back(remaining[i].toStdWString());

    // One prototype of every atom class, before any shell can build an SPU; they go once the
    // main window (and with it every shell) has closed.
    RegisterAtomPrototypes(AtomPrototypeRegistry());
    struct SPrototypesGuard {
        ~SPrototypesGuard() { AtomPrototypeRegistry().Clear(); }
    } prototypes;
    // The item kinds, states and command hooks that the interpreter runs through their owners'
    // rows; they stay until the process ends, as the command table does.
    if (!RegisterCoreItemKinds(ItemKindRegistry()) || !RegisterWaveKind(ItemKindRegistry())
        || !RegisterIpcItemKinds(ItemKindRegistry()) || !RegisterDisplayKinds(ItemKindRegistry()))
        std::fputs("item kinds registered twice\n", stderr);
    if (!RegisterSoundHooks(HostExtensionRegistry(), CommandHookRegistry())
        || !RegisterIpcCommandHooks(HostExtensionRegistry(), CommandHookRegistry()))
        std::fputs("command hooks registered twice\n", stderr);

    // The steps above need no fonts: they ran while the font configuration was read.
    fontConfig.Wait();
    CollectInstalledFonts();

    int status = 0;
    {
        CQORDlg dialog;
        dialog.SetHeadless(headless);
        dialog.SetRestartOptions(platformOptions);
        if (headless) {
            // Boxes shown without a display also reach the log, and so standard output.
            UserPrompt::SetLogSink([&dialog](const std::wstring& text) {
                dialog.PostMessage(MakeMessage(UWM_LOG_MESSAGE, 0, 0, text));
            });
        }
        QObject::connect(&dialog, &CQORDlg::finished, &app, [](int code) { QCoreApplication::exit(code); });
        dialog.ShowCentred();
        const SStartupRequest request { ProgramFolder(), JoinCommandLine(arguments) };
        // Started from the running event loop, so that a start-up that ends the program at
        // once can leave it.
        QTimer::singleShot(0, &dialog, [&dialog, &request] { dialog.OnInitDialog(request); });
        status = app.exec();
        // Displays whose end was still queued go now.
        displays.Shutdown();
        // Shells that still run while the window goes keep an in-process clipboard: the GUI
        // thread no longer serves their calls.
        ClipboardService::Install(nullptr);
        CDesktopServices::Install(nullptr);
        UserPrompt::SetLogSink(nullptr);
    }
    CDisplayService::Install(nullptr);
    CGraphClassFactory::Install(nullptr);
    CPrintDialogService::Install(nullptr);
    UserPrompt::Install(nullptr);
    GuiDispatcher::Install(nullptr);
    std::fflush(stdout);
    return status;
}

} // namespace qor
