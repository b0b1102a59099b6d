// CSPCtrl: what every control of a script dialog is besides its Qt widget. Through it the
// dialog treats its controls alike: fill a control from its bound shell variable (Put), write
// its state back (Get), hand out its widget (GetWnd) and connect it to a signal output
// (ConnectInput). The controls reach their dialog through CCtrlHost, which the dialog window
// implements. Everything here runs on the user-interface thread of the dialog's display.
#pragma once

#include <QRect>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "runtime/display/DialogItemInfo.h"
#include "runtime/items/ShellItem.h"
#include "runtime/spu/SPInTarget.h"

class QColor;
class QPixmap;

namespace qor {

class CSPIn;
class CSPOut;
class CWindowMessageEvent;

// The dialog as its controls see it (implemented by the dialog window). GUI thread.
class CCtrlHost {
public:
    virtual ~CCtrlHost() = default;
    // Reads a shell variable under the display's shell lock; false (value untouched) when
    // there is no shell or no such variable.
    virtual bool GetShellVariable(const std::wstring& name, std::wstring& value) = 0;
    // Writes a shell variable under the display's shell lock; the shell's code, 0 without a
    // shell.
    virtual int SetShellVariable(const std::wstring& name, const std::wstring& value) = 0;
    // A share of the shell's item of that name and kind (one of the shared kinds, ITEM_TABLE
    // or ITEM_FILE), looked up under the display's shell lock; empty when there is no shell or
    // no such item. The share keeps the item while the caller holds it, whatever the shell
    // deletes meanwhile; the caller locks the item before it reads it.
    virtual CItemRef FindShellItem(const std::wstring& name, int kind)
    {
        (void)name, (void)kind;
        return CItemRef();
    }
    // A control reports a user action: shellMessage is the shell event to raise (UWM_SHELL_
    // UPDATE, COMMAND, VALUE), data the control id, or text (then data is 0) an event text
    // that begins with the control id ("1010 15" for VALUE). The dialog rewrites control ids
    // into item ids and posts the event to the display's shell.
    virtual void OnControlEvent(std::uint32_t shellMessage, long data, std::unique_ptr<std::wstring> text)
        = 0;
    // A control changed what shells read of the dialog without a request (a list's editor
    // opened or closed).
    virtual void OnControlStateChanged() { }
};

class CSPCtrl : public CSPInWindow {
public:
    CSPCtrl(CCtrlHost& host, std::wstring variable);
    CSPCtrl(const CSPCtrl&) = delete;
    CSPCtrl& operator=(const CSPCtrl&) = delete;
    // The input is disconnected and deleted by the widget part's destructor (CSPCtrlWindow).
    ~CSPCtrl() override;

    // Fills the control from its bound variable: 0, or an error code (only a slider reports
    // one). Unbound: nothing, 0.
    virtual int Put() { return 0; }
    // Writes the control's state into its bound variable: 0. Unbound: nothing, 0.
    virtual int Get() { return 0; }
    // The control's widget.
    virtual QWidget* GetWnd() = 0;
    // The window class of the control's template item (DIALOGCLASS_…).
    virtual int GetClassOrdinal() const = 0;
    // Connects the control to a signal output through a new input, or disconnects it (null).
    // False when the old input cannot be disconnected (its source is synchronised; the input
    // is kept) or the output refuses the connection (no input is kept).
    bool ConnectInput(CSPOut* source);
    CSPIn* GetInput() const { return m_pInput.get(); }

    // A key pressed in the control that the dialog's key rules leave to it (virtual-key code,
    // KEYMOD_ bits), before the dialog goes on with it (Enter and Esc): the control's own look
    // at the key. The default does nothing.
    virtual void PreTranslateKey(int key, int modifiers) { (void)key, (void)modifiers; }
    // The text and background colours of the control, each when given: a per-widget palette
    // with its background filled. The progress bar overrides it (the text colour is its bar's).
    virtual void SetColors(std::optional<QColor> text, std::optional<QColor> back);
    // Shows a bitmap instead of the text (buttons and statics; a null pixmap brings the text
    // back) and gives the control its tool tip (none when empty). False, with nothing
    // changed, for the kinds that show no bitmaps.
    virtual bool SetBitmap(const QPixmap& bitmap, const QString& toolTip)
    {
        (void)bitmap, (void)toolTip;
        return false;
    }

