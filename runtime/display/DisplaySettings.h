// The default graph appearance of a display, which the display gives every graph it holds.
// One live record per display and at most one editable copy (value copies). Colours come in
// pairs, [0] on screen and [1] in printer colours; fonts are 10 points of "Arial Unicode MS"
// until a script sets them.
#pragma once

#include "base/drawing/GdiTypes.h"
#include "base/drawing/LogFont.h"

namespace qor {

struct SDisplaySettings {
    ColorPair m_crBack1 { 0x000000, 0xFFFFFF };
    ColorPair m_crBack2 { 0x000000, 0xFFFFFF };
    int m_nAxisOption1 = 1;
    int m_nAxisOption2 = 1;
    int m_bTitle = 1;
    LogFont m_lfTitle {};
    ColorPair m_crTitle { 0xFFFFFF, 0x000000 };
    int m_bLegend = 0;
    LogFont m_lfLegend {};
    ColorPair m_crLegend { 0xFFFFFF, 0x000000 };
    int m_nLabelPosX2 = 5;
    int m_nLabelPosY2 = 10;
    int m_nReserved2 = 0;
    LogFont m_lfScale2 {};
    ColorPair m_crScale2 { 0xFFFFFF, 0x000000 };
    int m_nLabelPosX1 = 5;
    int m_nLabelPosY1 = 10;
    int m_nReserved1 = 0;
    int m_bScaleOn1 = 1;
    int m_bScaleOn2 = 1;
    int m_nReserved3 = 0;
    LogFont m_lfScale1 {};
    ColorPair m_crScale1 { 0xFFFFFF, 0x000000 };
    int m_nFramePosX = 5;
    int m_nFramePosY = 10;
    int m_nReserved4 = 0;
    int m_nFrameWidth1 = 2;
    int m_nFrameWidth2 = 2;
    int m_nFrameValue = 2;
    int m_nFrameOption1 = 7;
    int m_nFrameOption2 = 3;
    LOGPEN m_penFrame { PS_SOLID, { 1, 0 }, 0xFFFFFF };
    COLORREF m_crFramePrint = 0x000000;
    int m_nAxisGrid = -1;
    int m_nGridLines = 15;
    LOGPEN m_penGrid { PS_DOT, { 1, 0 }, 0x7F7F7F };
    COLORREF m_crGridPrint = 0x000000;
    int m_bMarkers1 = 1;
    int m_bMarkers2 = 1;
    LogFont m_lfMarker1 {};
    ColorPair m_crMarker1 { 0x0000FF, 0x000000 };
    int m_bMarkers3 = 1;
    LogFont m_lfMarker2 {};
    ColorPair m_crMarker2 { 0x0000FF, 0x000000 };
    LogFont m_lfMarker3 {};
    ColorPair m_crMarker3 { 0x0000FF, 0x000000 };
    ColorPair m_crMarker4 { 0x000000, 0xFFFFFF };
    ColorPair m_crMarker5 { 0x0000FF, 0x000000 };

    // Every font 10 points of "Arial Unicode MS", every other field as above.
    SDisplaySettings();
    bool operator==(const SDisplaySettings&) const = default;
};

inline SDisplaySettings::SDisplaySettings()
{
    for (LogFont* font :
        { &m_lfTitle, &m_lfLegend, &m_lfScale2, &m_lfScale1, &m_lfMarker1, &m_lfMarker2, &m_lfMarker3 })
        MakeLogFont(*font, 100, L"Arial Unicode MS", false, false, false);
}

} // namespace qor
