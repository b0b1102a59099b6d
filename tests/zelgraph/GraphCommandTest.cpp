// The GRAPH command run by script lines on the world's shell, read back from the graph's
// settings: the codes of its keywords, what each writes into the settings, the records of the
// functions it makes, and when the edit is committed.
#include <gtest/gtest.h>

#include "FunctionDoubles.h"
#include "interp/shell/Shell.h"
#include "runtime/spu/SPIn.h"
#include "tests/zelgraph/DisplayTestSupport.h"
#include "zelgraph/window/SPGraph.h"

namespace qor::test {
namespace {

// Colours as the graph stores them: red + 256 green + 65536 blue.
constexpr int kRed = 0x0000FF;
// The script word green gives 128 in the middle byte, so the stored number is 32768; tests that
// compare against full green would fail.
constexpr int kGreen = 0x008000;
constexpr int kBlue = 0xFF0000;
constexpr int kWhite = 0xFFFFFF;
constexpr int kYellow = 0x00FFFF;

// Each test gets a fresh world holding display d with two places, graph g at place 0 and value v.
// A test sends command lines through Run, which yields the reply code, and then reads the effect
// from Current or from a function's record. Settings show an edit only after a commit, so the
// option /A on a line matters to the reads that follow it.
class GraphCommandTest : public testing::Test {
protected:
    // Functions of every type, whatever factory the world installs; the world's comes back
    // before the world ends.
    void SetUp() override
    {
        // Install hands back the factory that was in force. It is stored before the first
        // assertion, so TearDown has the right pointer to restore even when the rest of SetUp
        // fails.
        previous = CGraphClassFactory::Install(&factory);
        ASSERT_EQ(world.Run(L"NEW DISPLAY d Graphs 2\nNEW GRAPH g 1 d 0\nNEW VALUE v"), L"0");
        // The object name follows the graph's place on the display: g at place 0 is graph00, and
        // h, made at place 1 in a later test, is graph10.
        graph = world.Find<CSPGraph>(QStringLiteral("graph00"));
        ASSERT_NE(graph, nullptr);
    }
    // The member factory is destroyed before world, because members go in reverse order of
    // declaration. Restoring here, ahead of both destructors, keeps the world from ending with a
    // pointer to a factory that is already gone.
    void TearDown() override { CGraphClassFactory::Install(previous); }
    // The reply must begin with a number. stoi throws on other text, which GoogleTest reports as a
    // failure of the running test.
    int Run(const std::wstring& line) { return std::stoi(world.Run(line)); }
    const SSPGraphSettings& Current() const { return *graph->GetSettings(); }
    SSPFunctionParams* Params(const wchar_t* name) const
    {
        // The record belongs to the graph's settings. Fetch it again after a commit instead of
        // relying on an earlier pointer.
        return graph->GetSettings()->FindFunctionParams(name);
    }
    // The record of a function as its type; a blank record (and a failure) when there is none.
    template <class T> T& ParamsAs(const wchar_t* name) const
    {
        // One blank per type T, kept for the whole run, so a test must not write to it. T needs a
        // constructor taking a name and a number.
        static T blank(L"", 0);
        SSPFunctionParams* params = Params(name);
        // An ASSERT cannot be used in a function that returns a value, hence the expectation plus
        // the blank. The name is narrowed character by character, which suits the plain ASCII
        // names used here.
        EXPECT_NE(params, nullptr) << "no record of " << std::string(name, name + std::wcslen(name));
        // The cast is unchecked: T has to be the record type of the function that sits on that
        // input, or the fields read are meaningless.
        return params ? *static_cast<T*>(params) : blank;
    }

