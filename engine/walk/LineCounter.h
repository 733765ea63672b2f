#pragma once
// The count job: walks a directory tree depth-first and counts the lines of every file that the
// project type admits, reporting each file before it is counted and the end of the job.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CountWorkers.h"
#include "EntrySource.h"
#include "WalkRule.h"
#include "engine/lines/CountFileLines.h"
#include "engine/progress/CountProgress.h"
#include "engine/progress/JobFailure.h"
#include "engine/types/ProjectTypes.h"

namespace mirrel {

class LineCounter {
public:
    LineCounter() = default;
    LineCounter(const LineCounter&) = delete;
    LineCounter& operator=(const LineCounter&) = delete;

    // Stores the root search pattern of later jobs (SearchPattern.h): a directory followed by "/*"
    // (its whole tree), or a bare path (the one entry it names). An empty pattern is refused
    // (false, root unchanged). Whether the path exists is not checked here; a root that cannot be
    // listed fails the job.
    bool SetRoot(std::string strRoot);
    const std::string& Root() const { return m_strRoot; }

    // The project type of later jobs (ProjectTypes.h).
    void SetProjectType(int nProjectType) { m_rule.SetProjectType(nProjectType); }
    int ProjectType() const { return m_rule.ProjectType(); }

    // Counts the files with one of these extensions (by the same exact rule as a project type's)
    // instead of the project type's. Empty: the project type decides again.
    void SetExtensions(std::vector<std::string> extensions) {
        m_rule.SetExtensions(std::move(extensions));
    }

    // Counts the files of these languages (every one of the table by default) instead of the
    // project type's or the extensions': each file's language is on its result, with its lines
    // split by the language's syntax. Null: the project type or extensions decide again.
    void SetLanguages(std::shared_ptr<const LanguageSelection> languages) {
        m_rule.SetLanguages(languages);
        m_languages = std::move(languages);
    }

    // Subdirectories whose names match one of these shell-style patterns (NamePattern.h) are not
    // walked. The root itself is always walked.
    void SetExcludedDirectories(std::vector<std::string> patterns) {
        m_rule.SetExcludedDirectories(std::move(patterns));
    }

    // Whether each counted file's lines are also split into code, comment and blank lines, read
    // with the comment syntax of the project type (CountedFile::split). Off by default.
    void SetSplit(bool split) { m_bSplit = split; }

    // How many threads open and read files: 1 lists every directory and counts each file on the
    // calling thread as it is listed; more list directories and read files ahead on worker
    // threads (at most kMaxJobs). Reports and failures are the same either way. Default: the
    // number of online processors.
    void SetJobs(int nJobs) { m_nJobs = nJobs < 1 ? 1 : (nJobs > kMaxJobs ? kMaxJobs : nJobs); }
    int Jobs() const { return m_nJobs; }

    // Runs one job over the root for the project type, reporting to `receiver` on this thread, and
    // ending with OnJobEnded. True when the whole tree was walked; false when a listing could not
    // be opened or read, no root is stored, a file was met while the type is below 1, or the
    // receiver asked to stop (Failure() says why). Either way Total() holds the lines counted.
    // Entries come from the file system, or from `source`.
    bool Run(CountProgressReceiver& receiver);
    bool Run(CountProgressReceiver& receiver, EntrySource& source);

    // Lines counted by the current or last job.
    std::int64_t Total() const { return m_nTotal; }

    // Why the last job failed; Reason::None after a complete job.
    const JobFailure& Failure() const { return m_failure; }

    // The patterns still to list: after a failed job, the directories it never reached.
    const std::vector<std::string>& Pending() const { return m_vecPending; }

private:
    bool Walk(CountProgressReceiver& receiver, EntrySource& source);
    // Lists one pattern: queues its subdirectories, reports and counts its admitted files.
    // With `workers`, admitted files are handed to them instead of being counted at once.
    // `mayRetry`: a listing that runs out of descriptors is tried again once the files before it
    // are counted (false: that happened already).
    bool ScanDirectory(const std::string& strPattern, CountProgressReceiver& receiver,
                       EntrySource& source, CountWorkers* workers, bool mayRetry = true);
    bool ScanEntries(EntryListing& listing, CountProgressReceiver& receiver, EntrySource& source,
                     CountWorkers* workers);
    // The same for a directory listed ahead (`listing`, or -1 when none was started yet).
    bool ScanListed(const std::string& strPattern, int listing, CountProgressReceiver& receiver,
                    EntrySource& source, CountWorkers& workers);
    bool ScanListedEntries(ListedDirectory& listed, CountProgressReceiver& receiver,
                           EntrySource& source, CountWorkers& workers);
    // Takes one entry in its place in the walk, pulsing the receiver first: a subdirectory's
    // pattern `text` (with its `listing` ahead, or -1) is queued, a file `text` is reported and
    // counted, or handed to `workers`. False when the job ends here (Failure() says why).
    bool Follow(WalkRule::Role role, std::string_view text, int listing,
                CountProgressReceiver& receiver, EntrySource& source, CountWorkers* workers);
    // Starts listings ahead for the next directories the walk will take that have none yet.
    void ListNextAhead(CountWorkers& workers);
    void PushPending(std::string_view pattern, int listing);
    bool Stop();  // records that the receiver stopped the job; false, for ScanDirectory to return

    std::string m_strRoot;                  // root pattern of the next job
    std::vector<std::string> m_vecPending;  // patterns still to list, taken from the back
    std::vector<int> m_vecPendingListings;  // their listings ahead (-1: none), when listing ahead
    // Patterns listed already, whose storage the next ones queued take over, and the path of the
    // file counted on this thread: the walk makes and frees no string for each entry.
    static constexpr std::size_t kSparePatterns = 64;
    std::vector<std::string> m_vecSparePatterns;
    std::string m_strPath;
    std::int64_t m_nTotal = 0;    // lines counted by the current or last job
    WalkRule m_rule;              // which entries are walked and counted
    JobFailure m_failure;         // why the last job stopped early
    int m_nJobs = DefaultJobs();  // threads that read files
    ReadBuffer m_buffer;          // the calling thread's, kept from job to job
    bool m_bSplit = false;        // files' lines are split by kind too
    std::shared_ptr<const LanguageSelection> m_languages;  // set: every file's language is told
    bool m_bListingAhead = false;  // this job's workers list directories ahead
};

}  // namespace mirrel
