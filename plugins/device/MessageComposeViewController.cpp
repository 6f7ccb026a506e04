/*
 * Shows the composer sheet, whose QML gets this controller as `composer`, and turns send() or
 * cancel() into one result for the owner through finish().
 */
#include "plugins/device/MessageComposeViewController.h"

#include "platform/device/DeviceProfile.h"
#include "platform/views/QuickEngine.h"

#include <QQuickItem>

bool MessageComposeViewController::canSendText() {
    return DeviceProfile::current().canSendText;
}

void MessageComposeViewController::setBody(const QString &body) {
    if (body == body_)
        return;
    body_ = body;
    emit bodyChanged();
}

void MessageComposeViewController::send() {
    finish(Result::Sent);
}

void MessageComposeViewController::cancel() {
    finish(Result::Cancelled);
}

// The sheet finishes once; taps that arrive while it slides away change nothing.
void MessageComposeViewController::finish(Result result) {
    const Finished finished = std::move(finished_);
    // A moved-from std::function holds an unspecified value, so it is emptied explicitly. This
    // happens before the call, so a callback that reaches finish() again finds nothing to run.
    finished_ = {};
    if (finished)
        finished(this, result);
}

QQuickItem *MessageComposeViewController::createView() {
    auto *root = new QQuickItem;
    QQuickItem *sheet =
        QuickEngine::create(QUrl(QStringLiteral("qrc:/lumo/plugins/device/qml/MessageComposer.qml")), root,
                            {{QStringLiteral("composer"), QVariant::fromValue(this)}});
    if (sheet) {
        // The parent given to create() aside, the sheet is made a QObject child here, so deleting
        // root deletes it too.
        sheet->setParent(root);
        QuickEngine::fillParent(sheet);
    }
    return root;
}