    CDisplayWorld world;
    PlainFunctionFactory factory;
    CGraphClassFactory* previous = nullptr;
    // Owned by the world and not by the fixture; SetUp stops the test if the lookup fails, so test
    // bodies use it without a check.
    CSPGraph* graph = nullptr;
};

TEST_F(GraphCommandTest, CodesOfTheKeywords)
{
    // Many codes are 64 plus the position of the refused word, counting the keyword as 1: in
    // "ZScale * * * 33" the 33 is the fifth word, giving 69. Code 2 answers a line with too few
    // arguments and 3 one with too many. The x view reports 323 alike for a limit outside the
    // range 0 to 20, for reversed limits and for a word that is no number, while ZScale tells
    // these apart: 257 for limits that do not ascend, 258 for one limit without the other.
    const struct {
        const wchar_t* line;
        int code;
    } cases[] = {
        { L"g Nothing", 65 },
        { L"g Y 1", 59 },
        { L"g Y -1", 66 },
        { L"g Y 0 * Scatter", 68 },
        { L"g Y 0 *", 2 },
        { L"g Y x", 32 }, // the evaluator's own code
        { L"g Y 0 nosuch Waveform", 397 },
        { L"g X nosuch", 66 },
        { L"g XScale 2 30 /V", 323 },
        { L"g XScale 8 2 /V", 323 },
        { L"g XScale x 2 /V", 323 },
        { L"g XScale 2 /V", 2 },
        { L"g XScale 1 2 3 /V", 3 },
        { L"g ZScale x 2 /V", 66 },
        { L"g ZScale 1 y /V", 67 },
        { L"g ZScale 5 5 /V", 257 },
        { L"g ZScale 1 /V", 2 },
        { L"g ZScale 1 2 3 /V", 3 },
        { L"g ZScale bad", 66 },
        { L"g ZScale * 1 *", 258 },
        { L"g ZScale * x 2", 67 },
        { L"g ZScale * 1 y", 68 },
        { L"g ZScale * 2 1", 257 },
        { L"g ZScale * * * 33", 69 },
        { L"g ZScale * * * * bad", 70 },
        { L"g ZScale * * * * * maybe", 71 },
        { L"g ZScale * * * * * * * bad", 73 },
        { L"g ZScale * * * * * * * * * 1.5", 75 },
        { L"g ZScale * * * * * * * * * * 2", 76 },
        { L"g Orientation 45 0", 66 },
        { L"g Orientation 90", 2 },
        { L"g Orientation 90 0 0", 3 },
        { L"g Orientation 0 4", 67 },
        { L"g Overview 1 2", 3 },
        { L"g Overview maybe", 66 },
        { L"g Selection List t", 68 },
    };
    // The rows run on one graph, one after the other. Expectations do not stop the loop, so a
    // single run shows each row that differs, labelled with its command line.
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.line), c.code) << std::string(c.line, c.line + std::wcslen(c.line));
    // A graph that cannot zoom.
    ASSERT_EQ(Run(L"NEW GRAPH fixed 1 d 1 /O"), 0);
    EXPECT_EQ(Run(L"fixed Overview"), 256);
    EXPECT_EQ(Run(L"fixed Overview Off"), 256);
    EXPECT_EQ(Run(L"fixed XScale 1 2 /V"), 256);
    EXPECT_EQ(Run(L"fixed ZScale 1 2 /V"), 256);
    // Only the explicit On is accepted here; the bare keyword, which turns the overview on for g,
    // is refused with 256 like Off.
    EXPECT_EQ(Run(L"fixed Overview On"), 0);
}

