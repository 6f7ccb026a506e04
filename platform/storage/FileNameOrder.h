#pragma once

#include <QCollator>
#include <QString>

// The order in which a person expects file names: numbers by their value ("2" before "10"), case
// not counted, by the system's language, or English when the process runs in the C locale (which
// would otherwise order by character codes).
class FileNameOrder {
public:
    FileNameOrder();

    bool operator()(const QString &a, const QString &b) const { return collator_.compare(a, b) < 0; }

private:
    QCollator collator_;
};
