// The whole-graph settings record SSPGraphSettings and the per-function parameter records
// SSPFunctionParams with their six kinds. The graph owns a current record; an edited copy is
// assigned back onto it field by field, and every field that really changed ORs its change
// code into the change mask, which the apply pass reads. One table of field descriptors
// (GraphSettings.cpp) gives every graph field its default, its change code and its place in
// assignment and comparison.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/settings/Settings.h"
#include "runtime/display/settings/TickLists.h"
#include "runtime/items/ShellItem.h"

namespace qor {

// Change codes of the graph record.
inline constexpr std::uint32_t kChangeLayout = 0x4;
inline constexpr std::uint32_t kChangeRedraw = 0x10;
inline constexpr std::uint32_t kChangeOrientation = 0x20;
inline constexpr std::uint32_t kChangeLabels = 0x40;
inline constexpr std::uint32_t kChangeScales = 0x80;
inline constexpr std::uint32_t kChangeGrids = 0x100;
inline constexpr std::uint32_t kChangeSegments = 0x200;
inline constexpr std::uint32_t kChangeMarkers = 0x400;
inline constexpr std::uint32_t kChangeCoordinates = 0x800;
inline constexpr std::uint32_t kChangePanes = 0x1000;
inline constexpr std::uint32_t kChangeBackground = 0x2000;
inline constexpr std::uint32_t kChangeWaterfall = 0x4000;
inline constexpr std::uint32_t kChangePaneSet = 0x10000;
inline constexpr std::uint32_t kChangeSelection = 0x40000;

struct SSPBaseGraphSettings : virtual SSPSettings { };

// Function kinds.
inline constexpr int kFunctionXY = 0;
inline constexpr int kFunctionParam = 1;
inline constexpr int kFunctionSpectrogram = 2;
inline constexpr int kFunctionWave = 3;
inline constexpr int kFunctionScatter = 4;
inline constexpr int kFunctionWaterfall = 5;

// The draw flags (style) of x/y and parameter-track records: the line mode in bits 0-1, the gap
// bit, and the data symbol from bit 3 up.
inline constexpr int kDrawLineModeBits = 0x3;
inline constexpr int kDrawGapBit = 0x4;
inline constexpr int kDrawSymbolShift = 3;
inline constexpr int kDrawSymbolBits = 0x7;

struct SSPFunctionParams : SSPBaseGraphSettings {
    std::wstring name;
    int pane = 1; // 1-based pane number; 0 none
    bool realTime = false;
    int reserved = 0;
    // The shell item the data set is loaded from (a share of it), and whether a binding
    // counts as new even for the same item.
    CItemRef sourceItem;
    bool dataSetFlag = false; // code 0x10

    SSPFunctionParams(std::wstring functionName, int paneNumber);
    // The base fields, then (records of the same kind) the fields of the kind.
    virtual SSPFunctionParams& Assign(const SSPFunctionParams& other);
    virtual int GetTypeId() const = 0;
    // A new record of the same kind with every field copied, the masks included.
    virtual std::unique_ptr<SSPFunctionParams> Clone() const = 0;

protected:
    void AssignBaseFields(const SSPFunctionParams& other);
};

// A pen of the function records' default: solid, one pixel, white.
inline constexpr LOGPEN kDefaultFunctionPen { PS_SOLID, { 1, 0 }, 0xFFFFFF };

struct SSPXYFunctionParams : SSPFunctionParams {
    double value = 0;
    int style = 0; // drawing style in the low 3 bits, data-symbol kind above
    LOGPEN pen = kDefaultFunctionPen;
    int printColor = 0;

    using SSPFunctionParams::SSPFunctionParams;
    SSPFunctionParams& Assign(const SSPFunctionParams& other) override;
    int GetTypeId() const override { return kFunctionXY; }
    std::unique_ptr<SSPFunctionParams> Clone() const override;
};

struct SSPParamFunctionParams : SSPFunctionParams {
    int dataSetSize = 100;
    double value = 0;
    int style = 0;
    LOGPEN pen = kDefaultFunctionPen; // code 0x10
    int printColor = 0;

    using SSPFunctionParams::SSPFunctionParams;
    SSPFunctionParams& Assign(const SSPFunctionParams& other) override;
    int GetTypeId() const override { return kFunctionParam; }
    std::unique_ptr<SSPFunctionParams> Clone() const override;
};

inline constexpr int kPaletteSize = 256;

struct SSPSpectrogramParams : SSPFunctionParams {
    int dataSetSize = 100;
    int option = 0;
    int colorCount = 16; // entries of each palette that are copied and compared
    std::array<COLORREF, kPaletteSize> screenPalette {};
    std::array<COLORREF, kPaletteSize> printPalette {};

    using SSPFunctionParams::SSPFunctionParams;
    SSPFunctionParams& Assign(const SSPFunctionParams& other) override;
    int GetTypeId() const override { return kFunctionSpectrogram; }
    std::unique_ptr<SSPFunctionParams> Clone() const override;
};

// Draw modes of the waveform record (its option), by the draw-style word's meaning: Lines,
// Points and Steps draw the two envelope lines, Area fills the envelope, None draws nothing.
inline constexpr int kWaveModeLines = 0;
inline constexpr int kWaveModeArea = 1;
inline constexpr int kWaveModeNone = 2;

struct SSPWaveFunctionParams : SSPFunctionParams {
    int dataSetSize = 100;
    bool waveFlag = false; // the data set's wrap
    int option = 0; // the draw mode (kWaveMode...)
    int color = 0xFFFFFF;
    int printColor = 0;