TEST_F(GraphCommandTest, ScalesAndViews)
{
    // Reversed range limits on XScale return 0 and change nothing: the range stays 0 to 20. The
    // same mistake gives 323 with /V and 257 on ZScale.
    EXPECT_EQ(Run(L"g XScale 10 5 /A"), 0);
    EXPECT_EQ(Current().axes[0].rangeMin, 0);
    EXPECT_EQ(Current().axes[0].rangeMax, 20);
    EXPECT_EQ(Run(L"g XScale 2 8 /V /A"), 0);
    EXPECT_EQ(Current().axes[0].viewMin, 2);
    EXPECT_EQ(Current().axes[0].viewMax, 8);
    EXPECT_EQ(Current().axes[0].rangeMax, 20);
    // The x view is refused as a whole when one limit lies outside the range: 30 exceeds 20, so
    // the view 2 to 8 remains. The z view below behaves differently.
    EXPECT_EQ(Run(L"g XScale 2 30 /V /A"), 323);
    EXPECT_EQ(Current().axes[0].viewMax, 8);
    EXPECT_EQ(Run(L"g XScale /V=reset /A"), 0);
    EXPECT_EQ(Current().axes[0].viewMin, 0);
    EXPECT_EQ(Current().axes[0].viewMax, 20);
    // The z view reaching past the z range is clipped to it.
    EXPECT_EQ(Run(L"g ZScale 2 30 /V /A"), 0);
    EXPECT_EQ(Current().axes[2].viewMin, 2);
    EXPECT_EQ(Current().axes[2].viewMax, 10);

    EXPECT_EQ(Run(L"g XScale 0 50 s Time * /I /L /A"), 0);
    EXPECT_EQ(Current().axes[0].rangeMax, 50);
    EXPECT_EQ(Current().axes[0].viewMax, 50);
    EXPECT_TRUE(Current().axes[0].inverted);
    EXPECT_EQ(Current().mirroring, 1);
    EXPECT_EQ(Current().units[0], L"s");
    EXPECT_EQ(Current().titleTexts[0], L"Time");
    EXPECT_TRUE(Current().paneOption) << "the x log flag";
    EXPECT_EQ(Run(L"g YScale -5 5 V Level %.1f /A"), 0);
    EXPECT_EQ(Current().axes[1].rangeMin, -5);
    EXPECT_EQ(Current().units[1], L"V");
    EXPECT_EQ(Current().axes[1].numberFormat, L"%.1f") << "a word that names no table";
    EXPECT_EQ(Current().mirroring, 1) << "YScale without I keeps the x mirror";
    EXPECT_EQ(Run(L"g XScale 0 50 /A"), 0);
    EXPECT_EQ(Current().mirroring, 0);
    EXPECT_FALSE(Current().paneOption);

    // Left is 16 and Right is 32 for the z axis, as the label and title positions show, so Both
    // stores 16 + 32 = 48. The order is scale position, minimum, maximum, minor divisions, label
    // position, unit switch, unit, title position, title and the two depth steps.
    EXPECT_EQ(Run(L"g ZScale Both 0 100 4 Left On dB Right Level 0.5 0.25 /I /A"), 0);
    const SSPGraphSettings& s = Current();
    EXPECT_EQ(s.scalePositions[2], 48);
    EXPECT_EQ(s.axes[2].rangeMin, 0);
    EXPECT_EQ(s.axes[2].rangeMax, 100);
    EXPECT_TRUE(s.axes[2].inverted);
    EXPECT_EQ(s.minorDivisions[2], 4);
    EXPECT_EQ(s.labelPositions[2], 16);
    EXPECT_EQ(s.unitShown[2], 1);
    EXPECT_EQ(s.units[2], L"dB");
    EXPECT_EQ(s.titlePositions[2], 32);
    EXPECT_EQ(s.titleTexts[2], L"Level");
    EXPECT_EQ(s.depthStepX, 0.5);
    EXPECT_EQ(s.depthStepY, 0.25);
    EXPECT_EQ(Run(L"g ZScale * * * -1 /A"), 0);
    EXPECT_EQ(Current().minorDivisions[2], 0) << "-1 is stored as 0";
}

TEST_F(GraphCommandTest, ScaleLabelTables)
{
    ASSERT_EQ(world.Run(L"NEW TABLE labels 3 value:Number kind text\n"
                        L"labels[0,value] := 0.05\nlabels[0,kind] := label\n"
                        L"labels[1,value] := 12\nlabels[1,kind] := l\nlabels[1,text] := twelve\n"
                        L"labels[2,value] := 5\nlabels[2,kind] := majorgrid\n"
                        L"labels[3,value] := 6\nlabels[3,kind] := 2\n"
                        L"labels[4,value] := 7\nlabels[4,kind] := *\n"
                        L"labels[5,value] := 99\nlabels[5,kind] := label"),
        L"0");
    // A row's kind picks the list its value joins, written as a word, a shortened word or a
    // number. Row 0 has no text, so its label is the number itself, "0.05". Kind * puts 7 into
    // none of the lists read here, and 99 is dropped because it lies outside 0 to 20.
    EXPECT_EQ(Run(L"g XScale 0 20 * * labels /A"), 0);
    const SSPGraphSettings& s = Current();
    EXPECT_EQ(s.labels[0].texts, (std::vector<std::wstring> { L"0.05", L"twelve" }));
    EXPECT_EQ(s.labels[0].positions.values, (std::vector<double> { 0.05, 12 }));
    EXPECT_EQ(s.gridMajorTicks[0].values, (std::vector<double> { 5 }));
    EXPECT_EQ(s.minorTicks[0].values, (std::vector<double> { 6 }));
    EXPECT_TRUE(s.majorTicks[0].values.empty());
    // The table comes after the eleven arguments traced in ScalesAndViews, and each star leaves
    // its setting alone. The label "twelve" is missing because 12 lies above the z maximum of 10.
    EXPECT_EQ(Run(L"g ZScale * * * * * * * * * * * labels /A"), 0);
    EXPECT_EQ(Current().labels[2].texts, (std::vector<std::wstring> { L"0.05" })) << "z range 0 to 10";
    world.Run(L"DELETE labels");
}

