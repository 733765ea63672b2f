// The pack reader against git itself: every blob of packed repositories (deltas by offset and by
// id, chains made by an aggressive gc) read and compared with `git cat-file blob`, from several
// threads at once, and a damaged entry found as such.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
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

// Runs a shell command and returns everything it printed on standard output, or an empty string if
// popen fails. A nonzero exit status fails the test through EXPECT, but the text read is still
// returned.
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

// Every git call goes through here. The identity lets commits succeed without user configuration,
// gc.auto=0 keeps git from repacking on its own between steps, and -C runs the command inside the
// repository.
std::string Git(const fs::path& repo, const std::string& args) {
    return Output("git -c user.name=t -c user.email=t@example.org -c gc.auto=0 -C '" +
                  repo.string() + "' " + args);
}

// Turns hex text into raw bytes, two digits per byte: "0a1f" gives 0x0a and 0x1f. A trailing odd
// digit is dropped.
std::string RawId(const std::string& hex) {
    std::string raw;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        raw.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return raw;
}

// ReadBlob may hand the content over in several calls, so each piece is appended; bytes is cleared
// first so that a reused string holds only this blob.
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
    // Each test gets a fresh repository in its own temporary folder, removed again in TearDown.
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
                // File f gains 40 + commit * f lines per commit: f0 gains 40 each time and f7
                // gains 117 at commit 11, so each version stays close to the one before.
                for (int line = 0; line < 40 + commit * file; ++line) {
                    out << "int v" << file << "_" << commit << "_" << line << " = " << line
                        << ";\n";
                }
            }
            // Truncated to nothing at every commit, so the object store also holds an empty blob.
            std::ofstream(m_repo / "empty.c").close();
            Git(m_repo, "add -A");
            Git(m_repo, "commit -qm c" + std::to_string(commit));
        }
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Every blob's id and content as git gives them.
    std::map<std::string, std::string> Blobs() {
        std::map<std::string, std::string> blobs;
        // Lists every object in the store, packed or loose, and reads each blob's content with its
        // own cat-file call.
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
    std::uint64_t offset = 0, size = 0, packedSize = 0;  // size: the delta's own, inflated
};
// For objects that are not deltas, verify-pack -v prints no depth and base fields, and its summary
// lines differ too. The extraction fails on those lines, so only blob deltas are kept.
std::vector<Delta> DeltasOf(const fs::path& repo, const fs::path& index) {
    std::vector<Delta> deltas;
    std::istringstream lines(Git(repo, "verify-pack -v '" + index.string() + "'"));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        Delta delta;
        std::string type, depth;
        if (fields >> delta.id >> type >> delta.size >> delta.packedSize >> delta.offset >> depth >>
                delta.base &&
            type == "blob") {
            deltas.push_back(delta);
        }
    }
    return deltas;
}

// Returns the first .idx in the folder, or an empty path when there is none.
fs::path OnlyIndex(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".idx") return entry.path();
    }
    return {};
}

TEST_F(PackReaderTest, EveryBlobOfAnAggressivelyPackedRepositoryAsGitReadsIt) {
    Git(m_repo, "gc -q --aggressive");
    const fs::path packs = m_repo / ".git/objects/pack";
    // More than 20 blob deltas, so the reads below go through delta chains and not only through
    // whole objects.
    ASSERT_GT(DeltasOf(m_repo, OnlyIndex(packs)).size(), 20u) << "the fixture has deltas";
    const auto blobs = Blobs();
    PackReader reader(packs.string());
    // Twice, the second time with the bases cached, and from several threads at once.
    std::vector<std::thread> threads;
    // One counter per thread, each written only by its own thread, so the threads need no lock to
    // share one reader.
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
    // An id in no pack answers NotHere, not Corrupt.
    EXPECT_EQ(ReadAll(reader, std::string(40, 'a'), bytes), PackRead::NotHere);
}

