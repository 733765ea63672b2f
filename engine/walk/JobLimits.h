#pragma once
// How many threads a count job may read files with.

namespace mirrel {

// More threads than this gain nothing on any disk or cache we know of, and each may hold a file
// open: the cap keeps the job far below the usual limit of 1024 open files.
inline constexpr int kMaxJobs = 32;

// Directories listed ahead of the walk at most, and how many of those may keep a large
// directory's listing open for the walk to read on. Many: in a tree of small folders the walk
// otherwise overtakes the listings and waits for each (ListingsAhead.h bounds their entries).
inline constexpr int kMaxListingsAhead = 1024;
inline constexpr int kMaxListingsHeldOpen = 8;

// Files or listings read from the disk at once where the page cache does not hold them: the disks
// we measured read a cold tree twice as fast with 16 requests in flight as with 2.
inline constexpr int kReadsInFlight = 16;

// The number of online processors, between 1 and kMaxJobs.
int DefaultJobs();

}  // namespace mirrel
