#pragma once
// The breakdown as data for a script: every folder and file with its lines and files, a folder
// before its children, in the order the window shows (TreeOrder.h), then how the count ended.
// Written with the record encoders of every output (RecordEncoder.h).

#include <string>
#include <string_view>

#include "BreakdownTree.h"
#include "TreeOrder.h"

namespace mirrel::breakdown {

// "kind,path,lines,files,message", then one record per folder ("dir") and file ("file"), and last
// "complete" or "failed" with the totals and why the count failed. The root's path is "." and the
// others are below it, joined with the system's separator; a file that could not be read has its
// message. RFC 4180. A tree read with the split has "code,comment,blank" after these, and with the
// files' languages "language" last (a file's; empty for a folder).
std::string ExportCsv(const BreakdownTree& tree, TreeOrder order, bool complete,
                      std::string_view failure);

// {"root":...,"lines":N,"files":N,"entries":[{"kind":...,"path":...,"lines":N,"files":N},...],
// "complete":true} or, after a failure, "complete":false,"failure":{"path":"","message":...}.
// Names that are not UTF-8 also come exactly in "root_base64" and "path_base64"; a file that could
// not be read has "error". With the split the root and every entry have "code", "comment" and
// "blank" too, and with the languages a file has its "language".
std::string ExportJson(const BreakdownTree& tree, TreeOrder order, bool complete,
                       std::string_view failure);

}  // namespace mirrel::breakdown
