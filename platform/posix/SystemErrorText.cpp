#include "platform/SystemErrorText.h"

#include <locale.h>
#include <string.h>

namespace mirrel::platform {

// Always the English text, whatever language the user's locale asks for (the window sets it
// from the environment at start-up): the reason is part of messages that are English throughout,
// and the window and mirrel-count give the same reason for the same failure. An unknown code
// gives "Unknown error N".
std::string SystemErrorText(int code) {
    static const locale_t untranslated = newlocale(LC_ALL_MASK, "C", locale_t{});
    if (untranslated == locale_t{}) return "Unknown error " + std::to_string(code);
    return strerror_l(code, untranslated);
}

std::string RuntimeErrorText(int code) { return SystemErrorText(code); }

}  // namespace mirrel::platform