// A file whose delta is larger than the pieces it is inflated in: its instructions and their
// inserted bytes run across the pieces, and the blob is handed on as the delta inflates.
TEST_F(PackReaderTest, ALargeDeltaAppliedAsItInflates) {
    // Two versions that each add a line of their own every tenth: one is kept whole, the other
    // made a delta of it of about 250 KiB, copies and inserted lines in turn.
    const fs::path file = m_repo / "large.c";
    for (const char* version : {"a", "b"}) {
        std::ofstream out(file);
        // Version a adds its line where line % 10 is 0 and version b where it is 5. Neither is a
        // prefix of the other, so the delta alternates copies with inserted lines.
        const int own = version[0] == 'a' ? 0 : 5;
        for (int line = 0; line < 100000; ++line) {
            out << "int large_" << line << " = " << line << ";\n";
            if (line % 10 == own)
                out << "int " << version << "_" << line << " = " << line * 7 << ";\n";
        }
        out.close();
        Git(m_repo, "add -A");
        Git(m_repo, std::string("commit -qm ") + version);
    }
    Git(m_repo, "gc -q --aggressive");
    const fs::path packs = m_repo / ".git/objects/pack";
    std::uint64_t largest = 0;
    for (const Delta& delta : DeltasOf(m_repo, OnlyIndex(packs))) {
        largest = std::max(largest, delta.size);
    }
    // The largest delta, inflated, must pass 64 KiB; otherwise the fixture would not span several
    // pieces.
    ASSERT_GT(largest, 64u * 1024) << "a delta larger than an inflated piece";
    PackReader reader(packs.string());
    for (const char* revision : {"HEAD:large.c", "HEAD~1:large.c"}) {
        // rev-parse prints the 40-digit id and a newline; substr drops the newline.
        const std::string id = Git(m_repo, std::string("rev-parse ") + revision).substr(0, 40);
        std::string bytes;
        EXPECT_EQ(ReadAll(reader, id, bytes), PackRead::Read) << revision;
        EXPECT_EQ(bytes, Git(m_repo, std::string("cat-file blob ") + revision)) << revision;
    }
}

TEST_F(PackReaderTest, DeltasThatNameTheirBaseById) {
    // The new pack goes into a folder of its own, so the reader sees only that pack.
    const fs::path packs = m_root / "by-id";
    fs::create_directories(packs);
    // Without --delta-base-offset every delta names its base by id.
    Git(m_repo, "rev-list --objects --all | git -C '" + m_repo.string() + "' pack-objects -q '" +
                    (packs / "pack").string() + "'");
    // The pack must hold deltas, or nothing by id is exercised.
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
        // Marks a delta as a base when any other delta names it.
        for (const Delta& other : deltas) isBase = isBase || other.base == delta.id;
        // A delta no other object is built from breaks only itself when damaged; the last such one
        // found is kept. packedSize > 8 puts the middle byte well past the entry's first bytes.
        if (!isBase && delta.packedSize > 8) damaged = &delta;
    }
    ASSERT_NE(damaged, nullptr);
    fs::path pack = index;
    pack.replace_extension(".pack");
    // git writes pack files read-only, so owner write is added before opening the file for
    // writing.
    fs::permissions(pack, fs::perms::owner_write, fs::perm_options::add);
    {
        std::fstream file(pack, std::ios::in | std::ios::out | std::ios::binary);
        // verify-pack offsets count from the start of the pack, so this is the entry's middle
        // byte: for offset 1000 and packedSize 30, byte 1015. XOR with the nonzero 0x5a always
        // changes it.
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
    // Enough blobs read around the damaged one to show that the reader carries on past it.
    EXPECT_GT(read, 20);
    std::string bytes;
    EXPECT_EQ(ReadAll(reader, damaged->id, bytes), PackRead::Corrupt);
}

