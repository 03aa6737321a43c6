// The signals a program of ours meets while it writes.
//
// A pipe whose reader has gone (SIGPIPE) and a file beyond the size limit
// (SIGXFSZ) are ignored: the write fails with EPIPE or EFBIG and is that
// output's write error, reported like a full disk, instead of ending the
// process and the window with its unsaved panes.
//
// The signals that ask a program to end (SIGTERM at logout or shutdown,
// SIGHUP, SIGINT) wait while a file is being saved: a save cut off in the
// middle would leave a torn file or a temporary beside it. Outside a save
// they end the program as they always did; a signal the program was started
// with ignored stays ignored.
#pragma once

// Every program of ours calls this first, before it opens anything.
void signale_einrichten();

// While one of these lives, SIGTERM, SIGHUP and SIGINT are noted, not
// acted on; when the last one goes, a noted signal ends the program as it
// asked. Saves may nest.
class Speicherhalt {
public:
    Speicherhalt();
    ~Speicherhalt();
    Speicherhalt(const Speicherhalt&) = delete;
    Speicherhalt& operator=(const Speicherhalt&) = delete;
};
