#pragma once
// Names on Windows are UTF-16 and may hold surrogates that pair with nothing; inside Mirrel every
// text is 8-bit. These convert between the two without losing anything: a lone surrogate becomes
// the three bytes its code point would take in UTF-8 (the "WTF-8" form) and comes back unchanged,
// so a name the system gives can always be listed, reported and opened again.
// Plain code with no system call, so that it is tested on every platform.

#include <string>
#include <string_view>

namespace mirrel::platform {

#ifdef _WIN32
using WideChar = wchar_t;
#else
using WideChar = char16_t;
#endif
using WideString = std::basic_string<WideChar>;
using WideStringView = std::basic_string_view<WideChar>;

// UTF-16 code units (paired or not) as UTF-8, lone surrogates in their three-byte form.
std::string NarrowFromWide(WideStringView wide);

// The inverse of NarrowFromWide. A byte that starts no well-formed sequence (which the system
// never gives, but a user may type) becomes U+FFFD; a high and a low surrogate written as two
// three-byte forms join into their pair, as the system would read them.
WideString WideFromNarrow(std::string_view narrow);

// The number of UTF-16 code units `narrow` takes once converted: the length the system's path
// limit counts.
std::size_t WideLength(std::string_view narrow);

}  // namespace mirrel::platform
