// Tree items of script dialogs: a Put that builds the tree of a 100,001-element document (a
// root, 1,000 shelves of 99 books each; labels from the document's descriptions, every element's
// position saved) and a Put that only renumbers the same document, against building the same
// 100,001 QTreeWidgetItems with the same labels directly (goals: the build within 2 ×, the
// renumbering within 1 ×). The tree is driven on the GUI thread directly, as the dialog's
// request handlers drive it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/items/ExtMarkup.h"
#include "runtime/items/ShellFile.h"
#include "zelgraph/dialog/tree/SPTreeCtrl.h"

namespace qor {

void EnsureBenchApplication();

namespace {

constexpr int kShelves = 1000;
constexpr int kBooks = 99;

std::wstring BookLabel(int shelf, int book)
{
    return L"book title=\"Title " + std::to_wstring(shelf) + L"." + std::to_wstring(book)
        + L"\" year=\"1999\"";
}

std::wstring ShelfLabel(int shelf)
{
    return L"shelf id=\"s" + std::to_wstring(shelf) + L"\"";
}

std::wstring LibraryText()
{
    std::wstring text = L"<lib name=\"main\">";
    for (int s = 0; s < kShelves; ++s) {
        text += L"<shelf id=\"s" + std::to_wstring(s) + L"\">";
        for (int b = 0; b < kBooks; ++b)
            text += L"<book title=\"Title " + std::to_wstring(s) + L"." + std::to_wstring(b)
                + L"\" year=\"1999\"/>";
        text += L"</shelf>";
    }
    return text + L"</lib>";
}

// The dialog as the tree sees it: the XML item a.
class CBenchHost final : public CCtrlHost {
public:
    bool GetShellVariable(const std::wstring&, std::wstring& value) override
    {
        value.clear();
        return true;
    }
    int SetShellVariable(const std::wstring&, const std::wstring&) override { return 0; }
    CItemRef FindShellItem(const std::wstring& name, int kind) override
    {
        auto it = files.find(name);
        return CItemRef(kind == ITEM_FILE && it != files.end() ? it->second.get() : nullptr);
    }
    void OnControlEvent(std::uint32_t, long, std::unique_ptr<std::wstring>) override { }

    std::map<std::wstring, CShellFilePtr> files;
};

// The application exists before the first widget.
struct STreeApplication {
    STreeApplication() { EnsureBenchApplication(); }
};

struct STreeWorld : STreeApplication {
    STreeWorld()
    {
        const std::wstring text = LibraryText();
        for (const wchar_t* name : { L"a" }) {
            int code = 0;
            CShellFilePtr file(new CShellFile(nullptr, CShellFile::KIND_XML, L"", code));
            file->GetDocument()->SetDoc(text);
            host.files.emplace(name, std::move(file));
        }
        parent.resize(400, 600);
    }
    QWidget parent;
    CBenchHost host;
};

STreeWorld& World()
{
    static STreeWorld* world = new STreeWorld;
    return *world;
}

// Every Put builds: a new tree over a document without saved positions each time.
void BM_TreePutBuild(benchmark::State& state)
{
    STreeWorld& w = World();
    CShellFile& file = *w.host.files[L"a"];
    std::unique_ptr<CSPTreeCtrl> tree;
    for (auto _ : state) {
        state.PauseTiming();
        tree.reset();
        file.XMLDropPosition(nullptr, false);
        tree = std::make_unique<CSPTreeCtrl>(&w.parent, w.host, L"SEL", L"a", 0);
        state.ResumeTiming();
        if (tree->Put() != 0)
            state.SkipWithError("Put failed");
    }
    tree.reset();
    file.XMLDropPosition(nullptr, false);
}
BENCHMARK(BM_TreePutBuild)->Unit(benchmark::kMillisecond);

void BM_TreePutRenumber(benchmark::State& state)
{
    STreeWorld& w = World();
    CSPTreeCtrl tree(&w.parent, w.host, L"SEL", L"a", 0);
    if (tree.Put() != 0)
        state.SkipWithError("Put failed");
    for (auto _ : state)
        if (tree.Put() != 0)
            state.SkipWithError("Put failed");
    state.counters["builds"] = tree.GetBuildCount();
}
BENCHMARK(BM_TreePutRenumber)->Unit(benchmark::kMillisecond);

// The same items with the same labels, built by plain Qt into a new tree each time.
void BM_TreeQtBaseline(benchmark::State& state)
{
    STreeWorld& w = World();
    std::unique_ptr<QTreeWidget> tree;
    for (auto _ : state) {
        state.PauseTiming();
        tree = std::make_unique<QTreeWidget>(&w.parent);
        tree->setHeaderHidden(true);
        state.ResumeTiming();
        auto* root = new QTreeWidgetItem(QStringList(QStringLiteral("lib name=\"main\"")));
        for (int s = 0; s < kShelves; ++s) {
            auto* shelf = new QTreeWidgetItem(root, QStringList(QString::fromStdWString(ShelfLabel(s))));
            for (int b = 0; b < kBooks; ++b)
                new QTreeWidgetItem(shelf, QStringList(QString::fromStdWString(BookLabel(s, b))));
        }
        tree->addTopLevelItem(root);
    }
}
BENCHMARK(BM_TreeQtBaseline)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qor
