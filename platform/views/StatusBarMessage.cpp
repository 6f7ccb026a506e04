/*
 * Publishes a message and its visibility together through changed(); timeout and early removal
 * both end in hide().
 */
#include "platform/views/StatusBarMessage.h"

StatusBarMessage::StatusBarMessage(QObject *parent) : QObject(parent) {
    hideTimer_.setSingleShot(true);
    // Precise, so the bar never goes before its full time.
    hideTimer_.setTimerType(Qt::PreciseTimer);
    hideTimer_.setInterval(shownMs);
    connect(&hideTimer_, &QTimer::timeout, this, &StatusBarMessage::hide);
}

void StatusBarMessage::showSuccess(const QString &text) {
    text_ = text;
    shown_ = true;
    // Restarting a running timer drops its remaining time, so an older message cannot shorten this
    // one.
    hideTimer_.start();
    emit changed();
}

void StatusBarMessage::hide() {
    hideTimer_.stop();
    shown_ = false;
    emit changed();
}
