// How much the window adds to a count: one generated tree of many small files, counted in the same
// run by `mirrel-count` and by the main dialog (Start pressed on the real widgets), in alternating
// rounds. Also times the engine alone and the dialog with the widgets updated on every report, to
// show what each report would cost if it were painted.
//
//   mirrel-bench-dialog [--files N] [--rounds R] [--tree DIR] [--mirrel-count PATH]
//
// Without a display it runs on Qt's offscreen platform; with DISPLAY set it uses the real one.

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/progress/ProgressTexts.h"
#include "engine/walk/LineCounter.h"
#include "presenter/CountJob.h"
#include "presenter/LineCounterJob.h"
#include "presenter/ProgramShell.h"
#include "presenter/ReportRelay.h"
#include "ui/MirrelDlg.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Fastest(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A tree shaped like a source project: nested directories of small C++ files and some that the
// type does not admit. Returns the number of admitted files.
int MakeTree(const std::string& root, int files) {
    const int perDirectory = 60;
    int made = 0;
    for (int d = 0; made < files; ++d) {
        const std::string dir =
            root + "/module" + std::to_string(d / 20) + "/part" + std::to_string(d % 20);
        fs::create_directories(dir);
        for (int f = 0; f < perDirectory && made < files; ++f, ++made) {
            std::ofstream out(dir + "/file" + std::to_string(f) + (f % 4 == 0 ? ".h" : ".cpp"),
                              std::ios::binary);
            const int lines = 10 + (made * 7) % 50;
            for (int i = 0; i < lines; ++i)
                out << "    int value" << i << " = compute(" << i << ");\n";
        }
        std::ofstream(dir + "/notes.txt") << "not counted\n";
    }
    return made;
}

// Runs mirrel-count over the tree and returns its total as printed.
std::string RunCount(const std::string& program, const std::string& root) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<std::string> args = {program, "--type", "cpp", root};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        throw std::runtime_error("cannot start " + program);
    }
    std::string output;
    char buffer[256];
    for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, got);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("mirrel-count failed");
    while (!output.empty() && output.back() == '\n') output.pop_back();
    return output;
}

class NullReceiver final : public mirrel::ProgressTextReceiver {
public:
    void OnCountProgress(const std::string&, std::int64_t) override {}
    void OnFileFailure(const mirrel::FileFailure& failure) override {
        std::fprintf(stderr, "unexpected failure: %s\n", mirrel::FailureMessage(failure).c_str());
    }
};

// No message box is expected while the benchmark counts; one that comes is reported.
class UnexpectedMessages final : public mirrel::presenter::ProgramShell {
public:
    void ShowMessageBox(std::string_view text) override {
        std::fprintf(stderr, "unexpected message: %.*s\n", static_cast<int>(text.size()),
                     text.data());
    }
    void ShowHelp() override {}
};

// The dialog as it would be if every report reached the widgets at once: its job pushes each
// report to the widgets as soon as the dialog has taken it.
class EveryReportDlg : public CMirrelDlg {
public:
    using CMirrelDlg::CMirrelDlg;
    using CMirrelDlg::FlushDisplay;
};

class FlushingJob final : public mirrel::presenter::CountJob {
public:
    bool SetRoot(std::string root) override { return m_job.SetRoot(std::move(root)); }
    bool Run(int projectType, mirrel::ProgressTextReceiver& receiver) override {
        Flusher flusher(receiver, *dialog);
        return m_job.Run(projectType, flusher);
    }

    EveryReportDlg* dialog = nullptr;  // the dialog that runs this job

private:
    class Flusher final : public mirrel::presenter::ReportRelay {
    public:
        Flusher(mirrel::ProgressTextReceiver& next, EveryReportDlg& dialog)
            : ReportRelay(next), m_dialog(dialog) {}
        void OnCountProgress(const std::string& text, std::int64_t total) override {
            ReportRelay::OnCountProgress(text, total);
            m_dialog.FlushDisplay();
        }

    private:
        EveryReportDlg& m_dialog;
    };

    mirrel::LineCounter m_counter;
    mirrel::presenter::LineCounterJob m_job{m_counter};
};

// Presses Start on a dialog that has the tree chosen and "C++ || C" selected; returns the total
// shown.
QString CountThroughDialog(CMirrelDlg& dialog) {
    dialog.findChild<QPushButton*>("IDOK")->click();
    return dialog.findChild<QLabel*>("IDC_TOTAL")->text();
}

