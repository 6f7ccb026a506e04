#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>

// lumo-debug's option table and the texts made from it: --help, --version.
class CommandLineHelp {
public:
    static const QString &program();
    // Every option lumo-debug reads, in the order --help lists them.
    static QList<QCommandLineOption> optionList();
    static QString usage();
    static QString version();
    // The web engines pages can run in: what an application's build targets (chrome102 for Chromium
    // 102), then the installed Chromium's version, or that it is missing.
    static QString engineVersion();

private:
    static QString syntaxOf(const QCommandLineOption &option);
    static QString optionTable();
};
