/*
 * Holds a file's first bytes until there are kDetectionHead of them or Finish comes. Start then
 * detects the language from them and builds that language's LineKindCounter, which is fed the held
 * bytes and everything after. Once the counter's Feed returns false, m_ended is set and later
 * bytes are dropped. Finish makes sure a counter exists before finishing it, so Split has one even
 * for an empty file.
 */
#include "LanguageSplit.h"

#include <algorithm>

#include "LanguageTable.h"

namespace mirrel {

void LanguageSplit::Feed(const unsigned char* data, std::size_t size) {
    if (m_ended) return;
    if (!m_kinds) {
        // A first block that holds the whole head is read where it lies.
        if (m_headSize == 0 && size >= kDetectionHead) {
            Start(data, kDetectionHead);
            if (!m_ended) m_ended = !m_kinds->Feed(data, size);
            return;
        }
        // Takes only what the head still lacks: with 4000 bytes held and a 500-byte block, 96 are
        // copied, the head is fed, then the other 404.
        const std::size_t take = std::min(size, kDetectionHead - m_headSize);
        std::copy(data, data + take, m_head.begin() + m_headSize);
        m_headSize += take;
        if (m_headSize < kDetectionHead) return;
        Start(m_head.data(), m_headSize);
        if (!m_ended) m_ended = !m_kinds->Feed(m_head.data(), m_headSize);
        data += take;
        size -= take;
        if (m_ended || size == 0) return;
    }
    m_ended = !m_kinds->Feed(data, size);
}

// A file shorter than kDetectionHead, an empty one included, is detected here from what was held.
void LanguageSplit::Finish() {
    if (!m_kinds) {
        Start(m_head.data(), m_headSize);
        if (!m_ended) m_ended = !m_kinds->Feed(m_head.data(), m_headSize);
    }
    m_kinds->Finish();
}

void LanguageSplit::Start(const unsigned char* head, std::size_t size) {
    m_language =
        DetectLanguage(m_clue, std::string_view(reinterpret_cast<const char*>(head), size));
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
}

}  // namespace mirrel
