// The processes below lumo-debug, which it ends as it exits: children and grandchildren alike.
#include "../support/TestApplication.h"
#include "app/HelperProcesses.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

class HelperProcessesTest : public QObject {
    Q_OBJECT

private slots:
    // Forks a real chain of two processes, because only a grandchild shows that the search goes
    // deeper than direct children.
    void findsChildrenAndGrandchildren() {
        int toParent[2];
        // fork() tells this process the child's number but not the grandchild's, which has to come
        // back through a pipe.
        QVERIFY(::pipe(toParent) == 0);
        const pid_t child = ::fork();
        if (child == 0) {
            // The child starts a grandchild, tells its number, and both wait to be ended.
            const pid_t grandchild = ::fork();
            if (grandchild == 0) {
                ::pause();
                ::_exit(0);
            }
            (void)!::write(toParent[1], &grandchild, sizeof grandchild);
            ::pause();
            ::_exit(0);
        }
        pid_t grandchild = 0;
        // Blocks until the number arrives, so both processes exist when the search starts.
        QCOMPARE(::read(toParent[0], &grandchild, sizeof grandchild), ssize_t(sizeof grandchild));
        // The checks wait until both processes have been killed, because a failed check returns at
        // once and would leave them paused.
        const std::vector<pid_t> found = HelperProcesses::below(::getpid());
        ::kill(grandchild, SIGKILL);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(toParent[0]);
        ::close(toParent[1]);
        const auto childAt = std::find(found.begin(), found.end(), child);
        const auto grandchildAt = std::find(found.begin(), found.end(), grandchild);
        QVERIFY(childAt != found.end());
        QVERIFY(grandchildAt != found.end());
        // Parents come before their own children in the list.
        QVERIFY(childAt < grandchildAt);
        QVERIFY(std::find(found.begin(), found.end(), ::getpid()) == found.end());
    }
};

LUMO_TEST_MAIN(HelperProcessesTest)
#include "tst_helperprocesses.moc"
