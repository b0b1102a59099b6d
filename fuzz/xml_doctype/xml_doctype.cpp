// XML document types: the lines before a line "%%" are model lines (words at blanks) given
// to an XML item as scripts give them; the rest is the document, set on the item and
// validated against the model (position, children and attributes, recursively) with a
// report table, as the doc-type command does; every element is then described for the views.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "runtime/items/ExtMarkup.h"
#include "runtime/items/ShellFile.h"
#include "runtime/items/ShellTable.h"

namespace {

std::vector<std::wstring> Words(std::wstring_view line)
{
    std::vector<std::wstring> words;
    std::size_t start = 0;
    while (start < line.size()) {
        const std::size_t end = std::min(line.find_first_of(L" \t", start), line.size());
        if (end > start)
            words.emplace_back(line.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::wstring text = qor::fuzz::InputText(data, size);
    const std::size_t split = text.find(L"\n%%\n");
    std::wstring_view model(text);
    std::wstring document;
    if (split != std::wstring::npos) {
        model = model.substr(0, split);
        document = text.substr(split + 4);
    }
    int code = 0;
    qor::CShellFilePtr file(new qor::CShellFile(nullptr, qor::CShellFile::KIND_XML, L"", code));
    file->Lock();
    int lines = 0;
    while (!model.empty() && lines++ < 512) {
        const std::size_t end = model.find(L'\n');
        file->DTDAddText(Words(model.substr(0, end)));
        model = end == std::wstring_view::npos ? std::wstring_view() : model.substr(end + 1);
    }
    qor::CShellTablePtr report(new qor::CShellTable(nullptr, 1, 0, 0, 0));
    report->DefineField(false, nullptr, 0, qor::TFIELD_STRING, L"R");
    qor::CExtMarkup& doc = *file->GetDocument();
    if (doc.SetDoc(document)) {
        doc.ResetPos();
        file->XMLValidate(true, report.get(), 1 | 2 | 4);
        file->XMLSetDocType(1 | 2 | 4, report.get(), nullptr);
        doc.ResetPos();
        std::wstring description;
        for (int n = 0; n < 256 && doc.FindElem(); ++n) {
            file->DTDDescribeCurrent(description);
            const std::wstring tag = doc.GetTagName();
            file->DTDGetElementFlag(&tag);
            if (doc.IntoElem()) {
                while (doc.FindElem())
                    file->DTDDescribeCurrent(description);
                doc.OutOfElem();
            }
        }
    }
    file->Unlock();
    return 0;
}
