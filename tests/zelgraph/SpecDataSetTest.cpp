// Spectrum data sets: spectra to display lines (the expected lines worked out from the line
// rule by hand: with r = (C − 1) ÷ (S − 1) lines per spectrum, line j of a decimating data
// set is complete at the first spectrum k with k · r ≥ j + 0.5; a stretching one interpolates
// the lines between two spectra), the ring, the half-float history and the max-hold
// overview, the reloads from the swap files and from a bound GDX file item, and the values
// an input may bring.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <thread>

#include "platform/UserPrompt.h"
#include "runtime/items/ShellFile.h"
#include "runtime/spu/SPIn.h"
#include "runtime/spu/SPOut.h"
#include "tests/platform/ScopedEnv.h"
#include "tests/support/ScratchFolder.h"
#include "zelgraph/data/SpecDataSet.h"

namespace qor {
namespace {

constexpr double kEmpty = CSpecDataSet::kEmptyValue;

class SpecDataSetTest : public testing::Test {
protected:
    SpecDataSetTest()
        : env("TMPDIR", folder.Name("").c_str())
    {
        previousPrompt = UserPrompt::Install(&prompt);
    }
    ~SpecDataSetTest() override { UserPrompt::Install(previousPrompt); }

    // Spectrum k of two bins: (k, −k).
    static std::vector<double> Spectrum(int k) { return { double(k), -double(k) }; }

    // A zoomable data set of one bin after a transfer of `spectra` spectra valued 0, 1, 2 …
    // over the x range 0 … 20, in read mode.
    static std::unique_ptr<CSpecDataSet> Transferred(std::int64_t spectra, int capacity, int screenWidth)
    {
        auto set = std::make_unique<CSpecDataSet>(L"Y0", nullptr, nullptr, spectra, capacity, 1, true);
        set->SetScreenWidth(screenWidth);
        set->SetTimeSpan(spectra);
        set->SetView(kAxisX, 0, 20, 0, 20);
        set->SetReadMode(false);
        for (std::int64_t k = 0; k < spectra; ++k) {
            const double v = double(k);
            set->AddSpectrum(&v);
        }
        set->SetReadMode(true);
        return set;
    }

