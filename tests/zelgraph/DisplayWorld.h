// The GUI world of the display tests: the test program's offscreen QApplication with the
// program's Qt services installed (GUI dispatcher, clipboard, desktop, the Ctrl key filter,
// the display service and the graph class factory), and a shell with the real commands and
// statement interpreter on its own thread. The test thread is the GUI thread: whatever waits
// for the shell pumps the Qt loop meanwhile, under the fixture's hang guard.
//
// While the world lives, its shell listens: it turns every message it receives into its event
// text, as a script in MSG LOOP would, and keeps the texts for WaitForEvent; the script lines
// handed to Run are run between two messages.
#pragma once

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/QtServices.h"
#include "tests/support/ShellFixture.h"
#include "zelgraph/display/DisplayHostService.h"
#include "zelgraph/functions/GraphDataFactory.h"
#include "zelgraph/window/ModifierKeys.h"

namespace qor::test {

// The program's Qt services (GUI dispatcher, clipboard, desktop, the Ctrl key filter, the
// display service and the graph class factory), installed while the object lives. The display
// windows still open go when it ends.
class CGuiServices {
public:
    CGuiServices();
    ~CGuiServices();
    CGuiServices(const CGuiServices&) = delete;
    CGuiServices& operator=(const CGuiServices&) = delete;

    CDisplayHostService& Displays() { return m_displays; }

private:
    CQtGuiDispatcher m_dispatcher;
    CQtClipboard m_clipboard;
    CQtDesktop m_desktop;
    CModifierKeyFilter m_modifierKeys;
    CDisplayHostService m_displays;
    CGraphDataFactory m_graphClasses;
    CGraphClassFactory* m_previousGraphClasses = nullptr;
};

class CDisplayWorld {
public:
    CDisplayWorld();
    ~CDisplayWorld();
    CDisplayWorld(const CDisplayWorld&) = delete;
    CDisplayWorld& operator=(const CDisplayWorld&) = delete;

    // Runs the lines of text (one statement each) on the world's shell; returns RC of the
    // last. The Qt loop runs meanwhile.
    std::wstring Run(std::wstring_view text);
    // Loads the macros and SPU definitions of a source text; false when it did not load.
    bool Load(std::wstring_view source);
    // A variable of the shell's bottom frame (or a global) as the shell reads it.
    std::wstring Variable(const std::wstring& name);
    // Runs fn on the shell's thread between two messages; the Qt loop runs meanwhile.
    void OnShell(const std::function<void(CShell&)>& fn);

    // The first event text that matches the pattern (wildcards * and ?, case ignored), taken
    // out of the kept texts with every text before it; pumps the Qt loop until one arrives.
    // Nothing (and a test failure) after the hang guard.
    std::optional<std::wstring> WaitForEvent(std::wstring_view pattern);
    // The event texts kept so far after pumping the Qt loop once (they stay kept).
    std::vector<std::wstring> Events();
    // Lets the shell turn what reached it into texts: pumps until the shell has handled every
    // message posted to it before this call.
    void Settle();

    // Runs the Qt loop's pending work once (posted events, timers due, deferred deletes).
    static void Pump();
    // Pumps until done() is true; false after the hang guard.
    static bool PumpUntil(const std::function<bool()>& done);

    // The object of that name in any top-level window, or null.
    template <class T> T* Find(const QString& objectName) const
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == objectName)
                if (auto* found = dynamic_cast<T*>(top))
                    return found;
            if (auto* found = top->findChild<T*>(objectName))
                return found;
        }
        return nullptr;
    }
    // A picture of the named widget as it is drawn now (a null image when there is none).
    QImage Grab(const QString& objectName) const;
    // The widget as its window shows it now: the pixels of the window's backing store, where
    // the repaints asked for so far have put them (a null image before the window was shown).
    // Grab paints the widget anew instead, and so shows what a repaint would, asked or not.
    static QImage Shown(QWidget& widget);

    CShell& Shell() { return m_fixture.Shell(); }
    CDisplayHostService& Displays() { return m_services.Displays(); }

private:
    struct SJob {
        std::function<void(CShell&)> work;
        bool done = false;
    };
    void Listen(CShell& shell);
    void Post(const std::function<void(CShell&)>& work);

    CGuiServices m_services;
    CShellFixture m_fixture;

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::map<int, SJob> m_jobs;
    int m_nextJob = 0;
    std::deque<std::wstring> m_events;
    bool m_stop = false;
    bool m_listening = false;
};

} // namespace qor::test
