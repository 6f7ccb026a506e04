#include "app/automation/HeldRequests.h"

void HeldRequests::hold(Condition holds, Finish finish, int timeoutMs) {
    if (holds()) {
        finish(false);
        return;
    }
    pending_.push_back({std::move(holds), std::move(finish), std::make_unique<QTimer>()});
    Pending *pending = &pending_.back();
    pending->deadline->setSingleShot(true);
    connect(pending->deadline.get(), &QTimer::timeout, this, [this, pending] { expire(pending); });
    pending->deadline->start(timeoutMs);
}

// Its time ran out: one last look, then the answer.
void HeldRequests::expire(Pending *pending) {
    const auto it = std::find_if(pending_.begin(), pending_.end(),
                                 [pending](const Pending &candidate) { return &candidate == pending; });
    if (it == pending_.end())
        return;
    Pending expired = std::move(*it);
    pending_.erase(it);
    // The timer is the one calling: it goes once it has returned.
    expired.deadline.release()->deleteLater();
    const bool holds = expired.holds();
    expired.finish(!holds);
}

void HeldRequests::check() {
    // Finishing may start new holds: take the ready ones out first.
    std::list<Pending> ready;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->holds())
            ready.splice(ready.end(), pending_, it++);
        else
            ++it;
    }
    for (Pending &pending : ready) {
        pending.deadline->stop();
        pending.finish(false);
    }
}
