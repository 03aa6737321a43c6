// The process around the interpreter: its environment and the shell that
// runs a command line. Plain functions so no caller includes a system header.
#pragma once

#include <string>

// The value of the environment variable name (up to its first NUL byte);
// empty when the name is not set.
std::string umgebung_lesen(const std::string& name);
// Sets NAME=value, the text split at its first '='; an empty value removes
// the name; a text without '=' changes nothing.
void umgebung_setzen(const std::string& text);
// Runs the command line with /bin/sh, which holds only the standard files
// of the process, and waits for it: its exit status,
// 128 + the signal that ended it, or -1 when no shell could be started.
int shell_ausfuehren(const std::string& befehl);
