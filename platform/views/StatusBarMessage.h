#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// The message bar laid over the status bar (black, light grey text): it shows a text at once and
// hides by itself 2 seconds later; a new text replaces the shown one and gets its own 2 seconds.
class StatusBarMessage : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool shown READ isShown NOTIFY changed)
public:
    static constexpr int shownMs = 2000;

    explicit StatusBarMessage(QObject *parent = nullptr);

    QString text() const { return text_; }
    bool isShown() const { return shown_; }

    void showSuccess(const QString &text);
    // Takes the shown text away before its time (a fresh launch shows none).
    void hide();

signals:
    void changed();

private:
    QString text_;
    bool shown_ = false;
    QTimer hideTimer_;
};
