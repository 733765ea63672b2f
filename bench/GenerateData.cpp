// mirrel-bench-gen: writes the synthetic inputs of the benchmarks, the same bytes for the same seed.
//
//   mirrel-bench-gen tree DIR FILES [SEED]   a source tree: FILES admitted files (.cpp, .h) of mixed
//                                           sizes in nested directories, plus one other file
//                                           (.txt, .o) for every four admitted ones
//   mirrel-bench-gen file PATH MIB [SEED]    one file of MIB MiB of source-like lines
//   mirrel-bench-gen line PATH MIB           one file of MIB MiB that is a single line (no LF)

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t Next() {  // splitmix64
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    std::size_t Below(std::size_t bound) { return static_cast<std::size_t>(Next() % bound); }

private:
    std::uint64_t m_state;
};

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "mirrel-bench-gen: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

// Appends one line of source-like text: indentation, words, now and then a CR before the LF.
void AppendLine(std::string& out, Random& random) {
    static constexpr char kWords[][12] = {"int", "return", "value", "if", "(x)", "{", "}", "for",
                                          "const", "std::size_t", "++i;", "=", "//", "count", "0;"};
    const std::size_t roll = random.Below(100);
    if (roll < 12) {  // blank line
        out += '\n';
        return;
    }
    out.append(4 * random.Below(4), ' ');
    // Most lines are short; a few run past the 128-character piece length.
    const std::size_t words = roll < 97 ? 1 + random.Below(10) : 20 + random.Below(40);
    for (std::size_t i = 0; i < words; ++i) {
        if (i != 0) out += ' ';
        out += kWords[random.Below(std::size(kWords))];
    }
    if (random.Below(50) == 0) out += '\r';
    out += '\n';
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) Fail(path);
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) Fail(path);
    if (std::fclose(file) != 0) Fail(path);
}

void MakeDirectory(const std::string& path) {
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) Fail(path);
}

// File sizes spread over four orders of magnitude, most of them small, as in real trees.
std::size_t FileSize(Random& random) {
    const std::size_t roll = random.Below(100);
    if (roll < 5) return random.Below(64);                  // empty or nearly
    if (roll < 60) return 64 + random.Below(4 * 1024);      // up to 4 KiB
    if (roll < 90) return 4096 + random.Below(28 * 1024);   // up to 32 KiB
    if (roll < 99) return 32768 + random.Below(224 * 1024); // up to 256 KiB
    return 256 * 1024 + random.Below(1024 * 1024);          // the odd big one
}

int GenerateTree(const std::string& root, std::size_t files, std::uint64_t seed) {
    static constexpr const char* kAdmitted[] = {"cpp", "h", "cpp", "h", "H", "CPP"};
    static constexpr const char* kOthers[] = {"txt", "o"};
    Random random(seed);
    MakeDirectory(root);
    // Directories of 8 to 40 files, two levels deep under 32 top-level directories.
    std::vector<std::string> directories;
    for (int top = 0; directories.size() * 24 < files + 24; ++top) {
        const std::string topPath = root + "/module" + std::to_string(top);
        MakeDirectory(topPath);
        directories.push_back(topPath);
        for (int sub = 0; sub < 6; ++sub) {
            const std::string subPath = topPath + "/part" + std::to_string(sub);
            MakeDirectory(subPath);
            directories.push_back(subPath);
        }
    }
    std::string text;
    for (std::size_t i = 0; i < files + files / 4; ++i) {
        const bool admitted = i % 5 != 4;
        const char* extension = admitted ? kAdmitted[random.Below(std::size(kAdmitted))]
                                         : kOthers[random.Below(std::size(kOthers))];
        const std::size_t size = FileSize(random);
        text.clear();
        while (text.size() < size) AppendLine(text, random);
        if (random.Below(10) == 0 && !text.empty()) text.pop_back();  // no LF at the very end
        const std::string& directory = directories[random.Below(directories.size())];
        WriteFile(directory + "/file" + std::to_string(i) + "." + extension, text);
    }
    return 0;
}

// Writes `mib` MiB in 1 MiB chunks, so that memory stays small for any size.
int GenerateFile(const std::string& path, std::size_t mib, std::uint64_t seed, bool oneLine) {
    Random random(seed);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) Fail(path);
    constexpr std::size_t kChunk = 1024 * 1024;
    std::string chunk;
    std::string carry;
    for (std::size_t written = 0; written < mib; ++written) {
        chunk.swap(carry);
        carry.clear();
        if (oneLine) {
            chunk.assign(kChunk, 'x');
            for (std::size_t i = 0; i < kChunk; i += 1 + random.Below(16)) chunk[i] = ' ';
        } else {
            while (chunk.size() < kChunk) AppendLine(chunk, random);
            carry.assign(chunk, kChunk, std::string::npos);
            chunk.resize(kChunk);
        }
        if (std::fwrite(chunk.data(), 1, kChunk, file) != kChunk) Fail(path);
    }
    if (std::fclose(file) != 0) Fail(path);
    return 0;
}

int Usage() {
    std::fputs("usage: mirrel-bench-gen tree DIR FILES [SEED]\n"
               "       mirrel-bench-gen file PATH MIB [SEED]\n"
               "       mirrel-bench-gen line PATH MIB\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return Usage();
    const std::string mode = argv[1];
    const std::string path = argv[2];
    const std::size_t amount = std::strtoull(argv[3], nullptr, 10);
    const std::uint64_t seed = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 1;
    if (amount == 0) return Usage();
    if (mode == "tree") return GenerateTree(path, amount, seed);
    if (mode == "file") return GenerateFile(path, amount, seed, false);
    if (mode == "line") return GenerateFile(path, amount, seed, true);
    return Usage();
}