// A pack written here entry by entry, with its index: ids are made up (the reader never hashes),
// so that damage git would not write can be written.
struct HandPack {
    struct Item {
        int type;
        std::string data;            // inflated: the blob, or the delta
        int refBase = -1;            // kIdDelta: the item whose id is its base
        std::uint64_t size = ~0ull;  // the size its header declares, when not data's
    };
    // Nineteen bytes of 0x11 and then 'A' + item: ids sort in item order, as an index needs, and
    // all of them share the first byte 0x11.
    static std::string Id(int item) { return std::string(19, '\x11') + char('A' + item); }
    // The same as ReadAll takes it.
    static std::string HexId(int item) {
        char last[3];
        std::snprintf(last, sizeof last, "%02x", 'A' + item);
        return std::string(38, '1') + last;
    }
    // Seven bits per byte, lowest first, with the high bit set while more bytes follow: 300 gives
    // 0xAC 0x02.
    static std::string Varint(std::uint64_t size) {
        std::string bytes;
        do {
            const unsigned char low = size & 0x7f;
            size >>= 7;
            bytes.push_back(static_cast<char>(low | (size ? 0x80 : 0)));
        } while (size);
        return bytes;
    }
    static void Big(std::string& out, std::uint32_t value) {
        // Four bytes, most significant first.
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(value >> shift));
    }
    // Writes pack-x.pack and pack-x.idx into `folder`.
    static void Write(const fs::path& folder, const std::vector<Item>& items) {
        // Pack header: the four letters, then version 2, then the entry count.
        std::string pack = "PACK";
        Big(pack, 2);
        Big(pack, static_cast<std::uint32_t>(items.size()));
        std::vector<std::uint32_t> offsets, crcs;
        for (const Item& item : items) {
            const std::size_t start = pack.size();
            std::uint64_t size = item.size != ~0ull ? item.size : item.data.size();
            // Type in bits 4 to 6 and the size's low four bits below them, then seven bits per
            // byte. Size 22 gives type << 4 | 6 with the high bit set, followed by 0x01.
            unsigned char first = static_cast<unsigned char>((item.type << 4) | (size & 15));
            size >>= 4;
            pack.push_back(static_cast<char>(first | (size ? 0x80 : 0)));
            while (size) {
                const unsigned char low = size & 0x7f;
                size >>= 7;
                pack.push_back(static_cast<char>(low | (size ? 0x80 : 0)));
            }
            // A by-id delta's base id follows its header and comes before the compressed data.
            if (item.type == kIdDelta) pack += Id(item.refBase);
            // compress needs an output buffer of compressBound bytes and shrinks length to what it
            // actually wrote.
            uLongf length = compressBound(item.data.size());
            std::string deflated(length, '\0');
            compress(reinterpret_cast<Bytef*>(deflated.data()), &length,
                     reinterpret_cast<const Bytef*>(item.data.data()), item.data.size());
            pack += deflated.substr(0, length);
            offsets.push_back(static_cast<std::uint32_t>(start));
            // Each CRC covers one whole entry, from its header through its compressed data.
            crcs.push_back(static_cast<std::uint32_t>(crc32(
                0, reinterpret_cast<const Bytef*>(pack.data() + start), pack.size() - start)));
        }
        // A made-up trailer, which the index repeats as the pack's checksum.
        const std::string checksum(20, '\x42');
        pack += checksum;
        std::string index = "\377tOc";
        Big(index, 2);
        // Entry b of the fan-out counts the ids whose first byte is at most b. Every id starts
        // with 0x11, so the entries below 0x11 are 0 and all the rest equal the item count.
        for (int byte = 0; byte < 256; ++byte) {
            Big(index, byte < 0x11 ? 0 : static_cast<std::uint32_t>(items.size()));
        }
        // After the fan-out come the ids, then the CRCs, then 32-bit offsets, each list in the
        // same item order.
        for (std::size_t i = 0; i < items.size(); ++i) index += Id(static_cast<int>(i));
        for (std::uint32_t crc : crcs) Big(index, crc);
        for (std::uint32_t offset : offsets) Big(index, offset);
        // The pack's checksum, then twenty zero bytes where the index's own checksum goes.
        index += checksum + std::string(20, '\0');
        std::ofstream(folder / "pack-x.pack", std::ios::binary) << pack;
        std::ofstream(folder / "pack-x.idx", std::ios::binary) << index;
    }
};

