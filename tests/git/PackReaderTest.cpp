// The pack reader against git itself: every blob of packed repositories (deltas by offset and by
// id, chains made by an aggressive gc) read and compared with `git cat-file blob`, from several
// threads at once, and a damaged entry found as such.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/git/PackReader.h"

namespace mirrel::git {
namespace {

namespace fs = std::filesystem;

std::string Output(const std::string& command) {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return text;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
    EXPECT_EQ(pclose(pipe), 0) << command;
    return text;
}

std::string Git(const fs::path& repo, const std::string& args) {
    return Output("git -c user.name=t -c user.email=t@example.org -c gc.auto=0 -C '" +
                  repo.string() + "' " + args);
}

std::string RawId(const std::string& hex) {
    std::string raw;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        raw.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return raw;
}

PackRead ReadAll(PackReader& reader, const std::string& hex, std::string& bytes) {
    bytes.clear();
    const std::string id = RawId(hex);
    return reader.ReadBlob(reinterpret_cast<const unsigned char*>(id.data()),
                           [&](const unsigned char* data, std::size_t size) {
                               bytes.append(reinterpret_cast<const char*>(data), size);
                           });
}

class PackReaderTest : public testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/mirrel-packs-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        m_root = name;
        m_repo = m_root / "repo";
        fs::create_directories(m_repo);
        Git(m_repo, "init -q");
        // Files edited commit after commit, so that packing makes chains of deltas.
        for (int commit = 0; commit < 12; ++commit) {
            for (int file = 0; file < 8; ++file) {
                std::ofstream out(m_repo / ("f" + std::to_string(file) + ".c"), std::ios::app);
                for (int line = 0; line < 40 + commit * file; ++line) {
                    out << "int v" << file << "_" << commit << "_" << line << " = " << line
                        << ";\n";
                }
            }
            std::ofstream(m_repo / "empty.c").close();
            Git(m_repo, "add -A");
            Git(m_repo, "commit -qm c" + std::to_string(commit));
        }
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Every blob's id and content as git gives them.
    std::map<std::string, std::string> Blobs() {
        std::map<std::string, std::string> blobs;
        std::istringstream list(Git(
            m_repo, "cat-file --batch-all-objects --batch-check='%(objectname) %(objecttype)'"));
        std::string id, type;
        while (list >> id >> type) {
            if (type == "blob") blobs[id] = Git(m_repo, "cat-file blob " + id);
        }
        return blobs;
    }

    fs::path m_root, m_repo;
};

// The deltas of a pack as verify-pack lists them: id, offset, size in the pack, base.
struct Delta {
    std::string id, base;
    std::uint64_t offset = 0, packedSize = 0;
};
std::vector<Delta> DeltasOf(const fs::path& repo, const fs::path& index) {
    std::vector<Delta> deltas;
    std::istringstream lines(Git(repo, "verify-pack -v '" + index.string() + "'"));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        Delta delta;
        std::string type, size, depth;
        if (fields >> delta.id >> type >> size >> delta.packedSize >> delta.offset >> depth >>
                delta.base &&
            type == "blob") {
            deltas.push_back(delta);
        }
    }
    return deltas;
}

fs::path OnlyIndex(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".idx") return entry.path();
    }
    return {};
}

TEST_F(PackReaderTest, EveryBlobOfAnAggressivelyPackedRepositoryAsGitReadsIt) {
    Git(m_repo, "gc -q --aggressive");
    const fs::path packs = m_repo / ".git/objects/pack";
    ASSERT_GT(DeltasOf(m_repo, OnlyIndex(packs)).size(), 20u) << "the fixture has deltas";
    const auto blobs = Blobs();
    PackReader reader(packs.string());
    // Twice, the second time with the bases cached, and from several threads at once.
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 2; ++round) {
                for (const auto& [id, content] : blobs) {
                    std::string bytes;
                    if (ReadAll(reader, id, bytes) != PackRead::Read || bytes != content) {
                        ++wrong[t];
                    }
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
    std::string bytes;
    EXPECT_EQ(ReadAll(reader, std::string(40, 'a'), bytes), PackRead::NotHere);
}

TEST_F(PackReaderTest, DeltasThatNameTheirBaseById) {
    const fs::path packs = m_root / "by-id";
    fs::create_directories(packs);
    // Without --delta-base-offset every delta names its base by id.
    Git(m_repo, "rev-list --objects --all | git -C '" + m_repo.string() + "' pack-objects -q '" +
                    (packs / "pack").string() + "'");
    ASSERT_FALSE(DeltasOf(m_repo, OnlyIndex(packs)).empty());
    PackReader reader(packs.string());
    for (const auto& [id, content] : Blobs()) {
        std::string bytes;
        EXPECT_EQ(ReadAll(reader, id, bytes), PackRead::Read) << id;
        EXPECT_EQ(bytes, content) << id;
    }
}

TEST_F(PackReaderTest, ADamagedDeltaIsCorruptAndTheOtherBlobsRead) {
    Git(m_repo, "gc -q --aggressive");
    const fs::path packs = m_repo / ".git/objects/pack";
    const fs::path index = OnlyIndex(packs);
    const auto deltas = DeltasOf(m_repo, index);
    const auto blobs = Blobs();
    // A delta no other object is made from, its stream's middle byte flipped.
    const Delta* damaged = nullptr;
    for (const Delta& delta : deltas) {
        bool isBase = false;
        for (const Delta& other : deltas) isBase = isBase || other.base == delta.id;
        if (!isBase && delta.packedSize > 8) damaged = &delta;
    }
    ASSERT_NE(damaged, nullptr);
    fs::path pack = index;
    pack.replace_extension(".pack");
    fs::permissions(pack, fs::perms::owner_write, fs::perm_options::add);
    {
        std::fstream file(pack, std::ios::in | std::ios::out | std::ios::binary);
        file.seekg(static_cast<std::streamoff>(damaged->offset + damaged->packedSize / 2));
        const char byte = static_cast<char>(file.get() ^ 0x5a);
        file.seekp(static_cast<std::streamoff>(damaged->offset + damaged->packedSize / 2));
        file.put(byte);
    }
    PackReader reader(packs.string());
    int read = 0;
    for (const auto& [id, content] : blobs) {
        if (id == damaged->id) continue;
        std::string bytes;
        EXPECT_EQ(ReadAll(reader, id, bytes), PackRead::Read) << id;
        EXPECT_EQ(bytes, content) << id;
        ++read;
    }
    EXPECT_GT(read, 20);
    std::string bytes;
    EXPECT_EQ(ReadAll(reader, damaged->id, bytes), PackRead::Corrupt);
}

TEST(PackReader, AFolderWithoutPacksHoldsNothing) {
    PackReader reader("/nonexistent/objects/pack");
    std::string bytes;
    EXPECT_EQ(ReadAll(reader, std::string(40, '0'), bytes), PackRead::NotHere);
}

}  // namespace
}  // namespace mirrel::git
