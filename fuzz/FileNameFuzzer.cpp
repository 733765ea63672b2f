// Hostile file names: the extension rule and the admission test against their plain definitions,
// and the path text helpers (display length, cutting, lexical folding, messages) on any bytes.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/types/ProjectTypes.h"
#include "engine/progress/FileFailure.h"
#include "platform/Paths.h"

namespace {

// Aborts with the broken property on stderr, so the fuzzer keeps the input that broke it.
void Check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "violated: %s\n", what);
    std::abort();
}

// The plain definition AdmitExtension is held to: an extension is admitted only when it equals one
// of its type's listed spellings exactly, so "Cpp" is not admitted for type 1.
bool LiteralAdmits(int type, std::string_view extension) {
    static constexpr std::string_view kTable[6][4] = {
        {}, {"cpp", "CPP", "h", "H"}, {"cs", "CS"}, {"java", "JAVA"}, {"VB", "vb"}, {"asm", "ASM"}};
    // Types outside 1 to 5 admit nothing here, so AdmitExtension must also refuse every extension
    // for types 6 to 8.
    if (type < 1 || type > 5) return false;
    for (const std::string_view admitted : kTable[type]) {
        if (!admitted.empty() && admitted == extension) return true;
    }
    return false;
}

void CheckExtension(std::string_view name) {
    std::size_t lastDot = std::string_view::npos;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '.') lastDot = i;
    }
    // Recomputes the extension by scanning for the last dot. For "a.b.cpp" the last dot is at 3,
    // so the extension starts at 4 and is "cpp". With no dot, the extension is the whole name.
    const std::size_t start = lastDot == std::string_view::npos ? 0 : lastDot + 1;
    // The check compares pointers as well as sizes, so ExtensionOf must return a view into the
    // name itself, not a copy.
    const std::string_view extension = mirrel::ExtensionOf(name);
    Check(extension.data() == name.data() + start && extension.size() == name.size() - start,
          "ExtensionOf is the text after the last dot, or the whole name");

    // Types -2 to 8 cover zero and negative types, which must give Undefined, and types 6 to 8,
    // which lie beyond the table.
    for (int type = -2; type <= 8; ++type) {
        const mirrel::Admission admission = mirrel::AdmitExtension(type, extension);
        if (type < 1) {
            Check(admission == mirrel::Admission::Undefined, "a type below 1 gives no answer");
        } else {
            Check((admission == mirrel::Admission::Admitted) == LiteralAdmits(type, extension),
                  "AdmitExtension matches the table");
        }
    }
}

void CheckPathText(std::string_view text) {
    using namespace mirrel::platform;
    const std::size_t length = DisplayLength(text);
    // Each character takes one to four bytes. So the display length never exceeds the byte count,
    // and a non-empty text has at least one character.
    Check(length <= text.size() && (text.empty() || length > 0), "one character per 1 to 4 bytes");
    Check(IsTooLong(text) == (length >= kMaxPathChars), "IsTooLong agrees with DisplayLength");

    // These limits cut at nothing, at one character, in the middle, at the full length and at
    // kMaxPathChars. A limit above the length keeps the whole text.
    for (const std::size_t limit : {std::size_t{0}, std::size_t{1}, length / 2, length, kMaxPathChars}) {
        const std::string_view cut = CutToDisplayLength(text, limit);
        Check(cut.data() == text.data() && cut.size() <= text.size(), "the cut is a prefix");
        Check(DisplayLength(cut) == std::min(limit, length), "the cut keeps the asked characters");
        Check(DisplayLength(cut) + DisplayLength(text.substr(cut.size())) == length,
              "the cut splits no character");
    }

    // Prefixing a slash makes any byte string an absolute path, so the folding rules for absolute
    // paths apply to every input.
    const std::string folded = FoldPath("/" + std::string(text));
    Check(folded.starts_with('/'), "an absolute path starts with a slash");
    Check(folded == "/" || !folded.ends_with('/'), "no trailing slash");
    Check(folded.find("//") == std::string::npos, "no repeated slash");
    Check(folded.find("/./") == std::string::npos && !folded.ends_with("/.") &&
              folded.find("/../") == std::string::npos && !folded.ends_with("/.."),
          "no . or .. left");
    Check(FoldPath(folded) == folded && LexicalAbsolute(folded) == folded, "folding twice changes nothing");
    // The extra byte allowed is the prefixed slash.
    Check(folded.size() <= text.size() + 1, "folding never lengthens an absolute path");

    // JoinPath adds exactly one slash, except after the root "/", which already ends with one.
    const std::string joined = JoinPath(folded, text);
    Check(joined.size() == folded.size() + (folded == "/" ? 0 : 1) + text.size(), "one slash between");

    const std::string message =
        mirrel::FailureMessage({mirrel::FileErrorCause::fileNotFound, 2, std::string(text)});
    Check(DisplayLength(message) <= mirrel::kMaxMessageChars, "messages fit their buffer");
    // Only paths shorter than kMaxPathChars must be shown whole; longer ones only have to fit
    // kMaxMessageChars.
    if (!text.empty() && length < kMaxPathChars) {
        Check(message == std::string(text) + " was not found.", "short paths are shown whole");
    }
}

}  // namespace

// Every input goes through both checks as raw bytes. Returning 0 tells libFuzzer the input was
// handled.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckExtension(text);
    CheckPathText(text);
    return 0;
}
