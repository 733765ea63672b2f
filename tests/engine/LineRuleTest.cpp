#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/lines/CleanRunScan.h"
#include "engine/lines/LineRule.h"
#include "tests/support/LiteralLineModel.h"

namespace mirrel {
namespace {

std::int64_t CountWhole(const std::string& bytes) {
    return CountLinesInBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// The same bytes fed in blocks that end at every `step`-th byte.
std::int64_t CountInBlocks(const std::string& bytes, std::size_t step) {
    LineRuleCounter counter;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t at = 0; at < bytes.size(); at += step) {
        if (!counter.Feed(data + at, std::min(step, bytes.size() - at))) break;
    }
    counter.Finish();
    return counter.Lines();
}

std::string Chars(std::size_t count, char c = 'x') { return std::string(count, c); }
std::string Nul() { return std::string(1, '\0'); }

struct Case {
    const char* what;
    std::string bytes;
    std::int64_t lines;
};

std::vector<Case> Cases() {
    return {
        {"empty file", "", 0},
        {"only 0x1A", "\x1A", 0},
        {"one character", "a", 1},
        {"one character and LF", "a\n", 1},
        {"second line unterminated", "a\nb", 2},
        {"single LF", "\n", 1},
        {"three LFs", "\n\n\n", 3},
        {"CR LF lines", "a\r\nb\r\n", 2},
        {"CR LF alone", "\r\n", 1},
        {"CR-separated, no LF", "a\rb\rc", 1},
        {"lone CR", "\r", 1},
        {"CR after the last LF at the end", "a\nb\n\r", 3},
        {"CR before 0x1A stays a character", "a\n\r\x1A", 2},
        {"CR CR LF", "a\r\r\n", 1},
        {"127 characters and LF", Chars(127) + "\n", 1},
        {"128 characters and LF", Chars(128) + "\n", 1},
        {"129 characters and LF", Chars(129) + "\n", 1},
        {"300 characters and LF", Chars(300) + "\n", 1},
        {"128 characters unterminated", Chars(128), 1},
        {"256 characters unterminated", Chars(256), 1},
        {"127 characters and CR LF", Chars(127) + "\r\nx", 2},
        {"0x1A ends the file",
         "a\nb\n\x1A"
         "c\nd\n",
         2},
        {"line cut short by 0x1A counts",
         "a\nb\x1A"
         "c\n",
         2},
        {"0x1A at line start", "a\n\x1A\n\n", 1},
        {"first byte NUL", Nul() + "abc\n", 0},
        {"second line begins with NUL", "a\n" + Nul() + "b\nc\nd\n", 1},
        {"NUL inside short lines", "a" + Nul() + "b\nc" + Nul() + "d\n", 2},
        {"300-character line, NUL 11th", Chars(10) + Nul() + Chars(289) + "\n", 2},
        {"full piece with NUL, then rest", Chars(5) + Nul() + Chars(122) + "bc\n", 2},
        {"full piece with NUL, then LF", Chars(5) + Nul() + Chars(122) + "\n", 2},
        {"full piece with NUL, rest starts NUL", Chars(5) + Nul() + Chars(122) + Nul() + "x\nz\n",
         1},
        {"NUL as 128th character", Chars(127) + Nul() + "ab\n", 2},
        {"NUL as 129th character", Chars(128) + Nul() + "ab\n", 1},
        {"NUL in second piece ends it early", Chars(130) + Nul() + Chars(200) + "\n", 2},
        {"piece of 128 ending in LF, with NUL", Chars(5) + Nul() + Chars(121) + "\nq\n", 2},
        {"a NUL does not outlive its line", "ab" + Nul() + "c\r\nm" + Chars(200) + "\n", 2},
        {"CR LF as the 128th character", Chars(1) + Nul() + Chars(125) + "\r\nq", 2},
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBFint a;\nint b;\n", 2},
        {"UTF-8 without byte-order mark", "\xC3\xA9t\xC3\xA9\n\xE2\x82\xAC\n", 2},
        {"UTF-16LE, short first line",
         std::string("\xFF\xFEh\0i\0\r\0\n\0s\0e\0c\0o\0n\0d\0\r\0\n\0", 26), 1},
        {"UTF-16BE without byte-order mark", std::string("\0h\0i\0\n\0x\0\n", 10), 0},
        {"high bytes are ordinary", "\xFF\xFE\x80\n\x7F\n", 2},
    };
}

TEST(LineRule, CountsEachCaseAsTextModeReadingDoes) {
    for (const Case& c : Cases()) {
        EXPECT_EQ(CountWhole(c.bytes), c.lines) << c.what;
    }
}

TEST(LineRule, BlockBoundariesDoNotChangeTheCount) {
    for (const Case& c : Cases()) {
        for (std::size_t step = 1; step <= c.bytes.size(); ++step) {
            ASSERT_EQ(CountInBlocks(c.bytes, step), c.lines) << c.what << ", blocks of " << step;
        }
    }
}

TEST(LineRule, StopsReadingOnceTheCountHasEnded) {
    LineRuleCounter counter;
    const std::string head = "a\n\x1A";
    EXPECT_FALSE(counter.Feed(reinterpret_cast<const unsigned char*>(head.data()), head.size()));
    EXPECT_TRUE(counter.Ended());

    LineRuleCounter nulCounter;
    const std::string nulLine = "a\n" + Nul();
    EXPECT_FALSE(
        nulCounter.Feed(reinterpret_cast<const unsigned char*>(nulLine.data()), nulLine.size()));
    nulCounter.Finish();
    EXPECT_EQ(nulCounter.Lines(), 1);
}

// Random files built to hit the rule's corners: mostly the bytes that matter (NUL, LF, CR, 0x1A),
// lengths near one and two pieces, and long runs of plain text that take the fast path.
std::string RandomFile(std::mt19937& random) {
    static const int kLengths[] = {0, 1, 2, 127, 128, 129, 130, 255, 256, 257, 258, 383, 384, 385};
    std::uniform_int_distribution<int> pick(0, 999);
    std::size_t length = kLengths[pick(random) % std::size(kLengths)];
    if (pick(random) < 400) length = static_cast<std::size_t>(pick(random)) + pick(random) % 5;
    if (pick(random) < 50) length = 5000 + static_cast<std::size_t>(pick(random)) * 9;

    // How often a special byte appears, per mille: from never to very often, so that there are
    // long lines with a lone NUL deep inside as well as dense binary noise.
    static const int kDensities[] = {0, 2, 5, 10, 20, 50, 100, 250, 400};
    const int density = kDensities[pick(random) % std::size(kDensities)];
    std::string bytes;
    bytes.reserve(length);
    while (bytes.size() < length) {
        const int roll = pick(random);
        if (roll < density) {
            static const char kSpecial[] = {'\0', '\n', '\r', '\x1A', '\n', '\r', '\0'};
            const int which = pick(random) % 7;
            // Keep 0x1A rarer, so that most files are read well past their first special byte.
            bytes += kSpecial[which == 3 && pick(random) < 800 ? 0 : which];
        } else if (roll < density + density / 4) {
            bytes += "\r\n";
        } else {
            bytes += static_cast<char>(pick(random) < 900 ? 'a' + roll % 26 : 0x80 + roll % 128);
        }
    }
    bytes.resize(length);
    return bytes;
}

TEST(LineRule, AgreesWithTheLiteralModelOnRandomFilesAndSplits) {
    std::mt19937 random(20261216);
    for (int round = 0; round < 20000; ++round) {
        const std::string bytes = RandomFile(random);
        const std::int64_t expected = testing::LiteralCountLines(bytes);
        ASSERT_EQ(CountWhole(bytes), expected) << "round " << round;

        // Split at random points, including splits inside CR LF pairs and next to NULs.
        LineRuleCounter counter;
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        std::size_t at = 0;
        while (at < bytes.size()) {
            const std::size_t step = std::uniform_int_distribution<std::size_t>(
                1, std::max<std::size_t>(1, bytes.size() / 3))(random);
            const std::size_t size = std::min(step, bytes.size() - at);
            if (!counter.Feed(data + at, size)) break;
            at += size;
        }
        counter.Finish();
        ASSERT_EQ(counter.Lines(), expected) << "round " << round << " in blocks";
    }
}

TEST(LineRule, AgreesWithTheLiteralModelAcrossVectorWidths) {
    // Every position of one special byte in a run long enough for the wide scan.
    for (const char special : {'\0', '\x1A', '\r', '\n'}) {
        for (std::size_t position = 0; position < 300; ++position) {
            std::string bytes(300, 'z');
            bytes[position] = special;
            if (position % 7 == 0) bytes.insert(0, "\n");
            ASSERT_EQ(CountWhole(bytes), testing::LiteralCountLines(bytes))
                << "byte " << int(special) << " at " << position;
        }
    }
}

TEST(CleanRunScan, EveryScanAgreesWithTheByteLoop) {
    const struct {
        const char* name;
        CleanRun (*scan)(const unsigned char*, std::size_t);
    } scans[] = {{"chosen", ScanCleanRun}, {"without AVX2", ScanCleanRunWithoutAvx2}};
    std::vector<std::string> inputs;
    // A stop byte (or none) at every place of a run that the vectors take in groups, singly and
    // bytewise, and every length up to that; among plain letters, and among bytes above 0x7F,
    // which a signed comparison would take for less than a stop byte.
    for (const char fill : {'z', '\xFF'}) {
        for (const char stop : {'\0', '\x1A', fill}) {
            for (std::size_t position = 0; position < 300; ++position) {
                std::string bytes(300, fill);
                for (std::size_t i = position % 5; i < bytes.size(); i += 7) bytes[i] = '\n';
                bytes[position] = stop;
                inputs.push_back(bytes);
                inputs.push_back(bytes.substr(0, position));
            }
        }
    }
    // LF only, far beyond the 255 vectors a byte lane may add up before it is folded.
    inputs.emplace_back(300 * 64 + 17, '\n');
    for (const std::string& bytes : inputs) {
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        const CleanRun expected = ScanCleanRunPortable(data, bytes.size());
        for (const auto& s : scans) {
            const CleanRun run = s.scan(data, bytes.size());
            ASSERT_EQ(run.length, expected.length) << s.name << ", " << bytes.size() << " bytes";
            ASSERT_EQ(run.lineFeeds, expected.lineFeeds)
                << s.name << ", " << bytes.size() << " bytes";
        }
    }
}

}  // namespace
}  // namespace mirrel
