/*
 * Prints the total and the chosen line end, and nothing at all when the count was incomplete.
 */
#include "PlainWriter.h"

namespace mirrel::cli {

void PlainWriter::Finish(const JobResult& result) {
    if (!result.complete) return;
    std::fprintf(m_out, "%lld%c", static_cast<long long>(result.total), m_lineEnd);
}

}  // namespace mirrel::cli
