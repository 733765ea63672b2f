#pragma once
// The split of one file read with its own language's syntax: the file's first bytes are held
// until they are enough to tell its language (DetectLanguage), then the scanner of that language
// reads them and everything after; a first block that holds them all is read where it lies.
// Memory is the head and one scanner, whatever the file's size.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "FileLanguage.h"
#include "LanguageDetection.h"
#include "engine/lines/LineKinds.h"

namespace mirrel {

class LanguageSplit {
public:
    // `fileName` without its directory.
    explicit LanguageSplit(std::string_view fileName) : m_clue(ClueFromName(fileName)) {}

    void Feed(const unsigned char* data, std::size_t size);
    void Finish();  // once, after the last Feed

    // Complete after Finish.
    LineSplit Split() const { return m_kinds ? m_kinds->Split() : LineSplit{}; }
    const FileLanguage& Language() const { return m_language; }

private:
    // Tells the language from the `size` bytes of the head and makes its scanner.
    void Start(const unsigned char* head, std::size_t size);

    NameClue m_clue;
    // The first bytes, held until the language is known, unless the first block holds them all.
    std::array<unsigned char, kDetectionHead> m_head;
    std::size_t m_headSize = 0;
    FileLanguage m_language;
    std::optional<LineKindCounter> m_kinds;
    bool m_ended = false;  // the line rule ended the file: what follows is not read
};

}  // namespace mirrel
