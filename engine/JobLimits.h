#pragma once
// How many threads a count job may read files with.

namespace mirrel {

// More threads than this gain nothing on any disk or cache we know of, and each may hold a file
// open: the cap keeps the job far below the usual limit of 1024 open files.
inline constexpr int kMaxJobs = 32;

// Directories listed ahead of the walk at most, and how many of those may keep a large
// directory's listing open for the walk to read on.
inline constexpr int kMaxListingsAhead = 128;
inline constexpr int kMaxListingsHeldOpen = 8;

// The number of online processors, between 1 and kMaxJobs.
int DefaultJobs();

}  // namespace mirrel
