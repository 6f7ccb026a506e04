/*
 * Answers questions about an already parsed request by scanning its header list and target on
 * demand, keeping no index.
 */
#include "RecordedRequest.h"

QByteArray RecordedRequest::header(const QByteArray &name) const {
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

int RecordedRequest::headerCount(const QByteArray &name) const {
    int count = 0;
    for (const auto &header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            ++count;
    return count;
}

QByteArray RecordedRequest::query() const {
    // Only the first '?' splits: "/a?b=1?c" gives "b=1?c".
    const qsizetype mark = target.indexOf('?');
    return mark < 0 ? QByteArray() : target.mid(mark + 1);
}
