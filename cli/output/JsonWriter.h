#pragma once
// --format json: {"files":[{"path":…,"lines":N,"error":…},…],"total":N,"complete":true|false,
// "failure":{"path":…,"message":…}}, one file to a line. A path that is not UTF-8 shows U+FFFD in
// "path" and comes exactly in "path_base64"; control characters are escaped everywhere, so the
// document is the same on a terminal. With --split each file and the document itself also hold
// "code", "comment" and "blank" after "lines" and "total".

#include "OutputWriter.h"

namespace mirrel::cli {

class JsonWriter final : public OutputWriter {
public:
    JsonWriter(std::FILE* out, bool split);

    void WriteFile(std::string_view path, std::int64_t lines, const LineSplit& split,
                   std::string_view error) override;
    void Finish(const JobResult& result) override;

private:
    void Write(const std::string& text);

    std::FILE* m_out;
    bool m_split;
    bool m_firstFile = true;
};

}  // namespace mirrel::cli