    // The font of the control (the dialog's relayout and SetItemFont).
    virtual void ApplyFont(const QFont& font) { GetWnd()->setFont(font); }
    // Whether the control keeps Enter and Escape for itself instead of the dialog's default
    // button and CANCEL.
    virtual bool KeepsDialogKeys() const { return false; }

    const std::wstring& GetVariable() const { return m_strVariable; }
    bool IsBound() const { return !m_strVariable.empty(); }
    // The control id (item id + 1000, a label's + 2000): the widget's objectName.
    int GetControlId();
    // The order in which the controls of one dialog were made (the dialog's tab order and the
    // order of its radio runs), counted per parent widget from 1.
    int GetCreationIndex() const { return m_nCreationIndex; }

    // The pixel rectangle of the last relayout in dialog client coordinates (the dialog
    // writes and reads it).
    QRect m_rcLayout;

    // CSPInWindow.
    bool IsWindowAlive() const override { return m_bAlive; }
    bool PostInputMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Reads the bound variable; false when unbound or unreadable.
    bool ReadVariable(std::wstring& value);
    bool ReadVariable(const std::wstring& name, std::wstring& value);
    // Writes the bound variable (nothing when unbound).
    void WriteVariable(const std::wstring& value);
    CCtrlHost& Host() const { return m_host; }
    // The user changed the selection: UPDATE with the control id (the selection handler of the
    // list box, the combo box and the table list).
    void NotifySelChange();

    // The latest number of the control's input, on the control's thread. The base shows
    // nothing.
    virtual void OnInputNumber(double value) { (void)value; }

    // The widget part: registers the widget for posted messages; its destructor calls
    // DestroyWindowPart before the widget goes.
    void CreateWindowPart(QWidget& widget);
    void DestroyWindowPart(QWidget& widget);
    // Window messages (posted inputs' notifications); true when taken.
    bool OnWindowMessage(QEvent* event);

private:
    // What the input has notified since the control's thread last looked. A synchronised
    // value is read on the producer's thread inside its notification and the producer is
    // released at once; the control's thread shows the latest number when the one message
    // on its way arrives, so a fast producer costs one repaint per message, not a round trip
    // per value.
    struct SPendingInput {
        std::mutex lock; // innermost
        bool posted = false; // a notification is on its way to the control's thread
        std::optional<double> value; // the latest synchronised number
        bool readSource = false; // an unsynchronised write: read the source's value then
    };
    void OnInputNotified(CSPIn& input);

    CCtrlHost& m_host;
    std::wstring m_strVariable;
    std::unique_ptr<CSPIn> m_pInput;
    SPendingInput m_pending;
    std::atomic<bool> m_bAlive { false };
    QWidget* m_pWidget = nullptr;
    int m_nCreationIndex = 0;
    int m_nControlId = -1;

    template <class TWidget, class TCtrl> friend class CSPCtrlWindow;
};

// A Qt widget class TWidget that is also a control TCtrl (CSPCtrl or a class derived from it).
// It is made as a child of the dialog's widget, which owns it; deleting it earlier is fine.
template <class TWidget, class TCtrl = CSPCtrl> class CSPCtrlWindow : public TWidget, public TCtrl {
public:
    template <class... TArgs>
    CSPCtrlWindow(QWidget* parent, CCtrlHost& host, std::wstring variable, TArgs&&... args)
        : TWidget(parent)
        , TCtrl(host, std::move(variable), std::forward<TArgs>(args)...)
    {
        this->CreateWindowPart(*this);
    }
    ~CSPCtrlWindow() override { this->DestroyWindowPart(*this); }

    QWidget* GetWnd() override { return this; }

protected:
    bool event(QEvent* event) override { return this->OnWindowMessage(event) || TWidget::event(event); }
};

} // namespace qor
