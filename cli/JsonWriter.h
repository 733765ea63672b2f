#pragma once
// --format json: {"files":[{"path":…,"lines":N,"error":…},…],"total":N,"complete":true|false,
// "failure":{"path":…,"message":…}}, one file to a line. A path that is not UTF-8 shows U+FFFD in
// "path" and comes exactly in "path_base64"; control characters are escaped everywhere, so the
// document is the same on a terminal.

#include "OutputWriter.h"

namespace mirrel::cli {

class JsonWriter final : public OutputWriter {
public:
    explicit JsonWriter(std::FILE* out);

    void WriteFile(std::string_view path, std::int64_t lines, std::string_view error) override;
    void Finish(const JobResult& result) override;

private:
    void Write(const std::string& text);

    std::FILE* m_out;
    bool m_firstFile = true;
};

}  // namespace mirrel::cli
