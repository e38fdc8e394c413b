// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

// Two halves of one job on two threads through a small ring: decoding a
// large picture fills bands of rows on the calling thread while a second
// thread shrinks the bands already filled (and encodes the monitors'
// pictures drawn from them).
//
// `fill(slot)` fills ring slot `slot` (0..slots-1) with the next band and
// returns false when there is none left; `use(slot)` consumes a filled slot.
// A slot is filled again only after it was used. An exception from `fill`
// stops the pipeline and is rethrown once the second thread has ended.
void RunBandPipeline(int slots, const std::function<bool(int slot)>& fill,
                     const std::function<void(int slot)>& use);
