// The signals a write can raise: a pipe whose reader has gone (SIGPIPE) and a
// file beyond the size limit (SIGXFSZ). Ignored, the write fails with EPIPE
// or EFBIG and is that output's write error, reported like a full disk,
// instead of ending the process and the window with its unsaved panes.
#pragma once

// Every program of ours calls this first, before it opens anything.
void schreibsignale_ignorieren();
