#pragma once
// What the main window's presenter asks of a window that shows it. All texts are bytes, UTF-8
// where they are not file-system names; a view converts them only to display them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirrel::presenter {

class DialogView {
public:
    // The project-type list: its items in order, and which one is selected.
    virtual void SetProjectTypes(const std::vector<std::string_view>& labels, int selected) = 0;

    // The index of the selected item of the project-type list; -1 when none is.
    virtual int SelectedProjectType() const = 0;

    virtual void SetStatusText(std::string_view text) = 0;  // the status bar
    virtual void SetTotalText(std::string_view text) = 0;   // the number after "Total:"
    virtual void SetPathText(std::string_view text) = 0;    // the read-only path box

    // The status bar's tooltip: the whole path when the bar shows a file, why a job failed after
    // "Failed!", empty otherwise.
    virtual void SetStatusTip(std::string_view text) = 0;

    // The busy cursor over the window, from the start of a job to its end.
    virtual void SetBusy(bool busy) = 0;

    // A modal message box; returns when the user has closed it.
    virtual void ShowMessage(std::string_view text) = 0;

    // The directory chooser, titled `title`; the chosen directory's path, or nothing when the
    // user cancelled.
    virtual std::optional<std::string> ChooseDirectory(std::string_view title) = 0;

    // During a job: paint what changed and answer the window system. Input may be dispatched too:
    // its commands reach the presenter, which holds those that must wait for the job's end.
    virtual void LetWindowSystemIn() = 0;

    // Asks for MainPresenter::RunHeldInput to be called from the event loop, once the handler that
    // is running now has returned.
    virtual void PostHeldInput() = 0;

    // Ends the dialog, and with it the program.
    virtual void EndDialog() = 0;

    // Shows the help page; says "Failed to launch help." when it cannot be shown.
    virtual void ShowHelp() = 0;

protected:
    ~DialogView() = default;
};

}  // namespace mirrel::presenter
