#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class WebView;

// The DevTools target of each page's web view, known once the view's first document has loaded (a
// view keeps its target for its life): the view's own word when it has one (the Chromium engine's),
// else as the engine's inspector lists it, by its address among the targets no other view holds.
class PageTargets : public QObject {
    Q_OBJECT
public:
    using Found = std::function<void(const QString &targetId)>;

    explicit PageTargets(std::optional<int> inspectorPort);

    bool available() const { return inspectorPort_.has_value(); }
    // The view's target id, "" while unknown.
    QString of(const WebView *view) const { return targets_.value(view); }
    // Answers the target id ("" when the inspector is closed or lists none for the view).
    void find(WebView *view, Found found);

private:
    QString chosen(const QByteArray &list, const WebView *view) const;
    void remember(WebView *view, const QString &target);

    std::optional<int> inspectorPort_;
    QHash<const WebView *, QString> targets_;
};