void Prepare(CMirrelDlg& dialog, const std::string& root) {
    dialog.SetDirectoryChooser(
        [root](QWidget*, const QString&) { return std::optional<std::string>(root); });
    dialog.findChild<QPushButton*>("IDC_BROWSE")->click();
    dialog.findChild<QComboBox*>("IDC_PROJECT_TYPE")->setCurrentIndex(1);
    dialog.show();
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
    int files = 24000;
    int rounds = 11;
    std::string tree;
    std::string countProgram =
        (fs::path(argv[0]).parent_path() / "../cli/mirrel-count").lexically_normal().string();
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--files")
            files = std::stoi(argv[i + 1]);
        else if (option == "--rounds")
            rounds = std::stoi(argv[i + 1]);
        else if (option == "--tree")
            tree = argv[i + 1];
        else if (option == "--mirrel-count")
            countProgram = argv[i + 1];
        else {
            std::fprintf(stderr,
                         "usage: %s [--files N] [--rounds R] [--tree DIR] [--mirrel-count PATH]\n",
                         argv[0]);
            return 2;
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    UnexpectedMessages shell;

    std::string made;
    if (tree.empty()) {
        made = (fs::temp_directory_path() / "mirrel-bench-XXXXXX").string();
        if (::mkdtemp(made.data()) == nullptr) return 1;
        tree = made;
        const auto started = Clock::now();
        const int admitted = MakeTree(tree, files);
        std::printf("tree: %s, %d admitted files (made in %.1f s)\n", tree.c_str(), admitted,
                    Seconds(Clock::now() - started));
    } else {
        std::printf("tree: %s\n", tree.c_str());
    }
    const std::string root = tree + "/*";

    mirrel::LineCounter counter;
    mirrel::presenter::LineCounterJob job(counter);
    CMirrelDlg dialog(shell, job);
    Prepare(dialog, tree);
    FlushingJob eagerJob;
    EveryReportDlg eager(shell, eagerJob);
    eagerJob.dialog = &eager;
    Prepare(eager, tree);

    int result = 0;
    try {
        // Warm the page cache and check that all agree.
        const std::string expected = RunCount(countProgram, tree);
        const QString shown = CountThroughDialog(dialog);
        if (shown.toStdString() != expected)
            throw std::runtime_error("the dialog and mirrel-count disagree");
        std::printf("total: %s lines, platform: %s\n", expected.c_str(),
                    qPrintable(QApplication::platformName()));

        std::vector<double> count, window, engine, everyReport;
        std::size_t reports = 0;
        for (int r = 0; r < rounds; ++r) {
            auto t0 = Clock::now();
            RunCount(countProgram, tree);
            count.push_back(Seconds(Clock::now() - t0));

            t0 = Clock::now();
            CountThroughDialog(dialog);
            window.push_back(Seconds(Clock::now() - t0));

            mirrel::LineCounter counter;
            counter.SetRoot(root);
            counter.SetProjectType(1);
            NullReceiver none;
            t0 = Clock::now();
            counter.Run(none);
            engine.push_back(Seconds(Clock::now() - t0));

            t0 = Clock::now();
            CountThroughDialog(eager);
            everyReport.push_back(Seconds(Clock::now() - t0));
            reports = static_cast<std::size_t>(files) + 1;
        }
        const double c = Median(count), w = Median(window), e = Median(engine),
                     x = Median(everyReport);
        const auto row = [&](const char* what, const std::vector<double>& times) {
            std::printf("  %-30s %8.3f %6.2f %8.3f %6.2f\n", what, Median(times), Median(times) / c,
                        Fastest(times), Fastest(times) / Fastest(count));
        };
        std::printf(
            "\n%d rounds, seconds                 median  ratio  fastest  ratio   (ratio: to "
            "mirrel-count)\n",
            rounds);
        row("mirrel-count", count);
        row("dialog (Start pressed)", window);
        row("engine alone, in process", engine);
        row("dialog, widgets every report", everyReport);
        std::printf(
            "\nwidget update per report: %.2f us (dialog as built: %.2f us over the engine)\n",
            (x - w) * 1e6 / static_cast<double>(reports),
            (w - e) * 1e6 / static_cast<double>(reports));
        // Each round's two counts ran back to back, so their ratio is least disturbed by other
        // load.
        std::vector<double> paired;
        for (int r = 0; r < rounds; ++r) paired.push_back(window[r] / count[r]);
        const double ratio = Median(paired);
        std::printf("dialog / mirrel-count, median of the rounds' ratios = %.2f (limit 1.20): %s\n",
                    ratio, ratio <= 1.2 ? "within" : "OVER");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "mirrel-bench-dialog: %s\n", error.what());
        result = 1;
    }
    if (!made.empty()) {
        std::error_code ignored;
        fs::remove_all(made, ignored);
    }
    return result;
}