TEST(PackReader, DamageGitWouldNotWriteIsCorruptAndEnds) {
    const std::string base = "int a = 1;\nint b = 2;\n";  // 22 bytes
    // Base size 22 and result size 22 as varints, then the instruction bytes; the sound case at
    // the end shows that this rebuilds base whole.
    const std::string copyAll = HandPack::Varint(22) + HandPack::Varint(22) + "\x90\x16";
    // The first case is a loop, so reading must end with Corrupt rather than keep following bases.
    // The two blob cases declare 10 or 1000 bytes in the header while the data holds 22.
    struct Case {
        const char* what;
        std::vector<HandPack::Item> items;
    } cases[] = {
        {"deltas by id that name each other", {{kIdDelta, copyAll, 1}, {kIdDelta, copyAll, 0}}},
        {"a copy beyond the base",
         {{kIdDelta, HandPack::Varint(22) + HandPack::Varint(30) + "\x91\x08\x1e", 1},
          {kBlob, base}}},
        {"a base size that is not the base's",
         {{kIdDelta, HandPack::Varint(21) + HandPack::Varint(22) + "\x90\x16", 1}, {kBlob, base}}},
        {"a result shorter than declared",
         {{kIdDelta, HandPack::Varint(22) + HandPack::Varint(40) + "\x90\x16", 1}, {kBlob, base}}},
        {"a blob longer than its header says", {{kBlob, base, -1, 10}}},
        {"a blob shorter than its header says", {{kBlob, base, -1, 1000}}},
        {"a delta that names a tree", {{kIdDelta, copyAll, 1}, {kTree, base}}},
    };
    // Each case goes into a fresh folder, so the reader sees only that pack; item 0 is always the
    // one read.
    for (const Case& test : cases) {
        char name[] = "/tmp/mirrel-handpack-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        HandPack::Write(name, test.items);
        PackReader reader(name);
        std::string bytes;
        EXPECT_EQ(ReadAll(reader, HandPack::HexId(0), bytes), PackRead::Corrupt) << test.what;
        fs::remove_all(name);
    }
    // The same pack with a sound delta reads; with an index of another version it is not ours.
    char name[] = "/tmp/mirrel-handpack-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    HandPack::Write(name, {{kIdDelta, copyAll, 1}, {kBlob, base}});
    {
        // The reader goes out of scope before the index is rewritten below.
        PackReader reader(name);
        std::string bytes;
        EXPECT_EQ(ReadAll(reader, HandPack::HexId(0), bytes), PackRead::Read);
        EXPECT_EQ(bytes, base);
    }
    {
        std::fstream index(fs::path(name) / "pack-x.idx",
                           std::ios::in | std::ios::out | std::ios::binary);
        // Bytes 4 to 7 hold the version, written as 0 0 0 2. Setting byte 7 to 1 makes it version
        // 1, and the reader then answers as though the pack were absent.
        index.seekp(7);
        index.put('\1');
    }
    PackReader reader(name);
    std::string bytes;
    EXPECT_EQ(ReadAll(reader, HandPack::HexId(0), bytes), PackRead::NotHere);
    fs::remove_all(name);
}

TEST(PackReader, AFolderWithoutPacksHoldsNothing) {
    // A folder that does not exist is no error: the reader holds no packs, and every id answers
    // NotHere.
    PackReader reader("/nonexistent/objects/pack");
    std::string bytes;
    EXPECT_EQ(ReadAll(reader, std::string(40, '0'), bytes), PackRead::NotHere);
}

}  // namespace
}  // namespace mirrel::git
