// The reason given for a directory that cannot be listed is English under any locale: the window
// sets the user's locale at start-up, and every other word of its messages is English.

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>

#include "platform/SystemErrorText.h"

namespace mirrel::platform {
namespace {

// Switches the whole process to the first of `names` the machine has, and back at the end.
class ScopedLocale {
public:
    explicit ScopedLocale(std::initializer_list<const char*> names)
        : m_previous(std::setlocale(LC_ALL, nullptr)) {
        for (const char* name : names) {
            if (std::setlocale(LC_ALL, name) != nullptr) {
                m_name = name;
                return;
            }
        }
    }
    ~ScopedLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

    const std::string& Name() const { return m_name; }

private:
    std::string m_previous;
    std::string m_name;
};

TEST(SystemErrorText, ReasonsStayEnglishUnderAnotherLanguage) {
    // scripts/install-deps.sh test generates de_DE.UTF-8; without it a locale is still set.
    const ScopedLocale locale({"de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8"});
    ASSERT_FALSE(locale.Name().empty()) << "no locale could be set";
    if (locale.Name() == "de_DE.UTF-8") {
        // The test means something only where the system's own text is translated.
        EXPECT_STRNE(std::strerror(ELOOP), "Too many levels of symbolic links");
    }
    SCOPED_TRACE(locale.Name());
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {ELOOP, "Too many levels of symbolic links"},
        {ENOENT, "No such file or directory"},
        {EACCES, "Permission denied"},
        {ENOTDIR, "Not a directory"},
        {EIO, "Input/output error"},
        {123456, "Unknown error 123456"},
    };
    for (const auto& c : cases) EXPECT_EQ(SystemErrorText(c.code), c.text) << "errno " << c.code;
}

}  // namespace
}  // namespace mirrel::platform