TEST_F(GraphCommandTest, PanesOrientationAndOverview)
{
    // Angles wrap into one turn: 450 - 360 = 90 and -450 + 720 = 270. A small number counts
    // quarter turns, so 2 means 180. The rows depend on their order, since a star keeps what the
    // row before it left: "720 *" still has mirroring 1.
    const struct {
        const wchar_t* line;
        int orientation;
        int mirroring;
    } turns[] = {
        { L"g Orientation 450 0 /A", 90, 0 },
        { L"g Orientation 2 0 /A", 180, 0 },
        { L"g Orientation -90 0 /A", 270, 0 },
        { L"g Orientation -450 1 /A", 270, 1 },
        { L"g Orientation 720 * /A", 0, 1 },
        { L"g Orientation * 2 /A", 0, 2 },
    };
    for (const auto& t : turns) {
        EXPECT_EQ(Run(t.line), 0);
        EXPECT_EQ(Current().orientation, t.orientation) << std::string(t.line, t.line + std::wcslen(t.line));
        EXPECT_EQ(Current().mirroring, t.mirroring);
    }
    // Mirroring is a pair of bits, 1 for the x axis and 2 for the y axis. The last row left 2, so
    // only y is inverted.
    EXPECT_FALSE(Current().axes[0].inverted);
    EXPECT_TRUE(Current().axes[1].inverted);

    // The words 9 and x bring no error code; the line still succeeds and the mask reads 1.
    EXPECT_EQ(Run(L"g Splitters 0 9 x /A"), 0);
    EXPECT_EQ(Current().paneMask, 1);
    // Pane n is bit n - 1, so panes 2 and 3 give 2 + 4 = 6 and replace the earlier mask. With /M
    // the next line adds bit 0 to it, making 7.
    EXPECT_EQ(Run(L"g Splitters 2 3 /A"), 0);
    EXPECT_EQ(Current().paneMask, 0b110);
    EXPECT_EQ(Run(L"g Splitters 1 /M /A"), 0);
    EXPECT_EQ(Current().paneMask, 0b111);

    // Edits wait for a command that commits; with the overview shown every command commits.
    EXPECT_EQ(Run(L"g Orientation 90 0"), 0);
    EXPECT_EQ(Run(L"g Legend On"), 0);
    EXPECT_EQ(Current().orientation, 0);
    EXPECT_EQ(Current().legendShown, 0);
    // This line has no /A, yet it commits and takes the two waiting edits with it: orientation 90
    // and the legend.
    EXPECT_EQ(Run(L"g Overview"), 0);
    EXPECT_TRUE(Current().overview);
    EXPECT_EQ(Current().orientation, 90);
    EXPECT_EQ(Current().legendShown, 1);
    EXPECT_EQ(Run(L"g Legend Off"), 0);
    EXPECT_EQ(Current().legendShown, 0);
    // Ending the overview is an edit like any other.
    EXPECT_EQ(Run(L"g Overview Off"), 0);
    EXPECT_TRUE(Current().overview);
    EXPECT_EQ(Run(L"g Overview Off /A"), 0);
    EXPECT_FALSE(Current().overview);
}

