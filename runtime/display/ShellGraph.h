// The request proxy of a graph window (CGraphWindow). Each operation is one or two typed
// requests of the UWM_GRAPH_* family; GraphRequestTypes.h says what each carries and answers.
//
// The active pane is read without a request.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/text/TextUtils.h"
#include "runtime/display/ShellDisplayItem.h"

namespace qor {

class CGraphWindow;
class CSPDisplay;
class CShellTable;
class CSPIn;
class CSPOut;
struct SMetaSegmentInfo;
struct SScaleLabelList;
struct SScaleTickList;
struct SSPFunctionParams;
struct SSPGraphSettings;
struct SSPSelectionSettings;

class CShellGraph : public CShellDisplayItem {
public:
    // graph may be null: the proxy is then detached.
    explicit CShellGraph(CGraphWindow* graph);
    // Ends the settings edit begun through this proxy, committing it when the commit flag is
    // set.
    ~CShellGraph() override;

    bool IsAttached() const override { return m_pWnd != nullptr; }
    CGraphWindow* GetGraph() const { return m_pWnd; }

    // The edit of this proxy is committed at its end.
    void SetCommitFlag() { m_bCommit = 1; }

    // Selections by name; each 1, or 0 when detached.
    int GetSelection(SSPSelectionSettings& settings);
    int SetSelection(const SSPSelectionSettings& settings);
    int DeleteSelections(const std::wstring& selector, const std::wstring& name);
    int ActivateSelection(const std::wstring& name);
    int DeactivateSelection(const std::wstring& name);
    // The graph's selections into the table (which this thread must not hold locked): 1
    // when written, 0 when the table was held by another shell or the proxy is detached.
    int ListMetaSegments(CShellTable& table);

    // The input "Y<index>", added only when index is not below the number of Y inputs;
    // whether it was added.
    int AddInput(int index);
    // The inputs "X", "Y0" ... "Y<count - 1>"; whether all were added (0 for a count below 1,
    // and for a count whose inputs memory cannot hold now: then nothing is asked of the graph).
    int AddInputs(int count);
    // Whether the memory for count inputs (and "X") can be had now, before any is made.
    static bool InputsFitInMemory(int count);
    // The inputs without "X"; 0 when detached.
    int GetYInputCount();
    CSPIn* GetXInput();
    // The input "Y<n>" by position (n + 2), or null (also for a negative n).
    CSPIn* GetYInput(int n);
    // The output of that name, or null (also for an empty name).
    CSPOut* GetOutputByName(const std::wstring& name);
    // Stores the creation option (1: NEW GRAPH had the option S); whether it was stored.
    int SetCreateOption(int value);

    // The function "Y<n>" of a type 0 to 5, fed by the input "Y<n>" (types 0, 2 and 5 also by
    // "X"); the handler's answer (1 when made).
    int AddFunction(int n, int type);
    // Removes the function "Y<n>"; the handler's answer (1).
    int RemoveFunction(int n);

    // The graph's editable settings, fetched once per proxy; null when detached.
    SSPGraphSettings* BeginSettingsEdit();
    // Ends the edit begun here (commit: the graph takes and applies it); 1, or 0 when no edit
    // was begun.
    int EndSettingsEdit(bool commit);
    // The record of function "Y<n>" in the editable settings, or null.
    SSPFunctionParams* GetFunctionParams(int n);

    // The script items of the context menu: the words' texts, or column 0 of a table's
    // entries; ClearPopup removes them. Nothing is sent when detached.
    void AddPopup(std::span<const tARGV_EX> words);
    void AddPopupFromTable(CShellTable& table);
    void ClearPopup();
    // Options D/E and U/C; one request per word that evaluates as an item number.
    void SetPopupItems(std::span<const tARGV_EX> words, std::span<const tARGV_EX> options);

    // Segments and markers in every pane; 1 when the graph took them, 0 when detached.
    int AddSegment(const std::wstring& text, double begin, double end, double value, int flags);
    int DeleteSegments();
    int AddMarker(const std::wstring& text, double first, double second, int flags);
    // A meta segment (a copy of info is sent) with the batch flag (its low byte); a null info
    // ends a batch. 1 when the graph took it.
    int SetMetaSegment(const SMetaSegmentInfo* info, int flag);
    // The meta segment of that name; every meta segment for an empty name. 1, or 0 detached.
    int DeleteMetaSegment(const std::wstring& name);
    // With info: the record at index (index >= 0) or of info's name (index -1, which then
    // receives its position); 1 when found. Without: index receives the number of meta
    // segments and the answer is 1. 0 when detached.
    int GetMetaSegment(SMetaSegmentInfo* info, int& index);

    // The editable settings' title: the first word, or the first two as two lines; with send
    // the graph's title changes at once. 1, or 0 when detached.
    int SetTitle(std::span<const tARGV_EX> words, bool send);

    // Cursor 1 or 2 to (x, y); activation 1 selects it, any other non-zero value deselects
    // it, 0 keeps its selection. 1 when the graph took it.
    int SetCursorPosition(int cursor, double x, double y, int activation);
    int SetPlayCursor(double x, double y);
    int HidePlayCursor();

    int SuspendRedraw();
    int ResumeRedraw();
    // Copies the graph to the clipboard, prints it or saves it as an image file (see
    // CShellDisplayItem::CopyPrintSave); 1, or 0 when the print dialog was cancelled, the
    // image file was not written or the proxy is detached.
    int CopyPrintSave(std::span<const tARGV_EX> words, std::span<const tARGV_EX> options);

    // Without a request, from the snapshot of the graph's display: the active pane (0 to 7,
    // -1 none; -1 when detached or without a display).
    int GetActivePane(const CSPDisplay* display) const;
    // The context menu's "Copy/Print..." switch, set on the graph's thread (previous receives
    // the old setting); false when detached or the window is gone.
    bool SetNoCopyPrintItem(bool flag, bool& previous);

    // The tick lists and labels of a scale table, within the scale's value range of the
    // settings: x and y also fill their grid lists, z has none. False for a null settings
    // record or table. Shell thread; the table is locked while it is read.
    static bool SetXScaleLabels(SSPGraphSettings* settings, CShellTable* table);
    static bool SetYScaleLabels(SSPGraphSettings* settings, CShellTable* table);
    static bool SetZScaleLabels(SSPGraphSettings* settings, CShellTable* table);

protected:
    bool PostToTarget(unsigned message, SGuiRequest& request) override;
    const void* GetTargetWnd() const override { return m_pWnd; }
    CItemObject* GetTargetObject() const override;

private:
    CGraphWindow* m_pWnd;
    SSPGraphSettings* m_pSettingsEdit = nullptr;
};

// The rows of a scale table in entry order: column 0 the value (rows whose value lies outside
// [minimum, maximum] or is no number are skipped), column 1 the kind ("label", "majortick",
// "minortick", "majorgrid", "minorgrid", abbreviated, or their number 0 to 4; an empty kind,
// one beginning with "*" and any other are skipped), column 2 a label's text. A label without
// text shows its value with as many decimals as its magnitude needs (0 shows "0"). Each list
// given (null: skipped) is replaced by what the table holds for it. The caller holds the
// table's lock.
void ReadScaleLabelTable(const CShellTable& table, SScaleLabelList* labels, SScaleTickList* majorTicks,
    SScaleTickList* minorTicks, SScaleTickList* majorGrid, SScaleTickList* minorGrid, double minimum,
    double maximum);
// The default text of a label at value.
std::wstring FormatScaleLabel(double value);

} // namespace qor
