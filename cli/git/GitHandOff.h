#pragma once
// mirrel-count itself does not link libgit2: loading it and the libraries it pulls in (TLS, SSH,
// Kerberos) cost every run, also a plain count, several milliseconds at start. A command line with
// a git option is handed, as it is, to mirrel-count-git, the same program built with git, which
// sits beside it in a build and under libexec/mirrel once installed.

namespace mirrel::cli {

// Replaces this process with mirrel-count-git, given the same arguments. Returns only when that
// program cannot be found or started; the caller then answers as a build without git.
void HandOffToGit(char** argv);

}  // namespace mirrel::cli