    using SSPFunctionParams::SSPFunctionParams;
    SSPFunctionParams& Assign(const SSPFunctionParams& other) override;
    int GetTypeId() const override { return kFunctionWave; }
    std::unique_ptr<SSPFunctionParams> Clone() const override;
};

struct SSPScatterFunctionParams : SSPFunctionParams {
    int style = 0;
    LOGPEN pen = kDefaultFunctionPen;
    int printColor = 0;

    using SSPFunctionParams::SSPFunctionParams;
    SSPFunctionParams& Assign(const SSPFunctionParams& other) override;
    int GetTypeId() const override { return kFunctionScatter; }
    std::unique_ptr<SSPFunctionParams> Clone() const override;
};

struct SSPWaterfallParams : SSPFunctionParams {
    int option = 0; // code 0x4
    int dataSetSize = 100; // code 0x4
    LOGPEN pen = kDefaultFunctionPen;
    std::array<int, 5> values { 0, 0, 0xFFFFFF, 0xFFFFFF, 0 };

    using SSPFunctionParams::SSPFunctionParams;
    // Ends by ORing 0x4000 into the change mask, changed or not.
    SSPFunctionParams& Assign(const SSPFunctionParams& other) override;
    int GetTypeId() const override { return kFunctionWaterfall; }
    std::unique_ptr<SSPFunctionParams> Clone() const override;
};

// The fields of one axis (x, y or z) of the graph record.
struct SAxisSettings {
    double rangeMin = 0;
    double rangeMax = 0;
    double tickOrigin = 0;
    double tickStep = 0;
    bool inverted = false;
    double viewMin = 0;
    double viewMax = 0;
    std::wstring numberFormat;
};

struct SSPGraphSettings : SSPBaseGraphSettings {
    // Background and title.
    ColorPair frameBackground {};
    ColorPair plotBackground {};
    int marginTopBottom = 0;
    int marginLeftRight = 0;
    int titleShown = 0;
    std::wstring titleText;
    LogFont titleFont {};
    ColorPair titleColor {};
    int legendShown = 0;
    LogFont legendFont {};
    ColorPair legendColor {};
    // Axis titles and tick labels; [0] x, [1] y, [2] z.
    std::array<int, 3> titlePositions {};
    std::array<std::wstring, 3> titleTexts;
    LogFont axisTitleFont {};
    ColorPair axisTitleColor {};
    std::array<int, 3> labelPositions {};
    std::array<int, 3> unitShown {};
    std::array<std::wstring, 3> units;
    LogFont labelFont {};
    ColorPair labelColor {};
    bool paneOption = false;
    // Scales.
    std::array<int, 3> scalePositions {};
    std::array<int, 3> minorDivisions {};
    int majorTickLength = 0;
    int minorTickLength = 0;
    LOGPEN scalePen { PS_SOLID, { 0, 0 }, 0 };
    int scalePrintColor = 0;
    std::array<SScaleLabelList, 3> labels;
    std::array<SScaleTickList, 3> majorTicks;
    std::array<SScaleTickList, 3> minorTicks;
    // Grids, depth, segments, markers.
    int labelWidthGroup = 0;
    int gridMask = 0;
    LOGPEN gridPen { PS_SOLID, { 0, 0 }, 0 };
    int gridPrintColor = 0;
    std::array<SScaleTickList, 2> gridMajorTicks; // x, y
    std::array<SScaleTickList, 2> gridMinorTicks;
    double depthStepX = 0;
    double depthStepY = 0;
    int segmentsShown = 0;
    int segmentOption = 0;
    LogFont segmentFont {};
    ColorPair segmentColor {};
    int markersShown = 0;
    LogFont markerFont {};
    ColorPair markerColor {};
    LogFont paneFont {};
    std::array<int, 6> extraColors {}; // kept for scripts
    SSPSelectionSettings selection;
    // Coordinates.
    std::array<SAxisSettings, 3> axes;
    bool spectralFunction = false; // set by the script commands; not read by the graph
    // Remaining fields.
    bool overview = false;
    int orientation = 0;
    int mirroring = 0;
    int paneMask = 0;
    int layoutGap = 0;
    int cursor1Shown = 0;
    int cursor2Shown = 0;
    int cursorPairMode = 0;
    int cursorPairOption = 0;
    int cursorFunction = 0;
    int coupledCursors = 0;
    int paneCursorOption = 0;
    ColorPair cursorColor {};
    ColorPair cursorSecondColor {};
    int cursorStyle = 0;
    bool cursorFlag = false;
    int playCursorStyle = 0;
    int playCursorColor = 0;
    int playCursorFollowsY = 0;
    int paneKeyMode = 0;
    std::vector<std::unique_ptr<SSPFunctionParams>> functionParams;
    bool zoomable = false;

    explicit SSPGraphSettings(bool zoomableGraph);
    SSPGraphSettings(bool zoomableGraph, const SSPGraphSettings& other);
    SSPGraphSettings(const SSPGraphSettings& other);
    SSPGraphSettings& operator=(const SSPGraphSettings& other);

    // Every field to its default; both masks 0xFFFF.
    void SetDefaults();
    SSPGraphSettings& Assign(const SSPGraphSettings& other);
    // Every field and both masks equal; the function records compared by kind and fields.
    bool IsEqual(const SSPGraphSettings& other) const;
    SSPFunctionParams* FindFunctionParams(std::wstring_view name) const;
    bool IsViewEnabled() const { return zoomable; }

private:
    void CopyFrom(const SSPGraphSettings& other);
};

} // namespace qor