TEST_F(GraphCommandTest, AppearanceKeywords)
{
    // Positions for x and y are bits: Left is 2, Below 4 and Right 8. Both on the x axis is 5,
    // that is 4 plus 1 for the opposite side, and Both on the y axis is 2 + 8 = 10, as the frame
    // below shows. The grid mask uses the same bits, so Y gives 10.
    EXPECT_EQ(Run(L"g Axis Both Right * red Below Left * blue Off On 3 4 /G=2 /A"), 0);
    const SSPGraphSettings& s = Current();
    EXPECT_EQ(s.labelPositions[0], 5);
    EXPECT_EQ(s.labelPositions[1], 8);
    EXPECT_EQ(s.labelColor[0], kRed);
    EXPECT_EQ(s.titlePositions[0], 4);
    EXPECT_EQ(s.titlePositions[1], 2);
    EXPECT_EQ(s.axisTitleColor[0], kBlue);
    EXPECT_EQ(s.unitShown[0], 0);
    EXPECT_EQ(s.unitShown[1], 1);
    EXPECT_EQ(s.marginTopBottom, 3);
    EXPECT_EQ(s.marginLeftRight, 4);
    EXPECT_EQ(s.labelWidthGroup, 2);

    EXPECT_EQ(Run(L"g Frame Both Both white Y green 3 4 9 8 /P /A"), 0);
    EXPECT_EQ(Current().scalePositions[0], 5);
    EXPECT_EQ(Current().scalePositions[1], 10);
    EXPECT_EQ(Current().scalePrintColor, kWhite);
    EXPECT_EQ(Current().gridMask, 10);
    EXPECT_EQ(Current().gridPrintColor, kGreen);
    EXPECT_EQ(Current().minorDivisions[0], 3);
    EXPECT_EQ(Current().minorDivisions[1], 4);
    EXPECT_EQ(Current().majorTickLength, 9);
    EXPECT_EQ(Current().minorTickLength, 8);

    // Off hides the segments and the markers together, and one colour word fills both of their
    // screen colours. The three further colours land in elements 0, 2 and 4.
    EXPECT_EQ(Run(L"g Markers Off On * yellow * red white blue /A"), 0);
    EXPECT_EQ(Current().segmentsShown, 0);
    EXPECT_EQ(Current().markersShown, 0);
    EXPECT_EQ(Current().segmentOption, 1);
    EXPECT_EQ(Current().segmentColor[0], kYellow);
    EXPECT_EQ(Current().markerColor[0], kYellow);
    EXPECT_EQ(Current().extraColors[0], kRed);
    EXPECT_EQ(Current().extraColors[2], kWhite);
    EXPECT_EQ(Current().extraColors[4], kBlue);

    EXPECT_EQ(Run(L"g BgColors red blue /P /A"), 0);
    EXPECT_EQ(Current().frameBackground[1], kRed);
    EXPECT_EQ(Current().plotBackground[1], kBlue);
    EXPECT_EQ(Current().frameBackground[0], 0) << "the screen colour stays";
    EXPECT_EQ(Run(L"g Legend On * green /A"), 0);
    EXPECT_EQ(Current().legendShown, 1);
    EXPECT_EQ(Current().legendColor[0], kGreen);

    // Each word after the colour becomes a line of its own, joined by a line break.
    EXPECT_EQ(Run(L"g Title On * white Top Bottom /A"), 0);
    EXPECT_EQ(Current().titleShown, 1);
    EXPECT_EQ(Current().titleText, L"Top\nBottom");
    // Option S sends the title at once; the settings take it with the next commit.
    EXPECT_EQ(Run(L"g Title * * * Now /S"), 0);
    EXPECT_EQ(graph->GetTitle().GetText(), L"Now");
    EXPECT_EQ(Current().titleText, L"Top\nBottom");
}

