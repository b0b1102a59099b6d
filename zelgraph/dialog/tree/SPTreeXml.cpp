// The tree item's XML binding: building the items from the document, renewing their numbers
// and positions, and finding items by name. Every function here runs with the file item held
// by a transfer.
#include <QTreeWidgetItemIterator>

#include <charconv>
#include <cwchar>
#include <iterator>

#include "runtime/items/ExtMarkup.h"
#include "runtime/items/ShellFile.h"
#include "runtime/items/XmlDocType.h"
#include "zelgraph/dialog/tree/SPTreeCtrl.h"

namespace qor {

namespace {

constexpr const wchar_t* kBuildPosition = L"CSPTreeCtrl::XMLToTree";
constexpr const wchar_t* kExpandAttribute = L"Expand";

// The position name of a number in the mode's form, written into name (its storage reused).
void FormatPositionName(std::wstring& name, bool tableMode, int number)
{
    char digits[16];
    const std::to_chars_result end = std::to_chars(std::begin(digits), std::end(digits), number);
    name.assign(tableMode ? L"T#" : L"P#");
    name.append(digits, end.ptr);
}

std::wstring PositionName(bool tableMode, int number)
{
    std::wstring name;
    FormatPositionName(name, tableMode, number);
    return name;
}

// The current element and the following ones of its level, each visited with its label
// while visit returns true; elements that are not shown, or have no label, are passed over.
// Without withLabels the label is left empty: without an active model every element is shown
// with a label (its tag at least), so the description is not made.
template <class TVisit> void ForEachShownElement(CShellFile& file, bool withLabels, TVisit&& visit)
{
    if (!file.XMLHasCurrent() && !file.XMLNext(L"", 1))
        return;
    const CXmlDocType* model = file.GetDocType();
    const bool describe = withLabels || (model && model->IsActive());
    std::wstring label;
    do {
        if (describe && (!file.DTDDescribeCurrent(label) || label.empty()))
            continue;
        if (!visit(label))
            return;
    } while (file.XMLNext(L"", 1));
}

// Whether the tree descends into the current element.
bool DescendsIntoCurrent(CShellFile& file)
{
    return file.DTDGetElementFlag(nullptr) != 0 && file.XMLCountChildren() != 0;
}

} // namespace

int CSPTreeCtrl::NumberOf(const QTreeWidgetItem* item)
{
    return item && item->type() == QTreeWidgetItem::UserType
        ? static_cast<const CTreeXmlItem*>(item)->m_nNumber
        : 0;
}

std::wstring CSPTreeCtrl::GetItemName(const QTreeWidgetItem* item) const
{
    return item ? PositionName(m_bTableMode, NumberOf(item)) : std::wstring();
}

QTreeWidgetItem* CSPTreeCtrl::FindItem(const std::wstring& name) const
{
    if (name.empty())
        return nullptr;
    if (name.starts_with(L"T#")) {
        wchar_t* end = nullptr;
        const long number = std::wcstol(name.c_str() + 2, &end, 10);
        if (end == name.c_str() + 2)
            return nullptr;
        for (QTreeWidgetItemIterator it(const_cast<CSPTreeCtrl*>(this)); *it; ++it)
            if (NumberOf(*it) == number)
                return *it;
        return nullptr;
    }
    return FindItemByPosition(name);
}

QTreeWidgetItem* CSPTreeCtrl::FindItemByPosition(const std::wstring& name) const
{
    if (!m_pFile || name.empty())
        return nullptr;
    // XMLSamePosition of every item's name with the given one, the given one looked up once.
    const CMarkup& document = *m_pFile->GetDocument();
    const CMarkup::SPosition* wanted = document.FindSavedPos(name);
    // Items name elements: a position without one names none of them.
    if (!wanted || !wanted->current)
        return nullptr;
    std::wstring itemName;
    for (QTreeWidgetItemIterator it(const_cast<CSPTreeCtrl*>(this)); *it; ++it) {
        FormatPositionName(itemName, m_bTableMode, NumberOf(*it));
        const CMarkup::SPosition* position = document.FindSavedPos(itemName);
        if (position && position->current == wanted->current)
            return *it;
    }
    return nullptr;
}

void CSPTreeCtrl::DropItemPositions()
{
    std::wstring name;
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        FormatPositionName(name, m_bTableMode, NumberOf(*it));
        m_pFile->XMLDropPosition(&name, false);
    }
}

void CSPTreeCtrl::XMLToTree()
{
    CShellFile& file = *m_pFile;
    file.XMLSavePosition(kBuildPosition);
    while (file.XMLOut()) { }
    // The items are made apart from the tree and handed to it at once; expanding needs them
    // in it.
    std::vector<QTreeWidgetItem*> topLevel;
    ExpandList expand;
    AddXMLItems(nullptr, topLevel, expand);
    QList<QTreeWidgetItem*> items(topLevel.begin(), topLevel.end());
    addTopLevelItems(items);
    for (QTreeWidgetItem* item : expand)
        item->setExpanded(true);
    file.XMLGotoAndDropPosition(kBuildPosition);
    ++m_nBuildCount;
}

void CSPTreeCtrl::AddXMLItems(
    QTreeWidgetItem* parent, std::vector<QTreeWidgetItem*>& topLevel, ExpandList& expand)
{
    CShellFile& file = *m_pFile;
    std::wstring name;
    ForEachShownElement(file, true, [&](const std::wstring& label) {
        const int number = file.NextSerial();
        auto* item = new CTreeXmlItem(number);
        item->setText(0, QString::fromStdWString(label));
        if (parent)
            parent->addChild(item);
        else
            topLevel.push_back(item);
        FormatPositionName(name, m_bTableMode, number);
        file.XMLSavePosition(name);
        if (DescendsIntoCurrent(file)) {
            file.XMLIn();
            if (file.XMLFirst(L"", 1))
                AddXMLItems(item, topLevel, expand);
            file.XMLOut();
            if (m_bKeepExpand) {
                if (m_bExpandAll)
                    file.XMLSetAttribute(kExpandAttribute, L"1");
                else if (file.XMLGetAttribute(kExpandAttribute) == L"1")
                    expand.push_back(item);
            }
        }
        return true;
    });
    if (m_bExpandAll && parent)
        expand.push_back(parent);
}

void CSPTreeCtrl::RenumberItems(QTreeWidgetItem* parent)
{
    CShellFile& file = *m_pFile;
    const int count = parent ? parent->childCount() : topLevelItemCount();
    int next = 0;
    std::wstring name;
    ForEachShownElement(file, false, [&](const std::wstring&) {
        if (next >= count)
            return false;
        QTreeWidgetItem* item = parent ? parent->child(next) : topLevelItem(next);
        ++next;
        const int number = file.NextSerial();
        if (item->type() == QTreeWidgetItem::UserType)
            static_cast<CTreeXmlItem*>(item)->m_nNumber = number;
        FormatPositionName(name, m_bTableMode, number);
        file.XMLSavePosition(name);
        if (DescendsIntoCurrent(file)) {
            file.XMLIn();
            if (file.XMLFirst(L"", 1))
                RenumberItems(item);
            file.XMLOut();
        }
        return true;
    });
}

} // namespace qor
