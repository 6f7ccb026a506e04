#pragma once

#include <QObject>
#include <QSocketNotifier>

// SIGINT and SIGTERM quit the application as closing its window does (the trace is closed, the
// temporary folder emptied) instead of ending the process on the spot. A second signal while
// quitting ends it at once.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

private:
    static void caught(int signal);
    void quit();

    static inline int writeEnd_ = -1;
    int readEnd_ = -1;
    QSocketNotifier *notifier_ = nullptr;
};
