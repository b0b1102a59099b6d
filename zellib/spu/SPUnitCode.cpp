/*
 * Keeps an SPU section as header words and uncompiled source lines, replacing whatever an earlier
 * Build stored.
 */
#include "zellib/spu/SPUnitCode.h"

#include "zellib/core/IdList.h"

namespace qor {

bool CSPUnitCode::Build(
    std::span<const tARGV_EX> headerWords, const SIdNode* header, CIdList* /*symbols*/, CMsgString& /*log*/)
{
    m_headerWords.assign(headerWords.begin(), headerWords.end());
    m_lines.clear();
    SetFirstLine(header ? static_cast<int>(header->value) : 0);
    for (const SIdNode* node = header ? header->next : nullptr; node; node = node->next) {
        const std::wstring_view text = node->Name();
        if (text.starts_with(L'['))
            break;
        m_lines.push_back(SLine { static_cast<int>(node->value), std::wstring(text) });
    }
    return true;
}

} // namespace qor
