/*
 * Pairs deleted files with added ones in three rounds that share fromUsed and toUsed, so each file
 * joins at most one pair. The first round pairs identical bytes. The second pairs names found once
 * on each side when they score at least 75 %. The third keeps each added file's four best-scoring
 * deleted files, sorts them all and takes them best first down to 50 %. Scores come from
 * Similarity over span hashes, which one Scorer per list computes on first use and keeps. The
 * rounds after identical bytes are skipped when the lists are too large to compare each with each.
 */
#include "RenamePairs.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace mirrel::git {
namespace {

// A score is a fraction of kMaxScore: 45,000 of 60,000 is 75 %.
constexpr std::uint64_t kMaxScore = 60000;
constexpr std::uint64_t kMinimumScore = 30000;                                             // 50 %
constexpr std::uint64_t kBasenameScore = kMinimumScore + (kMaxScore - kMinimumScore) / 2;  // 75 %
constexpr std::size_t kCandidatesPerFile = 4;
constexpr std::uint64_t kRenameLimit = 1000;
constexpr unsigned kHashBase = 107927;
constexpr std::size_t kFirstFewBytes = 8000;

// A file is binary when a NUL byte appears in its first kFirstFewBytes bytes; only text files have
// a CR before LF dropped.
bool IsBinary(std::string_view bytes) {
    return std::memchr(bytes.data(), 0, std::min(bytes.size(), kFirstFewBytes)) != nullptr;
}

// The bytes of each span hash, sorted by hash.
using Spans = std::vector<std::pair<unsigned, std::uint64_t>>;

// A span ends after a newline or at 64 bytes, and its length is added to its hash's count, so
// equal spans merge. For the text "a\r\nb" the CR is skipped, giving the spans "a\n" (2 bytes) and
// "b" (1 byte).
Spans HashSpans(std::string_view bytes) {
    std::unordered_map<unsigned, std::uint64_t> counts;
    const bool text = !IsBinary(bytes);
    unsigned accum1 = 0, accum2 = 0, length = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned c = static_cast<unsigned char>(bytes[i]);
        // A skipped CR neither feeds the hash nor counts in the span's length.
        if (text && c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        const unsigned old1 = accum1;
        accum1 = (accum1 << 7) ^ (accum2 >> 25);
        accum2 = (accum2 << 7) ^ (old1 >> 25);
        accum1 += c;
        if (++length < 64 && c != '\n') continue;
        counts[(accum1 + accum2 * 0x61) % kHashBase] += length;
        length = accum1 = accum2 = 0;
    }
    // A last span with no newline still counts.
    if (length > 0) counts[(accum1 + accum2 * 0x61) % kHashBase] += length;
    Spans spans(counts.begin(), counts.end());
    // Sorted by hash so that Similarity can walk two lists together.
    std::sort(spans.begin(), spans.end());
    return spans;
}

std::string_view BaseName(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

class Scorer {
public:
    explicit Scorer(const std::vector<RenameCandidate>& files)
        : m_files(files), m_spans(files.size()) {}

    const Spans& SpansOf(std::size_t i) {
        // m_done is checked instead of whether the spans are empty, because an empty file's spans
        // are themselves empty and would otherwise be hashed again.
        if (!m_done.count(i)) {
            m_spans[i] = HashSpans(m_files[i].bytes);
            m_done.emplace(i, true);
        }
        return m_spans[i];
    }

private:
    const std::vector<RenameCandidate>& m_files;
    std::vector<Spans> m_spans;
    std::unordered_map<std::size_t, bool> m_done;
};

std::uint64_t Similarity(std::string_view a, std::string_view b, const Spans& spansA,
                         const Spans& spansB) {
    const std::uint64_t largest = std::max(a.size(), b.size());
    const std::uint64_t smallest = std::min(a.size(), b.size());
    // Gives 0 when the sizes differ by more than half the larger. 1000 against 400 gives
    // 30,000,000 < 36,000,000 and scores 0, while 1000 against 500 is scored. Two empty files pass
    // this test and stop at the next line.
    if (largest * (kMaxScore - kMinimumScore) < (largest - smallest) * kMaxScore) return 0;
    if (b.empty()) return 0;
    std::uint64_t copied = 0;
    auto d = spansB.begin();
    // For each hash in both lists the smaller byte count is counted as copied, and d moves past a
    // match so each of b's spans is used once.
    for (const auto& [hash, count] : spansA) {
        while (d != spansB.end() && d->first < hash) ++d;
        if (d != spansB.end() && d->first == hash) copied += std::min(count, (d++)->second);
    }
    // Scaled to the larger file: 800 of 1000 bytes copied gives 48,000, which is 80 %.
    return copied * kMaxScore / largest;
}

struct Score {
    std::uint64_t score = 0;
    int sameName = 0;
    std::size_t from = 0, to = 0;
    bool empty = false;  // a slot not filled yet
};

// Better first: higher score, then the same name; unused entries last.
bool Better(const Score& a, const Score& b) {
    // An unfilled slot loses to any filled one; this ordering is also the comparison given to
    // stable_sort.
    if (a.empty != b.empty) return b.empty;
    if (a.score != b.score) return a.score > b.score;
    return a.sameName > b.sameName;
}

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> PairRenames(
    const std::vector<RenameCandidate>& deleted, const std::vector<RenameCandidate>& added) {
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    if (deleted.empty() || added.empty()) return pairs;
    std::vector<bool> fromUsed(deleted.size()), toUsed(added.size());
    const auto pair = [&](std::size_t from, std::size_t to) {
        pairs.emplace_back(from, to);
        fromUsed[from] = toUsed[to] = true;
    };

    // The same bytes: the first unused file of the same name, else the first unused one.
    std::unordered_map<std::string_view, std::vector<std::size_t>> byBytes;
    // Keys are the files' contents, and each list holds indices in `deleted` order.
    for (std::size_t i = 0; i < deleted.size(); ++i) byBytes[deleted[i].bytes].push_back(i);
    for (std::size_t to = 0; to < added.size(); ++to) {
        const auto same = byBytes.find(added[to].bytes);
        if (same == byBytes.end()) continue;
        std::size_t best = deleted.size();
        // The first unused file with the same bytes is kept, unless some unused one also has the
        // same base name, which then wins at once.
        for (const std::size_t from : same->second) {
            if (fromUsed[from]) continue;
            if (best == deleted.size()) best = from;
            if (BaseName(deleted[from].path) == BaseName(added[to].path)) {
                best = from;
                break;
            }
        }
        if (best != deleted.size()) pair(best, to);
    }

    // Only files still unpaired count toward the comparison limit.
    std::size_t sources = 0, destinations = 0;
    for (const bool used : fromUsed) sources += used ? 0 : 1;
    for (const bool used : toUsed) destinations += used ? 0 : 1;
    if (sources == 0 || destinations == 0) return pairs;
    // Too many to compare each with each: git keeps to the exact renames then.
    if (!((destinations <= kRenameLimit || sources <= kRenameLimit) &&
          destinations * sources <= kRenameLimit * kRenameLimit)) {
        return pairs;
    }
    // Reached when the comparisons fit: 2000 sources against 400 destinations make 800,000 with
    // one side within 1000, while 1200 against 1200 do not.
    Scorer fromSpans(deleted), toSpans(added);

    // A name found once among the deleted and once among the added.
    std::unordered_map<std::string_view, std::ptrdiff_t> fromNames, toNames;
    // A base name seen twice among unused files is marked -1 so that it cannot pair by name.
    for (std::size_t i = 0; i < deleted.size(); ++i) {
        if (fromUsed[i]) continue;
        const auto [at, fresh] = fromNames.emplace(BaseName(deleted[i].path), i);
        if (!fresh) at->second = -1;
    }
    for (std::size_t i = 0; i < added.size(); ++i) {
        if (toUsed[i]) continue;
        const auto [at, fresh] = toNames.emplace(BaseName(added[i].path), i);
        if (!fresh) at->second = -1;
    }
    for (std::size_t from = 0; from < deleted.size(); ++from) {
        if (fromUsed[from]) continue;
        const std::string_view name = BaseName(deleted[from].path);
        const auto to = toNames.find(name);
        // Both sides must hold the name exactly once; fromNames holds this name because the file
        // is unused.
        if (to == toNames.end() || to->second < 0 || fromNames[name] < 0) continue;
        const auto index = static_cast<std::size_t>(to->second);
        if (toUsed[index]) continue;
        const std::uint64_t score = Similarity(deleted[from].bytes, added[index].bytes,
                                               fromSpans.SpansOf(from), toSpans.SpansOf(index));
        // A pair of one name that scores below kBasenameScore is left to the next round, where it
        // competes on score alone.
        if (score >= kBasenameScore) pair(from, index);
    }

    // Every remaining pair: the best few per added file, then the best pairs first.
    std::vector<Score> matrix;
    for (std::size_t to = 0; to < added.size(); ++to) {
        if (toUsed[to]) continue;
        // The four slots start empty. A candidate replaces the worst slot only when it is strictly
        // better, so on equal scores the earlier deleted file stays.
        Score best[kCandidatesPerFile];
        for (Score& slot : best) slot.empty = true;
        for (std::size_t from = 0; from < deleted.size(); ++from) {
            if (fromUsed[from]) continue;
            Score candidate;
            candidate.score = Similarity(deleted[from].bytes, added[to].bytes,
                                         fromSpans.SpansOf(from), toSpans.SpansOf(to));
            candidate.sameName = BaseName(deleted[from].path) == BaseName(added[to].path);
            candidate.from = from;
            candidate.to = to;
            std::size_t worst = 0;
            for (std::size_t i = 1; i < kCandidatesPerFile; ++i) {
                if (Better(best[worst], best[i])) worst = i;
            }
            if (Better(candidate, best[worst])) best[worst] = candidate;
        }
        // All four slots go in, empty ones too, so the matrix holds four entries for each unpaired
        // added file.
        matrix.insert(matrix.end(), best, best + kCandidatesPerFile);
    }
    // stable_sort keeps equal candidates in added-file order, then in slot order.
    std::stable_sort(matrix.begin(), matrix.end(), Better);
    for (const Score& candidate : matrix) {
        // The matrix is sorted best first, so after the first empty entry or the first below 50 %
        // no later entry can qualify.
        if (candidate.empty || candidate.score < kMinimumScore) break;
        // A file already taken by a better pair is skipped.
        if (toUsed[candidate.to] || fromUsed[candidate.from]) continue;
        pair(candidate.from, candidate.to);
    }
    return pairs;
}

}  // namespace mirrel::git
