#pragma once
// A git repository's first-parent history of HEAD as the History view counts it, through
// git::HistoryCount.

#include <memory>

#include "engine/git/HistoryCount.h"
#include "presenter/HistorySource.h"

namespace mirrel::presenter {

class GitHistorySource final : public HistorySource {
public:
    explicit GitHistorySource(git::HistoryRequest request) : m_request(std::move(request)) {}

    bool Open(std::string& error) override;
    std::size_t Commits() const override { return m_count ? m_count->Commits() : 0; }
    std::string Note() const override { return m_count ? m_count->Note() : std::string(); }
    bool Run(const std::function<void(const HistoryPoint&)>& onPoint, const std::atomic<bool>& stop,
             std::string& error) override;

private:
    git::HistoryRequest m_request;
    std::unique_ptr<git::HistoryCount> m_count;
};

}  // namespace mirrel::presenter
