#include "LanguageSplit.h"

#include <algorithm>

#include "LanguageTable.h"

namespace mirrel {

void LanguageSplit::Feed(const unsigned char* data, std::size_t size) {
    if (m_ended) return;
    if (!m_kinds) {
        const std::size_t take = std::min(size, kDetectionHead - m_head.size());
        m_head.append(reinterpret_cast<const char*>(data), take);
        if (m_head.size() < kDetectionHead) return;
        Start();
        data += take;
        size -= take;
        if (m_ended || size == 0) return;
    }
    m_ended = !m_kinds->Feed(data, size);
}

void LanguageSplit::Finish() {
    if (!m_kinds) Start();
    m_kinds->Finish();
}

void LanguageSplit::Start() {
    m_language = DetectLanguage(m_clue, m_head);
    // A file without a language is read as text without comments: every line with anything but
    // white space is code.
    static constexpr LanguageSyntax kNoComments{.family = SyntaxFamily::None,
                                                .projectSyntax = CommentSyntax::CFamily,
                                                .lineComment = {},
                                                .lineComment2 = {},
                                                .blockOpen = {},
                                                .blockClose = {},
                                                .quotes = "",
                                                .features = 0};
    m_kinds.emplace(m_language.language == kNoLanguage ? kNoComments
                                                       : LanguageAt(m_language.language).syntax);
    m_ended = !m_kinds->Feed(reinterpret_cast<const unsigned char*>(m_head.data()), m_head.size());
    std::string().swap(m_head);
}

}  // namespace mirrel
