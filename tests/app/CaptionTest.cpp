// A message box's caption is the name of the program file, whatever the file is called.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <QTemporaryDir>

#ifndef CAPTION_PROBE
#error "CAPTION_PROBE must name the probe program"
#endif

namespace {

// Runs `program` offscreen, stopped after 30 s, with its errors dropped, and returns what it
// printed; the single quotes keep a name with spaces as one word, and a nonzero exit status fails
// the test.
std::string RunAndRead(const std::filesystem::path& program) {
    const std::string command = "QT_QPA_PLATFORM=offscreen timeout 30 '" + program.string() + "' 2>/dev/null";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        EXPECT_EQ(pclose(pipe), 0) << program;
    }
    return output;
}

TEST(Caption, FollowsTheProgramFileName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The probe is copied under each name, and its output must be that name alone.
    for (const char* name : {"mirrel", "renamed-counter", "Mirrel Tool.bin"}) {
        const std::filesystem::path copy = std::filesystem::path(dir.path().toStdString()) / name;
        std::filesystem::copy_file(CAPTION_PROBE, copy);
        EXPECT_EQ(RunAndRead(copy), std::string(name) + "\n");
    }
}

}  // namespace
