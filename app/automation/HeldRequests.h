#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <list>
#include <memory>

// Conditions that requests wait on: each is checked whenever something it may depend on changes,
// until it holds or its time runs out, and then finished once.
class HeldRequests : public QObject {
    Q_OBJECT
public:
    using Condition = std::function<bool()>;
    using Finish = std::function<void(bool timedOut)>;

    // Finishes at once when the condition holds already.
    void hold(Condition holds, Finish finish, int timeoutMs);
    qsizetype size() const { return qsizetype(pending_.size()); }

public slots:
    void check();

private:
    struct Pending {
        Condition holds;
        Finish finish;
        std::unique_ptr<QTimer> deadline;
    };

    void expire(Pending *pending);

    std::list<Pending> pending_;
};
