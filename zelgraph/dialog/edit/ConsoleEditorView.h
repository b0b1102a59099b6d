// CConsoleEditorView: the console of an edit control of type "cli" — the console model over
// the control's Scintilla editor. It implements the model's view in characters over the
// editor's byte positions, owns the model, and hands it the keys, typed characters, focus
// changes and the transfers of the edit control. GUI thread only.
#pragma once

#include <QKeyEvent>

#include <functional>
#include <memory>
#include <string>

#include "zelgraph/dialog/edit/ConsoleModel.h"
#include "zelgraph/dialog/edit/ConsoleView.h"

namespace qor {

class CScintillaCtrl;
class CShellTable;

class CConsoleEditorView final : public ConsoleView {
public:
    // announcer: the control's COMMAND to the script.
    CConsoleEditorView(CScintillaCtrl& editor, ConsoleModel::CommandAnnouncer announcer);
    ~CConsoleEditorView() override;

    ConsoleModel& Model() { return *m_model; }

    // A key press of the editor: true when the editor must not see it.
    bool HandleKey(const QKeyEvent& key);
    void OnCharAdded(int c);
    void OnFocusChanged(bool focused);
    void Paste();
    // The history with the attribute table's "stack" rows: write exports, else imports.
    void ExchangeHistory(bool write, CShellTable& table, int parameterField, int stringField);

    // ---- ConsoleView ---------------------------------------------------------------------
    int LineCount() const override;
    std::wstring LineText(int line) const override;
    void ReplaceRange(ConsolePosition from, ConsolePosition to, std::wstring_view text) override;
    void SetStyle(ConsolePosition from, ConsolePosition to, int style) override;
    int StyleAt(ConsolePosition at) const override;
    void SetCaret(ConsolePosition at) override;
    void CopySelection() override;
    void CutSelection() override;

private:
    int ToBytes(ConsolePosition at) const;

    CScintillaCtrl& m_editor;
    std::unique_ptr<ConsoleModel> m_model;
};

} // namespace qor
