// SPDX-License-Identifier: MIT
#include "util/FileSizeLimit.h"

#include <csignal>

// Sets SIGXFSZ to ignored process-wide, so an oversized write returns EFBIG.
void ReportFileSizeLimitAsFailedWrite() { std::signal(SIGXFSZ, SIG_IGN); }
