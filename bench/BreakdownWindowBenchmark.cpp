// The time from the command to a painted breakdown window: one tree counted once for a project
// type (as the dialog counts it), then the window opened, laid out and painted in each round, and
// made larger and painted again.
//
//   mirrel-bench-breakdown-window DIR [TYPE] [ROUNDS]
//
// Without a display it runs on Qt's offscreen platform; with DISPLAY set it uses the real one.

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/walk/LineCounter.h"
#include "engine/walk/SearchPattern.h"
#include "presenter/LastBreakdown.h"
#include "ui/breakdown/BreakdownWindow.h"

namespace {

using Clock = std::chrono::steady_clock;

// Takes the count's files as the window's presenter does.
class Collector final : public mirrel::CountProgressReceiver {
public:
    explicit Collector(mirrel::breakdown::LastBreakdown& last) : m_last(last) {}
    void OnFileReport(const std::string&, std::int64_t) override {}
    void OnFileCounted(const mirrel::CountedFile& file) override {
        m_last.Add(file.path, file.lines, file.failure != nullptr);
    }
    void OnJobEnded(const mirrel::JobEnd&) override {}

private:
    mirrel::breakdown::LastBreakdown& m_last;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIR [TYPE] [ROUNDS]\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string root = argv[1];
    const int type = argc > 2 ? std::atoi(argv[2]) : 1;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 7;

    mirrel::breakdown::LastBreakdown last;
    last.Begin(root, type);
    mirrel::LineCounter counter;
    counter.SetRoot(mirrel::RootForNamedPath(root));
    counter.SetProjectType(type);
    Collector collector(last);
    const bool complete = counter.Run(collector);
    last.End(complete, complete ? "" : "failed");
    const auto breakdown = last.Last();
    std::printf("%zu files in %zu folders, %lld lines; model %.1f bytes per file\n",
                breakdown->tree.FileCount(), breakdown->tree.FolderCount(),
                static_cast<long long>(breakdown->tree.Lines(mirrel::breakdown::kRootFolder)),
                static_cast<double>(breakdown->tree.MemoryBytes()) /
                    std::max<std::size_t>(1, breakdown->tree.FileCount()));

    std::vector<double> times, resizes;
    for (int round = 0; round < rounds; ++round) {
        const Clock::time_point start = Clock::now();
        auto* window = new BreakdownWindow(breakdown);
        window->show();
        QCoreApplication::processEvents();
        const QPixmap painted = window->grab();  // lays out and paints every part now
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        // A larger window: the map laid out again for its new size, and painted.
        const Clock::time_point resized = Clock::now();
        window->resize(window->width() + 160, window->height() + 90);
        QCoreApplication::processEvents();
        const QPixmap repainted = window->grab();
        resizes.push_back(std::chrono::duration<double>(Clock::now() - resized).count());
        delete window;
        QCoreApplication::processEvents();
    }
    std::sort(times.begin(), times.end());
    std::sort(resizes.begin(), resizes.end());
    std::printf("window open to painted: median %.3f s, fastest %.3f s over %d rounds\n",
                times[times.size() / 2], times.front(), rounds);
    std::printf("resize to painted: median %.3f s, fastest %.3f s\n", resizes[resizes.size() / 2],
                resizes.front());
    return 0;
}