    test::CScratchFolder folder { "spec" };
    test::ScopedEnv env;
    HeadlessPrompt prompt;
    UserPrompt* previousPrompt = nullptr;
};

// Capacity 100, span 400: r = 99 ÷ 399. Line j is pushed at spectrum k_j = ceil((j + 0.5) ÷ r)
// (k counted from 1): 3, 7, 11 …; it is the maximum of spectra k_{j−1} … k_j, the spectrum
// that completes a line also opening the next.
TEST_F(SpecDataSetTest, DecimatingLinesAreTheMaximaOfTheirSpectra)
{
    CSpecDataSet set(L"Y0", nullptr, nullptr, 400, 100, 2, false);
    const double r = 99.0 / 399.0;
    std::vector<int> pushedAt;
    for (int k = 1; k <= 400; ++k) {
        const std::vector<double> s = Spectrum(k);
        const std::int64_t before = set.GetLineCount();
        const bool added = set.AddSpectrum(s.data());
        EXPECT_EQ(added, set.GetLineCount() != before) << k;
        if (set.GetLineCount() != before)
            pushedAt.push_back(k);
    }
    ASSERT_GE(pushedAt.size(), 3u);
    EXPECT_EQ(pushedAt[0], 3);
    for (std::size_t j = 0; j < pushedAt.size(); ++j)
        ASSERT_EQ(pushedAt[j], static_cast<int>(std::ceil((double(j) + 0.5) / r))) << "line " << j;
    EXPECT_EQ(set.GetLineCount(), 99) << "400 × r − 0.5 = 98.75: lines 0 … 98";
    for (std::size_t j = 0; j < pushedAt.size(); ++j) {
        const double* line = set.GetLine(static_cast<std::int64_t>(j));
        EXPECT_EQ(line[0], pushedAt[j]) << "the newest spectrum of line " << j;
        EXPECT_EQ(line[1], j == 0 ? -1 : -pushedAt[j - 1]) << "the oldest spectrum of line " << j;
    }
}

// Capacity 100, span 50: r = 99 ÷ 49. The first spectrum is line 0; the second makes lines 1
// and 2 at the weights 1 ÷ r and 2 ÷ r between the two.
TEST_F(SpecDataSetTest, StretchedLinesAreInterpolated)
{
    CSpecDataSet set(L"Y0", nullptr, nullptr, 50, 100, 2, false);
    const double r = 99.0 / 49.0;
    const std::vector<double> a { 10, -20 }, b { 30, 40 };
    EXPECT_TRUE(set.AddSpectrum(a.data()));
    EXPECT_EQ(set.GetLineCount(), 1);
    EXPECT_TRUE(set.AddSpectrum(b.data()));
    ASSERT_EQ(set.GetLineCount(), 3);
    EXPECT_EQ(set.GetLine(0)[0], 10);
    for (int line : { 1, 2 }) {
        const double w = line / r;
        for (int bin : { 0, 1 })
            EXPECT_DOUBLE_EQ(set.GetLine(line)[bin], w * b[bin] + (1 - w) * a[bin]) << line << "," << bin;
    }
}

// Lines older than the capacity answer the empty line; with capacity 0 (a ring that could
// not be made) nothing is kept and nothing breaks; a span of one spectrum spans every line.
TEST_F(SpecDataSetTest, TheRingKeepsTheNewestLines)
{
    CSpecDataSet set(L"Y0", nullptr, nullptr, 4, 4, 2, false);
    for (int k = 1; k <= 6; ++k)
        set.AddSpectrum(Spectrum(k).data());
    ASSERT_EQ(set.GetLineCount(), 6) << "r = 1: a line per spectrum";
    EXPECT_EQ(set.GetLine(0)[0], kEmpty);
    EXPECT_EQ(set.GetLine(1)[1], kEmpty);
    for (int l = 2; l < 6; ++l)
        EXPECT_EQ(set.GetLine(l)[0], l + 1);

    EXPECT_EQ(set.SetLineCapacity(0), 0);
    EXPECT_FALSE(set.AddSpectrum(Spectrum(7).data()));
    EXPECT_EQ(set.GetLineCount(), 0);
    EXPECT_EQ(set.GetLine(0)[0], kEmpty);

    // A ring no machine holds (2e9 lines of 4096 bins) is refused before it is asked for.
    CSpecDataSet wide(L"Y0", nullptr, nullptr, 4, 4, 4096, false);
    EXPECT_EQ(wide.SetLineCapacity(2000000000), 0);
    EXPECT_FALSE(wide.AddSpectrum(std::vector<double>(4096, 1.0).data()));
    EXPECT_EQ(wide.GetLineCount(), 0);
    EXPECT_EQ(wide.SetLineCapacity(4), 4) << "a capacity that fits is made afterwards";

    CSpecDataSet one(L"Y0", nullptr, nullptr, 1, 10, 2, false);
    EXPECT_TRUE(one.AddSpectrum(Spectrum(1).data()));
    EXPECT_TRUE(one.AddSpectrum(Spectrum(2).data())) << "real-time data go on";
    EXPECT_EQ(one.GetLineCount(), 9) << "lines 1 … 8 lie before the second spectrum's position 9";
    for (int l = 0; l < 9; ++l)
        EXPECT_TRUE(std::isfinite(one.GetLine(l)[0]));
}

// The overview file takes a max-hold record whenever the counter has passed the spectra per
// pixel s of the virtual screen: the j-th at the first spectrum k with k − 1 ≥ j · s, so N
// spectra make floor((N − 1) ÷ s) records; none at 2 or fewer spectra per pixel.
TEST_F(SpecDataSetTest, TheOverviewFileHoldsAboutARecordPerScreenPixel)
{
    struct Case {
        std::int64_t span;
        int width;
        std::uint64_t overview;
    };
    for (const Case c : { Case { 8000, 1920, 1919 }, Case { 3000, 1920, 0 }, Case { 500, 100, 99 } }) {
        const auto set = Transferred(c.span, 100, c.width);
        EXPECT_EQ(set->GetComponent(0)->GetWriteCount(), static_cast<std::uint64_t>(c.span));
        EXPECT_EQ(set->GetComponent(1)->GetWriteCount(), c.overview) << c.span << " on " << c.width;
    }
    // Each record is the maximum of its spectra: with 5 spectra per pixel the first holds
    // spectra 0 … 5 (the counter passes 5 at the sixth), its maximum 5.
    const auto set = Transferred(500, 100, 100);
    CDSFile* overview = set->GetComponent(1);
    overview->Rewind();
    double value = 0;
    overview->ReadRecord(&value);
    EXPECT_EQ(value, 5);
}

TEST_F(SpecDataSetTest, TheScreenWidthComesFromTheVirtualScreen)
{
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    CSpecDataSet set(L"Y0", nullptr, nullptr, 100, 100, 2, true);
    EXPECT_EQ(set.GetScreenWidth(), QGuiApplication::primaryScreen()->virtualGeometry().width());
}

// x 5 … 10 of 0 … 20 over 100 spectra: spectra 25 … 49 stretched over the lines; the whole
// range of a long transfer comes from the overview; an empty range or view reloads nothing.
TEST_F(SpecDataSetTest, AReloadReadsTheVisibleSpectra)
{
    auto set = Transferred(100, 100, 1920);
    set->SetViewOnly(kAxisX, 5, 10);
    ASSERT_TRUE(set->Reload());
    EXPECT_TRUE(set->IsReloaded());
    // Spectra 25 … 49 stretched over 100 lines: line l lies at spectrum 25 + l · 24 ÷ 99, the
    // last line before 24 × 99 ÷ 24 = 99.
    EXPECT_EQ(set->GetSpectraPerRange(), 25);
    ASSERT_EQ(set->GetLineCount(), 99);
    for (int l = 0; l < 99; ++l)
        ASSERT_NEAR(set->GetLine(l)[0], 25 + l * 24.0 / 99.0, 1e-9) << l;
    EXPECT_TRUE(set->FreeLines());
    EXPECT_FALSE(set->FreeLines());
    EXPECT_NEAR(set->GetLine(98)[0], 25 + 98 * 24.0 / 99.0, 1e-9)
        << "freed lines come back from the swap file";

    auto whole = Transferred(2000, 50, 100);
    ASSERT_EQ(whole->GetComponent(1)->GetWriteCount(), 99u);
    ASSERT_TRUE(whole->Reload());
    EXPECT_EQ(whole->GetSpectraPerRange(), 99) << "from the overview";
    EXPECT_EQ(whole->GetLine(0)[0], 20) << "its first record: the maximum of spectra 0 … 20";

    set->SetView(kAxisX, 3, 3, 3, 3);
    EXPECT_FALSE(set->Reload());
    set->SetView(kAxisX, 4, 4, 0, 20);
    EXPECT_FALSE(set->Reload());
}

// Without swap files (the temporary "folder" is a plain file) the lines are those the transfer
// left across the whole range: 100 spectra over 100 lines, line l the spectrum l. A reload of
// the whole range keeps them; one of part of the range shows none of them.
TEST_F(SpecDataSetTest, WithoutSwapFilesAViewOfPartOfTheRangeShowsNoLine)
{
    folder.Write("plain", "not a folder");
    const test::ScopedEnv plain("TMPDIR", folder.Name("plain").c_str());
    auto set = Transferred(100, 100, 1920);
    ASSERT_EQ(set->GetComponentCount(), 0);
    EXPECT_FALSE(set->Reload());
    ASSERT_EQ(set->GetLineCount(), 100);
    for (int l = 0; l < 100; ++l)
        ASSERT_EQ(set->GetLine(l)[0], l) << l;
    set->SetViewOnly(kAxisX, 5, 10);
    EXPECT_FALSE(set->Reload());
    EXPECT_EQ(set->GetLineCount(), 0);
    EXPECT_EQ(set->GetLine(0)[0], kEmpty);
}

// A GDX file item bound to the data set: a reload reads its records; while another thread
// holds the item for longer than the time-out the reload is skipped.
TEST_F(SpecDataSetTest, AReloadReadsABoundFileItemUnlessItStaysLocked)
{
    int code = 0;
    CShellFilePtr file(new CShellFile(nullptr, CShellFile::KIND_GDX | CShellFile::MODE_TRUNCATE,
        (std::filesystem::path(folder.Name("s.gdx"))).wstring(), CBinDataFile::ELEMENT_FLOAT64, 2, 0, code));
    ASSERT_EQ(code, 0);
    for (int k = 0; k < 40; ++k)
        ASSERT_TRUE(file->GetDataFile().WriteRecord(Spectrum(k).data(), -1));

    CSpecDataSet set(L"Y0", nullptr, nullptr, 40, 10, 2, true);
    set.SetView(kAxisX, 10, 20, 0, 20);
    set.SetReadMode(true);
    set.SetSourceItem(file.get(), true);
    ASSERT_TRUE(set.Reload());
    // Records 20 … 39 over 10 lines: r = 9 ÷ 19, line j complete at the k_j-th of them.
    EXPECT_EQ(set.GetSpectraPerRange(), 20);
    ASSERT_EQ(set.GetLineCount(), 9);
    for (int j = 0; j < 9; ++j)
        EXPECT_EQ(set.GetLine(j)[0], 20 + std::ceil((j + 0.5) * 19.0 / 9.0) - 1) << j;

    std::mutex m;
    std::condition_variable cv;
    bool locked = false, release = false;
    std::thread holder([&] {
        file->Lock();
        {
            std::lock_guard lock(m);
            locked = true;
        }
        cv.notify_all();
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return release; });
        file->Unlock();
    });
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return locked; });
    }
    set.ResetLines();
    EXPECT_FALSE(set.Reload()) << "the item stays locked";
    EXPECT_EQ(set.GetLineCount(), 0);
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    holder.join();
    EXPECT_TRUE(set.Reload());
    set.SetSourceItem(nullptr, false);
}

