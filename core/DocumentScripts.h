#pragma once

#include <QString>
#include <QStringList>

// Scripts that every page of the Chromium engine runs at document creation after the bridge's, in
// its main frame only, added while the run goes on (the recorder's page script): pages made later
// take them all.
class DocumentScripts {
public:
    static void add(const QString &source);
    static const QStringList &all();
};
