/*
 * Wraps a git history count for one stored request, and hands out makers of such sources only for
 * roots that lie in a repository.
 */
#include "GitHistorySource.h"

#include "engine/git/GitRepository.h"
#include "presenter/HistorySources.h"

namespace mirrel::presenter {

bool GitHistorySource::Open(std::string& error) {
    m_count = git::HistoryCount::Open(m_request, error);
    return m_count != nullptr;
}

bool GitHistorySource::Run(const std::function<void(const HistoryPoint&)>& onPoint,
                           const std::atomic<bool>& stop, std::string& error) {
    // Run before a successful Open fails with an error rather than using an empty count.
    if (!m_count) {
        error = "the history was not opened";
        return false;
    }
    return m_count->Run(onPoint, stop, error);
}

HistorySourceMaker HistorySourcesFor(const std::string& root, int projectType) {
    git::FoundRepository found;
    std::string error;
    // The reason the repository was not found is dropped. An empty maker means no History view.
    if (root.empty() || !git::FindRepository(root, found, error)) return {};
    // Root and type are captured by value, so the maker stays usable after the caller's string is
    // gone.
    return [root, projectType](bool byLanguage) -> std::unique_ptr<HistorySource> {
        git::HistoryRequest request;
        request.path = root;
        // A by-language request keeps the request's defaults. A by-folder request counts only the
        // project type's files, with byDir set to 1.
        if (!byLanguage) {
            request.projectType = projectType;
            request.byDir = 1;
        }
        return std::make_unique<GitHistorySource>(std::move(request));
    };
}

}  // namespace mirrel::presenter