TEST_F(GraphCommandTest, InputsAndTheFunctionsTheyFeed)
{
    // X and Y0 exist: Y * adds Y1.
    EXPECT_EQ(Run(L"g Y *"), 0);
    EXPECT_EQ(graph->GetInputCount(), 3);
    // Input numbers start at 1 with X, so Yn is number n + 2: Y1 is 3 here and Y2 is 4 further
    // down.
    EXPECT_EQ(graph->FindInput(L"Y1"), 3);

    CSPOut* value = world.Shell().GetInputPort(L"v");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(Run(L"g X v"), 0);
    EXPECT_EQ(graph->GetInput(1)->GetSource(), value);
    EXPECT_EQ(Run(L"g X"), 0);
    EXPECT_EQ(graph->GetInput(1)->GetSource(), nullptr);

    EXPECT_EQ(Run(L"g Y * v Waveform 2 500 red Area On /R"), 0);
    EXPECT_EQ(graph->GetInput(4)->GetSource(), value) << "Y2 is fed by v";
    // The new function's record joins the settings at once; its arguments wait for a commit.
    EXPECT_EQ(ParamsAs<SSPWaveFunctionParams>(L"Y2").dataSetSize, 100);
    // The star leaves the legend as it is; the line serves to commit the arguments waiting for Y2.
    EXPECT_EQ(Run(L"g Legend * /A"), 0);
    auto& wave = ParamsAs<SSPWaveFunctionParams>(L"Y2");
    EXPECT_EQ(wave.pane, 2);
    EXPECT_EQ(wave.dataSetSize, 500);
    EXPECT_EQ(wave.color, kRed);
    EXPECT_EQ(wave.option, 1) << "Area fills";
    EXPECT_TRUE(wave.waveFlag);
    EXPECT_TRUE(wave.realTime);
    const struct {
        const wchar_t* style;
        int mode;
    } styles[] = { { L"None", 2 }, { L"Points", 0 }, { L"Steps", 0 }, { L"Lines", 0 }, { L"Area", 1 } };
    for (const auto& st : styles) {
        // The stars keep the source, the function and the colour. Pane and size are both given as
        // 1, which the size check after the loop relies on.
        EXPECT_EQ(Run(std::wstring(L"g Y 2 * * 1 1 * ") + st.style + L" /A"), 0);
        EXPECT_EQ(ParamsAs<SSPWaveFunctionParams>(L"Y2").option, st.mode)
            << std::string(st.style, st.style + std::wcslen(st.style));
    }
    EXPECT_EQ(ParamsAs<SSPWaveFunctionParams>(L"Y2").dataSetSize, 500)
        << "a kept parameter of 1 is not stored";
    EXPECT_FALSE(ParamsAs<SSPWaveFunctionParams>(L"Y2").realTime) << "arguments from 5 on without R";
    EXPECT_EQ(Run(L"g Y 2 * * 9 /A"), 0);
    EXPECT_EQ(ParamsAs<SSPWaveFunctionParams>(L"Y2").pane, 0) << "no pane 9";

    EXPECT_EQ(Run(L"g Y 0 v XYPlot 1 blue Points Dash 2 Circle /F=0.5 /A"), 0);
    auto& xy = ParamsAs<SSPXYFunctionParams>(L"Y0");
    EXPECT_EQ(static_cast<int>(xy.pen.color), kBlue);
    // The symbol is stored times 8 and the line style sits in the low bits: 24 + 4 + 1 = 29. The
    // pen is one wider than the number given, so 2 becomes 3.
    EXPECT_EQ(xy.style, 3 * 8 + 4 + 1) << "circle, gaps, dots";
    EXPECT_EQ(xy.pen.style, 1);
    EXPECT_EQ(xy.pen.width.x, 3);
    EXPECT_EQ(xy.value, 0.5);
    // Without /F the 4 disappears from the style while the symbol, left out of the line, is kept:
    // 24 + 2 = 26.
    EXPECT_EQ(Run(L"g Y 0 * * * * Area /A"), 0);
    EXPECT_EQ(ParamsAs<SSPXYFunctionParams>(L"Y0").style, 3 * 8 + 2);
    EXPECT_EQ(Run(L"g Y 0 * * * * None /A"), 0);
    EXPECT_EQ(ParamsAs<SSPXYFunctionParams>(L"Y0").style, 3 * 8 + 3);

    // Y of an input alone disconnects it and removes its function.
    EXPECT_EQ(Run(L"g Y 0"), 0);
    EXPECT_EQ(graph->FindFunction(L"Y0"), nullptr);
    EXPECT_EQ(graph->GetInput(2)->GetSource(), nullptr);
    EXPECT_EQ(graph->GetInputCount(), 4) << "the input stays";

    // A table is accepted as a source; a graph's output feeds an input like any port.
    ASSERT_EQ(world.Run(L"NEW TABLE t 1"), L"0");
    EXPECT_EQ(Run(L"g Y 1 t Parameter"), 0);
    ASSERT_EQ(Run(L"NEW GRAPH h 1 d 1"), 0);
    EXPECT_EQ(Run(L"h X g.Cursors"), 0);
    auto* other = world.Find<CSPGraph>(QStringLiteral("graph10"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetInput(1)->GetSource(), graph->GetOutput(graph->FindOutput(L"Cursors")));
    // An output name that g does not have is refused as the second word, 64 + 2 = 66.
    EXPECT_EQ(Run(L"h X g.nothing"), 66);
    world.Run(L"h X\nDELETE t");
}

TEST_F(GraphCommandTest, ParameterSpectrogramAndWaterfallRecords)
{
    ASSERT_EQ(world.Run(L"NEW TABLE pal * R G B\n"
                        L"pal[0,R] := 255\npal[0,G] := 0\npal[0,B] := 0\n"
                        L"pal[1,R] := 0\npal[1,G] := 300\npal[1,B] := 0\n"
                        L"pal[2,R] := 0\npal[2,G] := 0\npal[2,B] := x"),
        L"0");
    // Unlike XYPlot, Parameter takes a data set size before the colour, and its low style bits
    // have other meanings: Points is 3 here but 1 there. The width rule is the same, 4 becoming 5.
    EXPECT_EQ(Run(L"g Y * v Parameter 1 200 green Steps Dot 4 Square /A"), 0);
    auto& param = ParamsAs<SSPParamFunctionParams>(L"Y1");
    EXPECT_EQ(param.dataSetSize, 200);
    EXPECT_EQ(static_cast<int>(param.pen.color), kGreen);
    EXPECT_EQ(param.style, 1 * 8 + 1) << "square, steps";
    EXPECT_EQ(param.pen.style, 2);
    EXPECT_EQ(param.pen.width.x, 5);
    EXPECT_EQ(Run(L"g Y 1 * * * * * Points /A"), 0);
    EXPECT_EQ(ParamsAs<SSPParamFunctionParams>(L"Y1").style, 1 * 8 + 3) << "dots";

    // The limits -80 and 0 after the size end up in the graph's third axis, range and view. Option
    // P sends the table's colours to the printing palette, one entry per row.
    EXPECT_EQ(Run(L"g Y * v Spectrogram 1 300 -80 0 pal /P /A"), 0);
    auto& spec = ParamsAs<SSPSpectrogramParams>(L"Y2");
    EXPECT_EQ(spec.dataSetSize, 300);
    EXPECT_EQ(spec.colorCount, 3);
    EXPECT_EQ(spec.printPalette[0], RGB(255, 0, 0));
    EXPECT_EQ(spec.printPalette[1], RGB(0, 255, 0)) << "limited to 255";
    EXPECT_EQ(spec.printPalette[2], RGB(0, 0, 0)) << "no number is 0";
    EXPECT_EQ(Current().axes[2].rangeMin, -80);
    EXPECT_EQ(Current().axes[2].viewMax, 0);
    EXPECT_TRUE(Current().spectralFunction);

    // The two numbers after the pane go to separate fields, 40 to the size and 60 to option, and
    // the two colours to elements 2 and 3 of values.
    EXPECT_EQ(Run(L"g Y * v Waterfall 1 40 60 red blue Dash 1 /A"), 0);
    auto& fall = ParamsAs<SSPWaterfallParams>(L"Y3");
    EXPECT_EQ(fall.dataSetSize, 40);
    EXPECT_EQ(fall.option, 60);
    EXPECT_EQ(fall.values[2], kRed);
    EXPECT_EQ(fall.values[3], kBlue);
    EXPECT_EQ(fall.pen.style, 1);
    EXPECT_EQ(fall.pen.width.x, 2);

    // The index after !INPUTS is the number in the Y name, not the input number, so 3 asks for Y3.
    // The count is 3 because Y0 has no function in this test.
    world.Run(L"f := $(SET g[!FUNCTIONS])\nt3 := $(SET g[!INPUTS,3])\nt1 := $(SET g[!INPUTS,1])");
    EXPECT_EQ(world.Variable(L"f"), L"3");
    EXPECT_EQ(world.Variable(L"t3"), L"Waterfall");
    EXPECT_EQ(world.Variable(L"t1"), L"Parameter");
    world.Run(L"DELETE pal");
}

TEST_F(GraphCommandTest, AttributesAndDescription)
{
    // The reply travels through the script variable a. Queries that act on the graph, such as
    // select, reply with empty text.
    const auto attribute = [&](const std::wstring& query) {
        world.Run(L"a := $(SET g[" + query + L"])");
        return world.Variable(L"a");
    };
    SMetaSegmentInfo record;
    record.id = L"m";
    record.x0 = 10, record.x1 = 20, record.y0 = 0.5, record.y1 = -0.5;
    record.paneMask = 1;
    graph->SetMetaSegment(record);
    EXPECT_EQ(attribute(L"!SEGMENTS"), L"1");
    // A segment is found by its id or by its index. The third field is the activated flag, which
    // turns to 1 after select; the last four are x0, x1, y0 and y1 in the order the record holds
    // them, here 0.5 before -0.5.
    EXPECT_EQ(attribute(L"!SEGMENTS,m"), L"0 m 0 0 10 20 0.5 -0.5");
    EXPECT_EQ(attribute(L"!SEGMENTS,m,select"), L"");
    EXPECT_TRUE(graph->GetMetaSegmentRecord(0)->activated);
    // Only the coordinates query sorts its pairs: 30,12 is stored as 12 30 and 4,-4 as -4 4.
    EXPECT_EQ(attribute(L"!SEGMENTS,0,coordinates,30,12,4,-4"), L"");
    EXPECT_EQ(attribute(L"!SEGMENTS,0"), L"0 m 1 0 12 30 -4 4") << "each pair in ascending order";
    EXPECT_EQ(attribute(L"!SEGMENTS,m,deselect"), L"");
    EXPECT_FALSE(graph->GetMetaSegmentRecord(0)->activated);
    // An unknown id also replies with empty text, so a script cannot tell it from a successful
    // action by the reply.
    EXPECT_EQ(attribute(L"!SEGMENTS,nothing"), L"");

    EXPECT_EQ(attribute(L"!CURSORMODE"), L"0");
    EXPECT_EQ(attribute(L"!CURSORLIMIT"), L"view");
    EXPECT_EQ(attribute(L"!ORIENTATION"), L"0 0");
    EXPECT_EQ(attribute(L"!ACTIVESPLITTER"), L"-1");
    graph->SetActivePane(0);
    EXPECT_EQ(attribute(L"!ACTIVESPLITTER"), L"0");
    EXPECT_EQ(attribute(L"!INDEX"), L"0");
    EXPECT_EQ(attribute(L"!DISPLAY"), L"d");
    // This switches off painting of the Qt widget until !ENABLEREDRAW is sent, so the two belong
    // in pairs.
    EXPECT_EQ(attribute(L"!DISABLEREDRAW"), L"");
    EXPECT_FALSE(graph->updatesEnabled());
    EXPECT_EQ(attribute(L"!ENABLEREDRAW"), L"");
    EXPECT_TRUE(graph->updatesEnabled());
    // The third axis shows once a spectral function uses it.
    EXPECT_EQ(attribute(L"!RANGE"), L"0 20 -1 1");
    EXPECT_EQ(Run(L"g Y 0 * Spectrogram 1 100 /A"), 0);
    EXPECT_EQ(attribute(L"!RANGE"), L"0 20 -1 1 0 10");
    EXPECT_EQ(attribute(L"!INPUTS,0"), L"Spectrogram");
    // An index past the last Y input gives a star instead of an error.
    EXPECT_EQ(attribute(L"!INPUTS,5"), L"*");

    std::wstring description;
    world.OnShell(
        [&](CShell& shell) { shell.DescribeItem(*shell.FindItemNode(L"g", ITEM_GRAPH), description); });
    // The text names x and y ranges only, even though !RANGE now lists the third axis, and it
    // gives inputs=1 on a graph that has both X and Y0. The one segment is the record m set above.
    EXPECT_EQ(
        description, L"function=Spectrogram, display=d, index=0, inputs=1, segments=1, x=0..20, y=-1..1");
}

} // namespace
} // namespace qor::test
