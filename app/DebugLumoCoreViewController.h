#pragma once

#include "core/LumoCoreViewController.h"

// The debugging edition's page controller: a page controller with a debug button over every page.
class DebugLumoCoreViewController : public LumoCoreViewController {
    Q_OBJECT
public:
    bool isDebug() const { return isDebug_; }
    // Takes effect only before the view loads.
    void setDebug(bool debug) { isDebug_ = debug; }

protected:
    DebugLumoCoreViewController() = default;
    friend class ViewController;

private:
    bool isDebug_ = false;
};
