/*
 * Creates the shared announcer on first use and hands out that same object.
 */
#include "platform/device/OutgoingActivity.h"

OutgoingActivity &OutgoingActivity::instance() {
    static OutgoingActivity activity;
    return activity;
}
