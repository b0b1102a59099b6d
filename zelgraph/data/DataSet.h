// CDataSet: the data of one graph function. The graph makes one with each function, feeds it
// from its signal inputs (AppendData), switches it between writing and reading when a
// transfer begins and ends (SetReadMode) and deletes it with its function. A data set that
// can be zoomed keeps the whole history of its signal in up to ten swap files (components);
// its function reads it on the graph's thread and on the background drawing worker.
//
// Every operation takes the data set's re-entrant lock, which comes after the function's
// lock and before the swap files' locks (graph object → function → data set → swap file).
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/items/ShellItem.h"
#include "zelgraph/data/DSFile.h"
#include "zelgraph/objects/LockedCoordinate.h"

namespace qor {

class CSPIn;
class CSPData;
struct SSPFunctionParams;

inline constexpr int kMaxComponents = 10;

// State words.
inline constexpr unsigned DATASET_READY = 1;
inline constexpr unsigned DATASET_APPENDING = 2;

class CDataSet : public CLockedCoordinateObject {
public:
    CDataSet(std::wstring name, bool zoomable);
    ~CDataSet() override;
    CDataSet(const CDataSet&) = delete;
    CDataSet& operator=(const CDataSet&) = delete;

    // The function's name ("Y1" ...); it never changes.
    const std::wstring& GetName() const { return m_name; }

    // A real-time data set shows only the newest data and keeps no history.
    virtual void SetRealTime(bool realTime);
    virtual bool IsRealTime() const;
    // Appends the value now at the input (the graph's thread, while the value is held);
    // true when there is something new to draw.
    virtual bool AppendData(CSPIn& input);
    // Appends a value that came from the input (null for none): the graph's copy of a
    // synchronised value, whose producer has gone on since. Nothing here.
    virtual bool AppendInputValue(const CSPIn& /*input*/, const CSPData* /*value*/) { return false; }
    // x/y and parameter data sets are indexed (cursors bind to them).
    virtual bool IsIndexed() const { return false; }
    virtual int GetLastIndex() const { return 0; }
    virtual int FindIndex(double /*x*/, double /*y*/) const { return 0; }
    virtual double GetX(int /*i*/, double /*low*/, double /*high*/) const { return 0; }
    virtual double GetY(int /*i*/) const { return 0; }

    bool IsReadMode() const;
    // Switches every swap file (read: reopened from the start; write: emptied); returns
    // the new mode.
    virtual bool SetReadMode(bool read);
    // A transfer of the input begins (after SetReadMode(false)): the data set sizes itself
    // from the function's record. Nothing here.
    virtual void BeginTransfer(const SSPFunctionParams& /*params*/) { }
    // The apply pass hands on the data-set fields of the function's record. Nothing here.
    virtual void ApplyParams(const SSPFunctionParams& /*params*/) { }

    // Swap-file components: the first `count` entries are in use.
    virtual std::unique_ptr<CDSFile> CreateComponent();
    CDSFile* GetComponent(int i) const;
    // Replaces entry i (its old file is deleted), or fills it and counts it.
    void SetComponent(std::unique_ptr<CDSFile> file, int i);
    // Deletes every component, then makes n new ones; a file that cannot be opened is not
    // counted.
    void ResetComponents(int n);
    int GetComponentCount() const;

    // True when the visible x interval is the whole x range. Without swap files a data set
    // has only what the transfer left, which spans the whole range: a view of part of it then
    // has nothing to show.
    bool ShowsWholeXRange() const;

    bool IsReady() const;
    void SetState(unsigned state);
    bool TestState(unsigned mask) const;

    // The shell item the data set is loaded from (null for none); the data set holds a share.
    CShellItem* GetSourceItem() const;
    // Binds an item: a different one moves the share and marks the source changed, as does
    // mark. Shares are counted atomically: no item lock is taken (the graph's thread never
    // waits for a shell).
    void SetSourceItem(CShellItem* item, bool mark);
    // The source-changed flag, cleared when asked.
    bool TakeSourceChanged(bool clear);

    std::recursive_mutex& GetLock() const { return m_lock; }

protected:
    // The value at an input for one append: a synchronised input's released value, or an
    // unsynchronised source's value read under its section. Null when there is none.
    class CInputValue {
    public:
        explicit CInputValue(CSPIn& input);
        ~CInputValue();
        CInputValue(const CInputValue&) = delete;
        CInputValue& operator=(const CInputValue&) = delete;
        const CSPData* Get() const { return m_value; }

    private:
        CSPIn& m_input;
        const CSPData* m_value = nullptr;
        bool m_locked = false;
    };

private:
    mutable std::recursive_mutex m_lock;
    const std::wstring m_name;
    bool m_readMode = false;
    bool m_realTime = false;
    std::array<std::unique_ptr<CDSFile>, kMaxComponents> m_components;
    int m_componentCount = 0;
    unsigned m_state = 0;
    CItemShare m_source;
    bool m_sourceChanged = false;
};

// The first data set of the list with that name (compared exactly, or ignoring case); null
// when none.
CDataSet* FindDataSetByName(
    const std::vector<std::unique_ptr<CDataSet>>& list, const std::wstring& name, bool caseSensitive);

} // namespace qor
