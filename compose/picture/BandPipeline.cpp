// SPDX-License-Identifier: MIT
#include "compose/picture/BandPipeline.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace {

class BandRing {
public:
    explicit BandRing(int slots) : slots_(slots) {}

    // The slot to fill next, once it has been used; -1 when the user stopped.
    int WaitForFree()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return filled_ - used_ < slots_ || stopped_; });
        return stopped_ ? -1 : static_cast<int>(filled_ % slots_);
    }

    void MarkFilled()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ++filled_;
        }
        changed_.notify_all();
    }

    // The slot to use next; -1 when the filling has ended and all is used.
    int WaitForFilled()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return used_ < filled_ || ended_; });
        return used_ < filled_ ? static_cast<int>(used_ % slots_) : -1;
    }

    void MarkUsed()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ++used_;
        }
        changed_.notify_all();
    }

    // No more bands; after a failure the bands already filled are dropped.
    void End(bool dropFilled)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ended_ = true;
            if (dropFilled) used_ = filled_;
        }
        changed_.notify_all();
    }

    // The user failed: the filler stops at its next band.
    void Stop()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
    }

private:
    const int slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    long long filled_ = 0;
    long long used_ = 0;
    bool ended_ = false;
    bool stopped_ = false;
};

}  // namespace

void RunBandPipeline(int slots, const std::function<bool(int slot)>& fill,
                     const std::function<void(int slot)>& use)
{
    BandRing ring(slots);
    std::exception_ptr useFailure;
    std::thread user([&] {
        try {
            for (int slot; (slot = ring.WaitForFilled()) >= 0;) {
                use(slot);
                ring.MarkUsed();
            }
        } catch (...) {
            useFailure = std::current_exception();
            ring.Stop();
        }
    });
    try {
        for (int slot; (slot = ring.WaitForFree()) >= 0 && fill(slot);) ring.MarkFilled();
    } catch (...) {
        ring.End(true);
        user.join();
        throw;
    }
    ring.End(false);
    user.join();
    if (useFailure) std::rethrow_exception(useFailure);
}