// The frequency input sets the bins; each column of the spectrum input's value is a
// spectrum, up to the time span unless real-time; values that are no vector or array, or
// spectra shorter than the frequencies, are left out.
TEST_F(SpecDataSetTest, AppendDataTakesFrequenciesAndSpectra)
{
    CSPOut fOut, sOut;
    CSPIn fIn, sIn;
    ASSERT_TRUE(fIn.Connect(&fOut));
    ASSERT_TRUE(sIn.Connect(&sOut));
    const auto write = [](CSPOut& out, const std::vector<double>& values, int columns = 1) {
        CSPData* data = out.Lock();
        if (values.empty())
            data->SetNumber(1);
        else if (columns == 1)
            data->SetVector(static_cast<int>(values.size()), values.data());
        else {
            const int rows = static_cast<int>(values.size()) / columns;
            std::vector<const double*> pointers;
            for (int c = 0; c < columns; ++c)
                pointers.push_back(values.data() + c * rows);
            data->SetArrayColumns(columns, rows, pointers.data());
        }
        out.Unlock(false);
    };
    write(fOut, { 0, 100, 200 });
    CSpecDataSet set(L"Y0", &fIn, &sIn, 3, 3, 512, false);
    EXPECT_EQ(set.GetBinCount(), 3) << "the frequencies at the input when it is made";
    EXPECT_EQ(set.GetFrequencies()[2], 200);
    EXPECT_TRUE(set.IsSpectrumInput(&sIn));
    EXPECT_FALSE(set.IsSpectrumInput(&fIn));
    EXPECT_EQ(set.FindBinBelow(150), 1);
    EXPECT_EQ(set.FindBinAbove(150), 2);
    EXPECT_EQ(set.FindBinBelow(-5), 0);
    EXPECT_EQ(set.FindBinAbove(500), 2);

    write(sOut, {});
    EXPECT_FALSE(set.AppendData(sIn)) << "no vector";
    write(sOut, { 1, 2 });
    EXPECT_FALSE(set.AppendData(sIn)) << "shorter than the frequencies";
    EXPECT_EQ(set.GetSpectraReceived(), 0);
    write(sOut, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }, 4);
    EXPECT_TRUE(set.AppendData(sIn));
    EXPECT_EQ(set.GetSpectraReceived(), 3) << "the fourth spectrum is beyond the span";
    EXPECT_EQ(set.GetLineCount(), 3);
    set.SetRealTime(true);
    EXPECT_TRUE(set.AppendData(sIn));
    EXPECT_EQ(set.GetLineCount(), 7);
}

} // namespace
} // namespace qor
