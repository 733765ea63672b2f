#pragma once
// --format tsv and csv: the header "kind, lines, path, message", a row of kind "file" per counted
// file, and last one row of kind "complete" or "failed". With --split three columns follow: code,
// comment and blank, the lines of the row by kind. The two forms differ only in their separator,
// their line end and how a field is written (RecordFields.h):
//   tsv  TAB, LF, "\" TAB LF CR written as \\ \t \n \r;
//   csv  ",", CRLF, RFC 4180 quoting.

#include <string>
#include <string_view>

#include "OutputWriter.h"

namespace mirrel::cli {

struct Delimiting {
    char separator;
    std::string_view lineEnd;
    std::string (*field)(std::string_view text, bool toTerminal);
};

extern const Delimiting kTsv;
extern const Delimiting kCsv;

class DelimitedWriter final : public OutputWriter {
public:
    DelimitedWriter(const Delimiting& form, std::FILE* out, bool toTerminal, bool split);

    void WriteFile(std::string_view path, std::int64_t lines, const LineSplit& split,
                   std::string_view error) override;
    void Finish(const JobResult& result) override;

private:
    void WriteRow(std::string_view kind, std::int64_t lines, std::string_view path,
                  std::string_view message, const LineSplit& split);

    const Delimiting& m_form;
    std::FILE* m_out;
    bool m_toTerminal;
    bool m_split;
};

}  // namespace mirrel::cli
