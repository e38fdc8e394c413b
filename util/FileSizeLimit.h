// SPDX-License-Identifier: MIT
#pragma once

// A write beyond the file-size limit ("ulimit -f") would end the program by
// SIGXFSZ on the spot, without a word and before a failed save could keep
// the previous file. With the signal ignored the write fails like any other
// and is reported with the program's own message. Every program calls this
// first thing.
void ReportFileSizeLimitAsFailedWrite();
