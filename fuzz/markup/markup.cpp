// The XML markup layer: parses the input as a document, then walks every element and reads
// its tag, attributes and data, as the XML commands do.
#include "platform/Markup.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qor::CMarkup doc;
    if (!doc.SetDoc(qor::fuzz::InputText(data, size)))
        return 0;
    const int count = doc.GetElementCount();
    for (int element = 1; element <= count; ++element) {
        (void)doc.TagOf(element);
        (void)doc.GetDataOf(element);
        (void)doc.GetSubDoc(element);
        (void)doc.CountChildren(element);
    }
    doc.ResetPos();
    while (doc.FindElem()) {
        for (int n = 0; !doc.GetAttribName(n).empty(); ++n)
            (void)doc.GetAttrib(doc.GetAttribName(n));
        if (doc.IntoElem()) {
            while (doc.FindNode())
                (void)doc.GetNodeType();
            doc.OutOfElem();
        }
    }
    return 0;
}
