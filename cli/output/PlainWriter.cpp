/*
 * Writes only the final total at the end, and nothing at all for a job that did not complete.
 */
#include "PlainWriter.h"

#include "SplitFields.h"

namespace mirrel::cli {

void PlainWriter::Finish(const JobResult& result) {
    if (!result.complete) return;
    std::string line = std::to_string(result.total);
    if (m_split) {
        // Example: a total of 1043 with split {812, 140, 91} gives "1043\t812\t140\t91" and the
        // line end.
        if (m_toTerminal) std::fprintf(m_out, "lines%s%c", SplitHeader('\t').c_str(), m_lineEnd);
        line += SplitColumns(result.split, '\t');
    }
    line += m_lineEnd;
    std::fwrite(line.data(), 1, line.size(), m_out);
}

}  // namespace mirrel::cli
