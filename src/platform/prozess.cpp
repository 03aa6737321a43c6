// POSIX form of the process layer: getenv/setenv/unsetenv, and /bin/sh
// started with posix_spawn for a command line.
#include "platform/prozess.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

std::string umgebung_lesen(const std::string& name) {
    const char* w = std::getenv(name.c_str());
    return w ? std::string(w) : std::string();
}

void umgebung_setzen(const std::string& text) {
    const char* t = text.c_str();
    const char* gleich = std::strchr(t, '=');
    if (!gleich) return;
    std::string name(t, static_cast<size_t>(gleich - t));
    if (gleich[1] == 0)
        unsetenv(name.c_str());
    else
        setenv(name.c_str(), gleich + 1, 1);
}

int shell_ausfuehren(const std::string& befehl) {
    // What was written so far must come before what the command writes.
    std::fflush(nullptr);
    // posix_spawn reports a shell that could not be started, which a child
    // of fork could only tell by an exit code a command may give as well.
    // "--": a command line that begins with '-' is a command, not options.
    char sh[] = "sh", minus_c[] = "-c", ende[] = "--";
    std::string zeile = befehl.c_str();
    char* argv[] = {sh, minus_c, ende, zeile.data(), nullptr};
    posix_spawn_file_actions_t aktionen;
    if (posix_spawn_file_actions_init(&aktionen) != 0) return -1;
        // The command gets the standard files only, also where a library of the
        // process left a descriptor open across exec.
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    int bereit = posix_spawn_file_actions_addclosefrom_np(&aktionen, 3);
#else
    int bereit = 0; // our own files are close-on-exec all the same
#endif
    // We ignore the write signals; an ignored signal would stay ignored
    // across exec, and `yes | head` would then never end its yes.
    posix_spawnattr_t attribute;
    const bool mit_attributen = bereit == 0 && posix_spawnattr_init(&attribute) == 0;
    if (!mit_attributen) bereit = -1;
    sigset_t standard;
    sigemptyset(&standard);
    sigaddset(&standard, SIGPIPE);
    sigaddset(&standard, SIGXFSZ);
    if (bereit == 0) bereit = posix_spawnattr_setsigdefault(&attribute, &standard);
    if (bereit == 0) bereit = posix_spawnattr_setflags(&attribute, POSIX_SPAWN_SETSIGDEF);
    pid_t pid;
    if (bereit == 0) bereit = posix_spawn(&pid, "/bin/sh", &aktionen, &attribute, argv, environ);
    if (mit_attributen) posix_spawnattr_destroy(&attribute);
    posix_spawn_file_actions_destroy(&aktionen);
    if (bereit != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}
