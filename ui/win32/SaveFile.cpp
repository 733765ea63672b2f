/*
 * Shows the Windows save dialog for an export and writes bytes to the chosen file. ChooseSaveFile
 * splits the suggested path into a starting folder and a file name, then returns the picked path,
 * or empty if the dialog returns false. WriteWholeFile creates or truncates the file and writes it
 * in chunks. Any Windows error code becomes UTF-8 text through SystemMessage, and an empty string
 * means success.
 */
#include "SaveFile.h"

#include <commdlg.h>

#include <algorithm>
#include <iterator>

#include "platform/WideText.h"

namespace mirrel::ui {
namespace {

// Returns the system's text for the error without trailing newlines, spaces or periods, or "error
// 5" style text when none is found.
std::string SystemMessage(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD size = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // When FormatMessageW fails, size is 0, so the message stays empty.
    std::wstring message(text != nullptr ? text : L"", size);
    LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L' ' || message.back() == L'.'))
        message.pop_back();
    if (message.empty()) return "error " + std::to_string(error);
    return platform::NarrowFromWide(message);
}

}  // namespace

std::wstring ChooseSaveFile(HWND owner, const wchar_t* title, const wchar_t* filter,
                            const wchar_t* extension, const std::wstring& suggested) {
    wchar_t path[MAX_PATH * 4] = {};
    const std::size_t split = suggested.find_last_of(L"\\/");
    const std::wstring folder =
        split == std::wstring::npos ? std::wstring() : suggested.substr(0, split);
    const std::wstring name = suggested.substr(split == std::wstring::npos ? 0 : split + 1);
    // A name too long for the buffer is dropped rather than cut short, and the zeroed buffer keeps
    // it terminated.
    if (name.size() < std::size(path)) std::copy(name.begin(), name.end(), path);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter;
    dialog.lpstrFile = path;
    dialog.nMaxFile = static_cast<DWORD>(std::size(path));
    dialog.lpstrTitle = title;
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrDefExt = extension;
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    return GetSaveFileNameW(&dialog) ? std::wstring(path) : std::wstring();
}

std::string WriteWholeFile(const std::wstring& path, std::string_view bytes) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return SystemMessage(GetLastError());
    DWORD error = 0;
    // WriteFile takes at most 4 GiB at a time.
    for (std::size_t done = 0; done < bytes.size() && error == 0;) {
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        // A write that reports zero bytes counts as a failure; otherwise the loop could spin
        // forever.
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0)
            error = GetLastError() != 0 ? GetLastError() : ERROR_WRITE_FAULT;
        done += written;
    }
    // A close failure is reported only if every write succeeded, so the first error wins.
    if (!CloseHandle(file) && error == 0) error = GetLastError();
    return error == 0 ? std::string() : SystemMessage(error);
}

}  // namespace mirrel::ui
