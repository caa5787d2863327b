#pragma once

#include <deque>
#include <functional>
#include <utility>

namespace lunavera::platform {

// Holds calls that arrive before their receiver is ready and hands them over, in arrival
// order, once it is. Lives on the UI thread.
template <typename Call>
class CallQueue {
  public:
    using Receiver = std::function<void(Call)>;

    void push(Call call) {
        if (receiver_) {
            receiver_(std::move(call));
        } else {
            pending_.push_back(std::move(call));
        }
    }

    void attach(Receiver receiver) {
        receiver_ = std::move(receiver);
        while (receiver_ && !pending_.empty()) {
            auto call = std::move(pending_.front());
            pending_.pop_front();
            receiver_(std::move(call));
        }
    }

    std::size_t pending() const { return pending_.size(); }

  private:
    Receiver receiver_;
    std::deque<Call> pending_;
};

}  // namespace lunavera::platform
