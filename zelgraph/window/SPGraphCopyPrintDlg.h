// CSPGraphCopyPrintSelectDlg: the "Copy/Print" dialog of a graph's context menu. It chooses
// the command (copy, print, save), the area (the graph or its whole display), the colours (as
// on screen or for the printer) and the picture's width and height in pixels, which can keep
// their aspect ratio; its preview button shows the picture at that size. The last command,
// area and colour mode stay in the print setup for the next dialog of any graph.
//
// GUI thread only.
#pragma once

#include <QDialog>
#include <QPointer>

#include "zelgraph/window/SPGraphPreviewWnd.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qor {

class CSPGraph;
class CSPDisplayFrame;

// The slots of the print setup's options the dialog keeps.
inline constexpr int kCopyPrintCommandOption = 0;
inline constexpr int kCopyPrintAreaOption = 1;
inline constexpr int kCopyPrintColorOption = 2;

class CSPGraphCopyPrintSelectDlg final : public QDialog {
public:
    enum Command { kCommandCopy = 0, kCommandPrint = 1, kCommandSave = 2 };
    enum Area { kAreaGraph = 0, kAreaDisplay = 1 };

    // Command, area and colour mode from the print setup; width and height of the area's
    // client rectangle; the aspect ratio kept.
    CSPGraphCopyPrintSelectDlg(CSPGraph& graph, QWidget* parent);
    ~CSPGraphCopyPrintSelectDlg() override;

    int GetCommand() const { return m_nCommand; }
    int GetArea() const { return m_nArea; }
    int GetColorMode() const { return m_nColorMode; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    bool GetKeepAspect() const { return m_bKeepAspect; }
    CSPGraphPreviewWnd* GetPreview() const { return m_preview; }

    // The controls into the members. While the aspect ratio is kept, a changed width sets the
    // height (or else a changed height the width) and the recomputed number is written into
    // its edit; unchecked, both numbers are taken as typed.
    void DoDataExchange();
    // The area's client size (100 × 100 for a display the graph does not have) into the
    // numbers; the ratio follows.
    void OnAreaGraph();
    void OnAreaDisplay();
    // The picture of the chosen area and colours in a preview window of the chosen size; the
    // dialog is disabled until the preview closes.
    void OnPreview();
    // Closes with the command, area and colour mode written into the print setup.
    void accept() override;

    // The display frame of a graph, or null.
    static CSPDisplayFrame* DisplayOf(const CSPGraph& graph);

private:
    void SetArea(int area);
    void WriteNumbers();

    CSPGraph& m_graph;
    int m_nCommand = 1;
    int m_nArea = 0;
    int m_nColorMode = 1;
    int m_nWidth = 0;
    int m_nHeight = 0;
    bool m_bKeepAspect = true;
    float m_fAspectRatio = 0;
    bool m_bWriting = false;

    QButtonGroup* m_commands = nullptr;
    QButtonGroup* m_areas = nullptr;
    QButtonGroup* m_colors = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
    QCheckBox* m_keepAspect = nullptr;
    QPointer<CSPGraphPreviewWnd> m_preview;
};

} // namespace qor
